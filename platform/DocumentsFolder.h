#pragma once

#include <QString>

// The user's documents folder, created when missing; empty when it cannot be had.
QString DocumentsFolder();

#pragma once
// Every test process lives in a temporary HOME with its own XDG folders and
// working directory, so that nothing touches the real user's files.

#include <QString>

// The temporary home of this test process.
QString TestHome();
// Points HOME, the XDG folders and the working directory into a new temporary folder.
void EnterTemporaryHome();
// Removes the temporary folder and everything in it.
void LeaveTemporaryHome();

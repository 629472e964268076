#pragma once
// Boxes of blank-padded numbers: the system's fixed-pitch font, so that the
// numbers line up on the right, and a width for a given count of characters.

class QLineEdit;

void SetFixedPitch(QLineEdit* box, int chars);

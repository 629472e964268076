#pragma once
// The primary screen's size in twips (1/1440 inch).

#include <QSize>

QSize ScreenSizeTwips();

// Pixels to twips and back, at the primary screen's logical resolution.
int PixelsToTwips(int pixels);
int TwipsToPixels(int twips);

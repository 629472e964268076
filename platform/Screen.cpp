/*
 * Converts pixels to twips and back at the primary screen's logical DPI, which is read on every
 * call; 96 is used when there is no screen or it reports none.
 */
#include "Screen.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace {

double dotsPerInch()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    return dpi > 0 ? dpi : 96.0;
}

} // namespace

int PixelsToTwips(int pixels)
{
    // At 96 dpi, 15 pixels give 15 * 1440 / 96 = 225 twips; lround rounds halves away from zero.
    return static_cast<int>(std::lround(pixels * 1440.0 / dotsPerInch()));
}

int TwipsToPixels(int twips)
{
    return static_cast<int>(std::lround(twips * dotsPerInch() / 1440.0));
}

QSize ScreenSizeTwips()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize pixels = screen ? screen->geometry().size() : QSize(0, 0);
    return QSize(PixelsToTwips(pixels.width()), PixelsToTwips(pixels.height()));
}

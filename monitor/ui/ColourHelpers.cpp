/*
 * Converts between QColor and &HBBGGRR integers, and applies one as a widget's text colour.
 */
#include "ColourHelpers.h"

#include <QPalette>
#include <QWidget>

QColor FromBgr(uint32_t bgr)
{
    // Example: 0x8080FF gives red 255, green 128 and blue 128.
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

uint32_t ToBgr(const QColor& colour)
{
    return static_cast<uint32_t>(colour.red()) | static_cast<uint32_t>(colour.green()) << 8 |
           static_cast<uint32_t>(colour.blue()) << 16;
}

void SetTextColour(QWidget* widget, uint32_t bgr)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Text, FromBgr(bgr));
    widget->setPalette(palette);
}

/*
 * Gives a line edit the system fixed-pitch font and a width of `chars` W characters plus 12
 * pixels.
 */
#include "FixedPitch.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QLineEdit>

void SetFixedPitch(QLineEdit* box, int chars)
{
    const QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    box->setFont(font);
    const int textWidth = QFontMetrics(font).horizontalAdvance(QString(chars, 'W'));
    box->setFixedWidth(textWidth + 12);
}

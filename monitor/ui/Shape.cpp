/*
 * An 18 by 18 pixel box painted in one fill colour with a Mid-coloured outline. It repaints only
 * when the fill colour changes.
 */
#include "Shape.h"

#include <QPainter>

Shape::Shape(QWidget* parent)
    : QWidget(parent)
    , fill(palette().color(QPalette::Window))
{
    setFixedSize(18, 18);
}

void Shape::SetFillColour(const QColor& colour)
{
    if (colour == fill)
        return;
    fill = colour;
    update();
}

void Shape::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    painter.setBrush(fill);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

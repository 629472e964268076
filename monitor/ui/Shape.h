#pragma once
// A small coloured indicator: a box filled with one colour.

#include <QColor>
#include <QWidget>

class Shape : public QWidget {
    Q_OBJECT
public:
    explicit Shape(QWidget* parent);

    void SetFillColour(const QColor& colour);
    QColor FillColour() const { return fill; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill;
};

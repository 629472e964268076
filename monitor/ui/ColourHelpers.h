#pragma once
// Colours given as &HBBGGRR numbers, red in the low byte.

#include <QColor>

#include <cstdint>

class QWidget;

QColor FromBgr(uint32_t bgr);
uint32_t ToBgr(const QColor& colour);
void SetTextColour(QWidget* widget, uint32_t bgr);

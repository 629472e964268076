#pragma once
// The head's condition codes as the four condition words of the main window,
// their colours when the user asked for a visual alert, the beeper and sound
// alert levels, and the count-down that empties the error line.

#include "StatusDisplay.h"

// The font size of the four condition words in every style.
constexpr int ConditionFontSize = 24;

// The display styles: each sets the box's text colour, font size and text;
// the three alert styles also restore a minimized main window.
void ShowConditionAlarm(StatusDisplay& display, const QString& text, int16_t box);
void ShowConditionGoodAlert(StatusDisplay& display, const QString& text, int16_t box);
void ShowConditionWarning(StatusDisplay& display, const QString& text, int16_t box);
void ShowConditionUnknown(StatusDisplay& display, const QString& text, int16_t box);
void ShowCondition(StatusDisplay& display, const QString& text, int16_t box);

// Once per good data record: the words and levels of the record just parsed
// (only once the start-up hold-off has run out), then one step of the error
// line's count-down.
void ReportConditions(StatusDisplay& display);

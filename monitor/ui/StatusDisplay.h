#pragma once
// What the condition words and the alerts need of the main window: its four
// condition boxes and error line, its alert check boxes, its rain and wet
// indicators and its window state. The main window implements it; tests
// record it.

#include <QString>

#include <cstdint>

class StatusDisplay {
public:
    virtual ~StatusDisplay() = default;

    // Sets status box `box` (0 to 4): text colour (&HBBGGRR), font size in
    // points and text, in that order.
    virtual void ShowStatus(int box, const QString& text, uint32_t colour, int fontSize) = 0;
    // Brings the main window back to its normal state when it is minimized.
    virtual void RestoreWindow() = 0;
    // Empties the error line's text; its colour and size stay.
    virtual void ClearErrorLine() = 0;
    // Gives the rain and wet indicators the window's background colour.
    virtual void ClearRainWetShapes() = 0;
    // The alert-condition boxes 0 to 11 and the alert-type boxes 0 to 2
    // ("Visual", "Beeper", "Sound"); a box counts when its value is 1.
    virtual bool AlertFor(int index) const = 0;
    virtual bool AlertType(int index) const = 0;
};

#pragma once
// A main window's status boxes, alert check boxes and indicators that record
// what the condition words and alerts did to them.

#include "StatusDisplay.h"

#include <array>

class RecordingDisplay : public StatusDisplay {
public:
    struct Box {
        QString text;
        uint32_t colour = 0;
        int fontSize = 0;
        int writes = 0;
    };

    void ShowStatus(int box, const QString& text, uint32_t colour, int fontSize) override
    {
        boxes.at(box) = {text, colour, fontSize, boxes.at(box).writes + 1};
    }
    void RestoreWindow() override { ++restores; }
    void ClearErrorLine() override { boxes[4].text.clear(); }
    void ClearRainWetShapes() override { ++shapeClears; }
    bool AlertFor(int index) const override { return alertFor.at(index); }
    bool AlertType(int index) const override { return alertType.at(index); }

    std::array<Box, 5> boxes{};
    int restores = 0;
    int shapeClears = 0;
    std::array<bool, 12> alertFor{};
    std::array<bool, 3> alertType{};
};

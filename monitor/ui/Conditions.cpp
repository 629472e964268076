/*
 * Turns the head's condition codes in State.Readings into the four condition words and the beep
 * and sound levels. Each category has a table of words. findWord picks a row by its code. showWord
 * then draws it plain, in its alert style or as unknown, and returns the word's alert level. Rain
 * runs first and sets both levels outright, while daylight, wind and cloud can only lift them to
 * 1. ReportConditions then steps the error-line count-down, which can reset the levels again.
 */
#include "Conditions.h"

#include "MonitorState.h"

#include <span>

namespace {

// Colours are written as &HBBGGRR, so 0xFF is pure red and 0xC000 is a mid green.
constexpr uint32_t Red = 0xFF;
constexpr uint32_t Green = 0xC000;
constexpr uint32_t LightRed = 0x8080FF;
constexpr uint32_t GreyGreen = 0x809080;
constexpr uint32_t DarkGreen = 0x8000;

using StyleFn = void (*)(StatusDisplay&, const QString&, int16_t);

// One word of a category: the code that selects it, the plain word, the word
// and style of a visual alert, the alert box that asks for it and its level.
struct Word {
    int32_t code;
    const char* plain;
    const char* alerted;
    StyleFn alertStyle;
    // The index of the alert-condition check box that enables this word's alert, and the level
    // that the alert yields.
    int alertBox;
    int32_t level;
};

const Word rainWords[] = {
    {rainDry, "Dry", "DRY", ShowConditionGoodAlert, 6, 1},
    {rainWet, "Wet", "WET", ShowConditionWarning, 7, 2},
    {rainRain, "Rain", "RAIN", ShowConditionAlarm, 8, 2},
};
// Rain with the ambient temperature below 0 is shown as snow, with the same box, style and level
// as rain.
const Word snowWord = {rainRain, "Snow", "SNOW", ShowConditionAlarm, 8, 2};

const Word dayWords[] = {
    {dayDark, "Dark", "Dark", ShowConditionGoodAlert, 9, 1},
    {dayLight, "Light", "Light", ShowConditionGoodAlert, 10, 1},
    {dayVeryLight, "Very Light", "Very Light", ShowConditionAlarm, 11, 1},
};

const Word windWords[] = {
    {windCalm, "Calm", "Calm", ShowConditionGoodAlert, 3, 1},
    {windWindy, "Windy", "Windy", ShowConditionGoodAlert, 4, 1},
    {windVeryWindy, "Very Windy", "Very Windy", ShowConditionAlarm, 5, 1},
};

const Word cloudWords[] = {
    {cloudClear, "Clear", "Clear", ShowConditionGoodAlert, 0, 1},
    {cloudCloudy, "Cloudy", "Cloudy", ShowConditionGoodAlert, 1, 1},
    {cloudVeryCloudy, "Very Cloudy", "Very Cloudy", ShowConditionWarning, 2, 1},
};

// A code missing from the table gives nullptr, which showWord draws as the category's unknown
// text.
const Word* findWord(std::span<const Word> words, int32_t code)
{
    for (const Word& w : words)
        if (w.code == code)
            return &w;
    return nullptr;
}

// Shows a category's word in box `box`; returns the level of an alerted word,
// 0 for a word that is not alerted and for an unknown code.
int32_t showWord(StatusDisplay& display, int16_t box, const Word* word, const char* unknown)
{
    if (!word) {
        ShowConditionUnknown(display, QString::fromLatin1(unknown), box);
        return 0;
    }
    if (!display.AlertFor(word->alertBox)) {
        ShowCondition(display, QString::fromLatin1(word->plain), box);
        return 0;
    }
    // AlertType(0) is the Visual box. Without it the word stays plain, but its level is still
    // returned, so the beeper or the sound can still alert.
    if (display.AlertType(0))
        word->alertStyle(display, QString::fromLatin1(word->alerted), box);
    else
        ShowCondition(display, QString::fromLatin1(word->plain), box);
    return word->level;
}

void setLevels(int32_t level)
{
    State.Alert.BeepLevel = level;
    State.Alert.SoundLevel = level;
}

// An alerted word of the daylight, wind or cloud category raises a level to 1
// but never lowers a 2.
void raiseLevels()
{
    for (int32_t* level : {&State.Alert.BeepLevel, &State.Alert.SoundLevel})
        if (*level != 2)
            *level = 1;
}

void evaluateConditions(StatusDisplay& display)
{
    const HeadReadings& r = State.Readings;
    // Levels restart at 0 for each record, so an alert stops as soon as its condition no longer
    // holds.
    setLevels(0);

    const Word* rain = findWord(rainWords, r.RainCondCode);
    // Example: the rain code with AmbTemp -2 shows SNOW in place of RAIN.
    if (r.RainCondCode == rainRain && r.AmbTemp < 0)
        rain = &snowWord;
    // Rain's level replaces both levels. Running it before the other categories means they cannot
    // lower a rain level of 2.
    if (const int32_t level = showWord(display, 2, rain, "Unknown R"))
        setLevels(level);

    if (showWord(display, 3, findWord(dayWords, r.DayCondCode), "Unknown L"))
        raiseLevels();
    if (showWord(display, 1, findWord(windWords, r.WindCondCode), "Unknown W"))
        raiseLevels();
    if (showWord(display, 0, findWord(cloudWords, r.CloudCondCode), "Unknown C"))
        raiseLevels();
}

void stepErrorLineCountdown(StatusDisplay& display)
{
    int16_t& countdown = State.Alert.ErrorLineCountdown;
    // The count-down is counted in records. A start value of n clears the line on the n-th call,
    // and 0 means it is idle.
    if (countdown > 1) {
        --countdown;
    } else if (countdown == 1) {
        countdown = 0;
        display.ClearErrorLine();
        // This zeroes the levels that evaluateConditions just set for this record.
        setLevels(0);
    }
}

void showStyled(StatusDisplay& display, const QString& text, int16_t box, uint32_t colour, bool restore)
{
    display.ShowStatus(box, text, colour, ConditionFontSize);
    // Only the alert styles pass true here, so only an alert brings a minimized window back into
    // view.
    if (restore)
        display.RestoreWindow();
}

} // namespace

void ShowConditionAlarm(StatusDisplay& display, const QString& text, int16_t box)
{
    showStyled(display, text, box, Red, true);
}

void ShowConditionGoodAlert(StatusDisplay& display, const QString& text, int16_t box)
{
    showStyled(display, text, box, Green, true);
}

void ShowConditionWarning(StatusDisplay& display, const QString& text, int16_t box)
{
    showStyled(display, text, box, LightRed, true);
}

void ShowConditionUnknown(StatusDisplay& display, const QString& text, int16_t box)
{
    showStyled(display, text, box, GreyGreen, false);
}

void ShowCondition(StatusDisplay& display, const QString& text, int16_t box)
{
    showStyled(display, text, box, DarkGreen, false);
}

void ReportConditions(StatusDisplay& display)
{
    // During the start-up hold-off the words stay as they are, but the error line still counts
    // down.
    if (State.Link.StartupCountdown == 0)
        evaluateConditions(display);
    stepErrorLineCountdown(display);
}

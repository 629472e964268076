// The condition words, their styles and the alert levels of a good record.

#include "Conditions.h"
#include "Fakes.h"
#include "MonitorState.h"
#include "RecordingDisplay.h"

#include <gtest/gtest.h>

namespace {

// Colours the display is expected to record for each style; Cloud, Wind, Rain and Day index both
// the status boxes and the code array in the word test.
constexpr uint32_t Red = 0xFF, Green = 0xC000, LightRed = 0x8080FF, GreyGreen = 0x809080, DarkGreen = 0x8000;
constexpr int Cloud = 0, Wind = 1, Rain = 2, Day = 3;

// Every test starts from a fresh state with no window and the hold-off over, so ReportConditions
// writes the words.
class ConditionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FreshState(nullptr);
        State.Link.StartupCountdown = 0;
    }

    // The ambient temperature defaults to 10, so a rain code reads as rain rather than snow.
    void setCodes(int32_t cloud, int32_t wind, int32_t rain, int32_t day, double amb = 10)
    {
        State.Readings.CloudCondCode = cloud;
        State.Readings.WindCondCode = wind;
        State.Readings.RainCondCode = rain;
        State.Readings.DayCondCode = day;
        State.Readings.AmbTemp = amb;
    }

    RecordingDisplay display;
};

// One category's code and what the report must show for it; the expected level applies to both the
// beep and the sound level.
struct WordCase {
    const char* name;
    int box;          // the category's status box
    int32_t code;
    double amb;
    int alertBox;     // -1: no alert box ticked
    // Whether the visual alert type box, entry 0, is ticked.
    bool visual;
    const char* word;
    uint32_t colour;
    bool restores;
    int32_t level;
};

// One category at a time; the other three carry unknown codes, which neither
// restore the window nor touch the levels.
const WordCase wordCases[] = {
    {"dry plain", Rain, 1, 10, -1, true, "Dry", DarkGreen, false, 0},
    {"dry alerted", Rain, 1, 10, 6, true, "DRY", Green, true, 1},
    {"wet alerted", Rain, 2, 10, 7, true, "WET", LightRed, true, 2},
    {"wet with another rain box ticked", Rain, 2, 10, 6, true, "Wet", DarkGreen, false, 0},
    {"rain at exactly 0 C", Rain, 3, 0.0, 8, true, "RAIN", Red, true, 2},
    {"snow below 0 C", Rain, 3, -0.1, 8, true, "SNOW", Red, true, 2},
    {"snow plain", Rain, 3, -0.1, -1, true, "Snow", DarkGreen, false, 0},
    {"rain alerted without visual", Rain, 3, 5, 8, false, "Rain", DarkGreen, false, 2},
    {"rain code 0", Rain, 0, 10, 8, true, "Unknown R", GreyGreen, false, 0},
    {"rain code 4", Rain, 4, 10, 8, true, "Unknown R", GreyGreen, false, 0},
    {"dark alerted", Day, 1, 10, 9, true, "Dark", Green, true, 1},
    {"light plain", Day, 2, 10, -1, true, "Light", DarkGreen, false, 0},
    {"very light alerted", Day, 3, 10, 11, true, "Very Light", Red, true, 1},
    {"daylight code 4", Day, 4, 10, 11, true, "Unknown L", GreyGreen, false, 0},
    {"calm alerted without visual", Wind, 1, 10, 3, false, "Calm", DarkGreen, false, 1},
    {"windy alerted", Wind, 2, 10, 4, true, "Windy", Green, true, 1},
    {"very windy alerted", Wind, 3, 10, 5, true, "Very Windy", Red, true, 1},
    {"wind code 0", Wind, 0, 10, 5, true, "Unknown W", GreyGreen, false, 0},
    {"clear alerted", Cloud, 1, 10, 0, true, "Clear", Green, true, 1},
    {"cloudy alerted", Cloud, 2, 10, 1, true, "Cloudy", Green, true, 1},
    {"very cloudy alerted", Cloud, 3, 10, 2, true, "Very Cloudy", LightRed, true, 1},
    {"very cloudy plain", Cloud, 3, 10, -1, true, "Very Cloudy", DarkGreen, false, 0},
    {"cloud code 4", Cloud, 4, 10, 2, true, "Unknown C", GreyGreen, false, 0},
};

// The alert boxes run three per category in order cloud, wind, rain, daylight; only the category's
// own box for its code alerts, and the alerted style needs the visual box, while the level is set
// without it.
TEST_F(ConditionsTest, EachCodeGivesItsWordStyleAndLevel)
{
    for (const WordCase& c : wordCases) {
        SCOPED_TRACE(c.name);
        display = RecordingDisplay();
        // Code 0 is unknown in every category, so only the case's category can alert.
        int32_t codes[4] = {0, 0, 0, 0};
        codes[c.box] = c.code;
        setCodes(codes[Cloud], codes[Wind], codes[Rain], codes[Day], c.amb);
        if (c.alertBox >= 0)
            display.alertFor[c.alertBox] = true;
        display.alertType[0] = c.visual;
        State.Alert.BeepLevel = State.Alert.SoundLevel = 1;  // as a report leaves them

        ReportConditions(display);

        const RecordingDisplay::Box& box = display.boxes[c.box];
        EXPECT_EQ(box.text, QString::fromLatin1(c.word));
        EXPECT_EQ(box.colour, c.colour);
        EXPECT_EQ(box.fontSize, 24);
        EXPECT_EQ(display.restores > 0, c.restores);
        EXPECT_EQ(State.Alert.BeepLevel, c.level);
        EXPECT_EQ(State.Alert.SoundLevel, c.level);
        // Every status box is written once per report, even with an unknown code, while the error
        // line, box 4, is left alone.
        for (int other = 0; other < 4; ++other)
            EXPECT_EQ(display.boxes[other].writes, 1) << "box " << other;
        EXPECT_EQ(display.boxes[4].writes, 0);
    }
}

// With two conditions alerted, both levels take the larger: dry and very cloudy give 1, wet or
// rain with anything of level 1 give 2.
TEST_F(ConditionsTest, TheHighestAlertedLevelWins)
{
    struct Case {
        const char* name;
        int32_t cloud, wind, rain;
        int alertA, alertB;
        int32_t level;
    } cases[] = {
        {"dry and very cloudy", 3, 0, 1, 6, 2, 1},
        {"wet and very windy", 0, 3, 2, 7, 5, 2},
        {"rain and clear", 1, 0, 3, 8, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        display = RecordingDisplay();
        // Day code 0 is unknown and adds nothing.
        setCodes(c.cloud, c.wind, c.rain, 0);
        display.alertFor[c.alertA] = display.alertFor[c.alertB] = true;
        ReportConditions(display);
        EXPECT_EQ(State.Alert.BeepLevel, c.level);
        EXPECT_EQ(State.Alert.SoundLevel, c.level);
    }
}

// With the hold-off at 3 and every alert box ticked, no box is written and the levels stay at 1,
// yet the error line countdown drops from 3 to 2.
TEST_F(ConditionsTest, DuringTheHoldOffNoWordChangesButTheErrorLineCountsDown)
{
    State.Link.StartupCountdown = 3;
    State.Alert.ErrorLineCountdown = 3;
    State.Alert.BeepLevel = State.Alert.SoundLevel = 1;
    setCodes(1, 1, 3, 1);
    display.alertFor.fill(true);

    ReportConditions(display);

    for (int box = 0; box < 5; ++box)
        EXPECT_EQ(display.boxes[box].writes, 0) << "box " << box;
    EXPECT_EQ(State.Alert.ErrorLineCountdown, 2);
    EXPECT_EQ(State.Alert.BeepLevel, 1);
}

// An error line in red with its countdown at 5; the ticked rain alert keeps the levels at 2 until
// the countdown runs out.
TEST_F(ConditionsTest, TheFifthRecordAfterAReportEmptiesTheErrorLineAndSilencesTheLevels)
{
    display.boxes[4] = {QStringLiteral("Bad AMB field x"), Red, 8, 1};
    State.Alert.ErrorLineCountdown = 5;
    setCodes(0, 0, 3, 0);
    display.alertFor[8] = true;
    display.alertType[0] = true;

    for (int record = 1; record <= 4; ++record) {
        ReportConditions(display);
        EXPECT_EQ(display.boxes[4].text, QStringLiteral("Bad AMB field x")) << "record " << record;
        EXPECT_EQ(State.Alert.BeepLevel, 2) << "record " << record;
    }
    // The fifth report brings the countdown to 0: the text empties while the colour stays red, and
    // both levels drop to 0.
    ReportConditions(display);
    EXPECT_EQ(display.boxes[4].text, QString());
    EXPECT_EQ(display.boxes[4].colour, Red);
    EXPECT_EQ(State.Alert.ErrorLineCountdown, 0);
    EXPECT_EQ(State.Alert.BeepLevel, 0);
    EXPECT_EQ(State.Alert.SoundLevel, 0);

    // The countdown stays at 0, and the rain alert sets the levels to 2 again, so the silencing
    // happens only on the report that reaches zero.
    ReportConditions(display);
    EXPECT_EQ(State.Alert.ErrorLineCountdown, 0);
    EXPECT_EQ(State.Alert.BeepLevel, 2);
    EXPECT_EQ(State.Alert.SoundLevel, 2);
}

} // namespace

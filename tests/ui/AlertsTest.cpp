// The beeper's cycle, the sound alert and the watch for a silent head.

#include "Alerts.h"
#include "AudioFakes.h"
#include "Fakes.h"
#include "MonitorState.h"
#include "RecordingDisplay.h"

#include <gtest/gtest.h>

namespace {

using Tones = std::vector<std::pair<int, int>>;

// Every test starts from a fresh monitor state with no window, the beep cycle at phase 2, the
// start-up hold-off over and data just received, so BeepTick's no-data step stays out of the way
// unless a test raises TicksSinceData.
class AlertsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FreshState(nullptr);
        State.Alert.BeepPhase = 2;  // as start-up leaves it
        State.Link.StartupCountdown = 0;
        State.Link.TicksSinceData = 0;
    }

    // Sets the beep and sound levels to the same value, because the tests check both and the
    // no-data step rewrites both.
    void setLevels(int32_t level) { State.Alert.BeepLevel = State.Alert.SoundLevel = level; }

    RecordingDisplay display;
    RecordingBeeper beeper;
    RecordingSoundPlayer player;
};

// Six ticks cover two full cycles; the count of tones after each tick shows which phases sound,
// and the tone list shows the tone of the level.
TEST_F(AlertsTest, TheBeeperSoundsTwoTicksOfThreeInTheLevelsTone)
{
    struct Case {
        const char* name;
        int32_t level;
        bool beeperTicked;
        Tones perTone;  // the tone of each sounding tick, empty for silence
    } cases[] = {
        {"level 1", 1, true, {{2000, 250}}},
        {"level 2", 2, true, {{500, 450}}},
        {"level 0", 0, true, {}},
        {"beeper not ticked", 2, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset in every case, so each case's cycle starts at the same point whatever the previous
        // case left.
        State.Alert.BeepPhase = 2;
        setLevels(c.level);
        // The middle entry is the beeper box; the sound box is ticked so that only the beeper box
        // and the level decide.
        display.alertType = {false, c.beeperTicked, true};
        std::vector<size_t> tonesAfterTick;
        beeper.tones.clear();
        for (int tick = 0; tick < 6; ++tick) {
            BeepTick(display, beeper);
            tonesAfterTick.push_back(beeper.tones.size());
        }
        // Level 0 and an unticked beeper box must both give no tone at all, whatever the phase.
        if (c.perTone.empty()) {
            EXPECT_TRUE(beeper.tones.empty());
            continue;
        }
        // Phases 0, 1, 2, 0, 1, 2: a tone on the first two of each three ticks.
        EXPECT_EQ(tonesAfterTick, (std::vector<size_t>{1, 2, 2, 3, 4, 4}));
        // Four sounding ticks out of six, each with the level's single tone: level 1 gives four
        // (2000, 250) pairs.
        EXPECT_EQ(beeper.tones, Tones(4, c.perTone.front()));
    }
}

// One SoundTick per case: level 1 plays notify.WAV, level 2 plays wet.WAV, and level 0 or an
// unticked sound box plays nothing.
TEST_F(AlertsTest, TheSoundPlaysTheLevelsFileOnlyWhenSoundIsTicked)
{
    struct Case {
        const char* name;
        int32_t level;
        bool soundTicked;
        QStringList played;
    } cases[] = {
        {"level 1", 1, true, {"notify.WAV"}},
        {"level 2", 2, true, {"wet.WAV"}},
        {"level 0", 0, true, {}},
        {"sound not ticked", 2, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player.played.clear();
        setLevels(c.level);
        // Visual and beeper boxes are ticked too, to show they do not make the sound play.
        display.alertType = {true, true, c.soundTicked};
        SoundTick(display, player);
        EXPECT_EQ(player.played, c.played);
    }
}

// The beeper and the sound are decided apart: three ticks, a full cycle, give no tone, while the
// sound still plays wet.WAV once.
TEST_F(AlertsTest, LevelTwoWithOnlySoundTickedPlaysWetWithoutBeeping)
{
    setLevels(2);
    display.alertType = {false, false, true};
    for (int tick = 0; tick < 3; ++tick)
        BeepTick(display, beeper);
    SoundTick(display, player);
    EXPECT_TRUE(beeper.tones.empty());
    EXPECT_EQ(player.played, QStringList{"wet.WAV"});
}

// After more than 480 ticks without data, box 2 shows "No Msg's" in light red and restores the
// window when any alert box is ticked, setting both levels to 1; with none ticked it stays dark
// green and the levels drop to 0.
TEST_F(AlertsTest, ASilentHeadShowsNoMsgsAndMakesEveryConditionUnknown)
{
    struct Case {
        const char* name;
        int alertBox;  // -1: none ticked
        uint32_t colour;
        bool restores;
        int32_t level;
    } cases[] = {
        {"no alert box ticked", -1, 0x8000, false, 0},
        {"a cloud box ticked", 0, 0x8080FF, true, 1},
        {"a rain box ticked", 8, 0x8080FF, true, 1},
        {"only a daylight box ticked", 10, 0x8080FF, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new display per case, so write counts, restores and shape clears start at zero.
        display = RecordingDisplay();
        display.alertType = {false, false, false};
        if (c.alertBox >= 0)
            display.alertFor[c.alertBox] = true;
        // Levels start at 2, so the expected 0 or 1 shows that the step rewrote them.
        setLevels(2);
        HeadReadings& r = State.Readings;
        // Non-zero codes, so the expected zeros show that the step resets every condition.
        r.CloudCondCode = r.WindCondCode = r.RainCondCode = r.DayCondCode = 2;
        r.SkyCondCode = 3;
        // One tick past the 480 that the next test shows is not enough.
        State.Link.TicksSinceData = 481;

        BeepTick(display, beeper);

        EXPECT_EQ(display.boxes[2].text, QStringLiteral("No Msg's"));
        EXPECT_EQ(display.boxes[2].colour, c.colour);
        EXPECT_EQ(display.boxes[2].fontSize, 24);
        EXPECT_EQ(display.restores > 0, c.restores);
        // The other three status boxes are each written exactly once, empty and dark green.
        for (int box : {0, 1, 3}) {
            EXPECT_EQ(display.boxes[box].writes, 1) << "box " << box;
            EXPECT_EQ(display.boxes[box].text, QString()) << "box " << box;
            EXPECT_EQ(display.boxes[box].colour, 0x8000u) << "box " << box;
        }
        EXPECT_EQ(State.Alert.BeepLevel, c.level);
        EXPECT_EQ(State.Alert.SoundLevel, c.level);
        EXPECT_EQ(r.CloudCondCode, 0);
        EXPECT_EQ(r.WindCondCode, 0);
        EXPECT_EQ(r.RainCondCode, 0);
        EXPECT_EQ(r.SkyCondCode, 0);
        EXPECT_EQ(r.DayCondCode, 0);
        EXPECT_EQ(display.shapeClears, 1);
    }
}

// Neither exactly 480 ticks nor a running hold-off, even after 100000 ticks, lets the step write
// box 2 or reset the rain code.
TEST_F(AlertsTest, TheNoDataStepWaitsForMoreThan480TicksAndTheEndOfTheHoldOff)
{
    struct Case {
        const char* name;
        int32_t ticks;
        int16_t holdOff;
    } cases[] = {
        {"480 ticks", 480, 0},
        {"hold-off running", 100000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        display = RecordingDisplay();
        State.Link.TicksSinceData = c.ticks;
        State.Link.StartupCountdown = c.holdOff;
        State.Readings.RainCondCode = 2;
        BeepTick(display, beeper);
        EXPECT_EQ(display.boxes[2].writes, 0);
        EXPECT_EQ(State.Readings.RainCondCode, 2);
    }
}

// Within one tick the beep is decided before the no-data step runs, so the level it sets is heard
// only from the next tick: tick one is silent, tick two gives level 1's tone.
TEST_F(AlertsTest, ALevelTheNoDataStepSetsBeepsFromTheNextSoundingTick)
{
    setLevels(0);
    // Any ticked alert box makes the step choose level 1.
    display.alertFor[7] = true;
    display.alertType = {false, true, false};
    // Well past the 480-tick limit.
    State.Link.TicksSinceData = 1000;

    BeepTick(display, beeper);  // phase 0: silent, then the step sets level 1
    EXPECT_TRUE(beeper.tones.empty());
    BeepTick(display, beeper);  // phase 1
    EXPECT_EQ(beeper.tones, (Tones{{2000, 250}}));
}

} // namespace

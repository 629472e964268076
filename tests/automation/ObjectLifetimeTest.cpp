// The lifetime of automation objects: counting, instance numbers, data-ready
// slots, and the end of a start made for a client.

#include "Fakes.h"
#include "Logging.h"
#include "MonitorState.h"
#include "NoDataWatch.h"
#include "ObjectLifetime.h"
#include "OrvaneII.h"
#include "TempHome.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

using namespace ObjectLifetime;

class ObjectLifetimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Removed so the log file named after the clock's day holds only lines from this case,
        // which the refusal case counts.
        QDir(TestHome() + "/Documents/SkyreneII").removeRecursively();
        FreshState(&window);
        clock.set(2024, 1, 5, 12, 0, 0);
        OpenLogs();
        // -1 means no number given yet: the first OrvaneII then gets 0, and a refused creation
        // leaves it at -1.
        State.Automation.LastInstanceIndex = -1;
    }
    // Clears the shared State so one case's objects, counts and start mode never reach the next
    // case.
    void TearDown() override { ClearMonitorState(); }

    // The main window's first tick after start-up fixes the start mode.
    void firstTick()
    {
        // A new watch ticked once; the cases show it fixes StartMode 1 when no object was made
        // before it and 2 when one was.
        NoDataWatch watch;
        TickNoDataWatch(watch);
    }
    static int32_t createII()
    {
        // A refusal fails the case through EXPECT_TRUE but still returns -1, so the caller goes on
        // with a value.
        const auto created = CreateOrvaneII();
        EXPECT_TRUE(std::holds_alternative<int32_t>(created));
        return std::holds_alternative<int32_t>(created) ? std::get<int32_t>(created) : -1;
    }
    // Sets every data-ready slot to 1, as a good record does for all slots.
    static void goodRecord() { State.Automation.DataReadyFlags.fill(1); }

    FakeClock clock;
    FakeWindow window;
};

// a and b are created after a record, so that record's 1 does not count for them; the next record
// makes DataReady true once, and each call clears only the caller's own slot.
TEST_F(ObjectLifetimeTest, ANewObjectIsNotReadyUntilTheNextRecordAndThenOnce)
{
    goodRecord();
    const int32_t a = createII();
    const int32_t b = createII();
    EXPECT_FALSE(OrvaneII::DataReady(a));
    goodRecord();
    EXPECT_TRUE(OrvaneII::DataReady(a));
    EXPECT_FALSE(OrvaneII::DataReady(a));
    EXPECT_TRUE(OrvaneII::DataReady(b)) << "a's call leaves b's slot alone";
}

// With StartMode 1 the program runs on: releasing the last object returns false, ObjectCreated
// stays 1 and the released slot is marked -1.
TEST_F(ObjectLifetimeTest, AUserStartRunsOnAfterItsLastObject)
{
    firstTick();
    ASSERT_EQ(State.Automation.StartMode, 1);
    const int32_t ii = createII();
    ASSERT_TRUE(std::holds_alternative<std::monostate>(CreateOrvane()));
    EXPECT_EQ(State.Automation.LiveObjects, 2);
    EXPECT_FALSE(ReleaseOrvaneII(ii));
    EXPECT_FALSE(ReleaseOrvane());
    EXPECT_EQ(State.Automation.LiveObjects, 0);
    EXPECT_EQ(State.Automation.ObjectCreated, 1);
    EXPECT_EQ(State.Automation.DataReadyFlags[std::size_t(ii)], -1);
}

// An object made before the first tick gives StartMode 2; whichever object of either class goes
// last, here an Orvane, makes its release return true and resets ObjectCreated.
TEST_F(ObjectLifetimeTest, AClientStartEndsWithItsLastObjectOfEitherClass)
{
    const int32_t ii = createII();
    firstTick();
    ASSERT_EQ(State.Automation.StartMode, 2);
    ASSERT_TRUE(std::holds_alternative<std::monostate>(CreateOrvane()));
    EXPECT_FALSE(ReleaseOrvaneII(ii));
    EXPECT_TRUE(ReleaseOrvane()) << "the last object of a client start ends the program";
    EXPECT_EQ(State.Automation.ObjectCreated, 0);
}

TEST_F(ObjectLifetimeTest, AnObjectGoneBeforeTheFirstTickMakesAClientStartThatEndsOnlyWithALaterObject)
{
    ASSERT_TRUE(std::holds_alternative<std::monostate>(CreateOrvane()));
    EXPECT_FALSE(ReleaseOrvane()) << "before the first tick nothing ends";
    firstTick();
    EXPECT_EQ(State.Automation.StartMode, 2);
    const int32_t ii = createII();
    EXPECT_TRUE(ReleaseOrvaneII(ii));
}

// Numbers 0 to 100 are handed out in turn although each is released at once; after 100 the lowest
// free number comes back, so the next 49 get 0 to 48 while LastInstanceIndex stays 100. Releasing
// 7 then gives 7 again before 49, leaving 50 live.
TEST_F(ObjectLifetimeTest, NumbersRunInTurnThenTheLowestReleasedOneComesAgain)
{
    firstTick();
    for (int32_t i = 0; i <= 100; ++i) {
        ASSERT_EQ(createII(), i);
        EXPECT_FALSE(ReleaseOrvaneII(i));
    }
    // Good records since then have set every slot, released ones included.
    goodRecord();
    for (int32_t i = 0; i < 49; ++i)
        ASSERT_EQ(createII(), i) << "object " << 101 + i;
    EXPECT_EQ(State.Automation.LastInstanceIndex, 100);
    EXPECT_FALSE(OrvaneII::DataReady(48)) << "a number given again starts not ready";
    EXPECT_FALSE(ReleaseOrvaneII(7));
    EXPECT_EQ(createII(), 7);
    EXPECT_EQ(createII(), 49);
    EXPECT_EQ(State.Automation.LiveObjects, 50);
}

// With 0 to 100 all live, a 102nd OrvaneII is refused; the snapshot shows the refusal touches no
// count, number, slot or hold, shows nothing in the window and writes one log line.
TEST_F(ObjectLifetimeTest, ACreationWhileAllNumbersAreHeldIsRefusedAndChangesNothing)
{
    goodRecord();
    for (int32_t i = 0; i <= 100; ++i)
        ASSERT_EQ(createII(), i);
    goodRecord();
    const AutomationState before = State.Automation;

    const auto refused = CreateOrvaneII();
    ASSERT_TRUE(std::holds_alternative<Refusal>(refused));
    EXPECT_EQ(std::get<Refusal>(refused).text, "more than 100 instances of OrvaneII class");
    EXPECT_EQ(State.Automation.LiveObjects, before.LiveObjects);
    EXPECT_EQ(State.Automation.LastInstanceIndex, before.LastInstanceIndex);
    EXPECT_EQ(State.Automation.DataReadyFlags, before.DataReadyFlags);
    EXPECT_EQ(State.Automation.InstanceHeld, before.InstanceHeld);
    EXPECT_EQ(window.errorLine, QString()) << "only the asking client hears of it";
    EXPECT_EQ(ReadLines(TestHome() + "/Documents/SkyreneII/2024-01-05.txt").filter("more than 100 instances").size(), 1);

    EXPECT_FALSE(ReleaseOrvaneII(100));
    EXPECT_EQ(createII(), 100) << "a released number makes room again";
}

TEST_F(ObjectLifetimeTest, TheLiveCountNeverPassesItsSixteenBits)
{
    // 32767 is the largest 16-bit signed value: one more Orvane reaches it, then both classes are
    // refused and no instance number is given.
    State.Automation.LiveObjects = 32766;
    ASSERT_TRUE(std::holds_alternative<std::monostate>(CreateOrvane()));
    EXPECT_TRUE(std::holds_alternative<Refusal>(CreateOrvane()));
    EXPECT_TRUE(std::holds_alternative<Refusal>(CreateOrvaneII()));
    EXPECT_EQ(State.Automation.LiveObjects, 32767);
    EXPECT_EQ(State.Automation.LastInstanceIndex, -1);
}

} // namespace

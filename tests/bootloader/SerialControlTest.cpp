// The boot loader's serial control on a scripted device: its settings take
// effect at the open, misuse fails instead of passing silently, the close
// drains first, and input comes out whole and once.

#include "ScriptedDevice.h"
#include "SerialControl.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

// Exercises SerialControl on a ScriptedDevice, whose events list records each call that reaches
// the device. The constructor keeps a raw pointer to the device before handing ownership to the
// control, so tests can script the device and read its events; the pointer stays valid as long as
// control lives. The tests cover settings that reach the device only at the open, calls that must
// fail, a configuration that fails, and reading.
struct SerialControlTest : ::testing::Test {
    SerialControlTest()
    {
        auto d = std::make_unique<ScriptedDevice>();
        dev = d.get();
        control = std::make_unique<SerialControl>(std::move(d));
    }
    ScriptedDevice* dev = nullptr;
    std::unique_ptr<SerialControl> control;
};

TEST_F(SerialControlTest, SettingsTakeEffectAtTheOpenAndTheCloseDrainsFirst)
{
    ASSERT_EQ(control->setCommPort(3), 0);
    control->setBaud(38400);
    control->setHandshaking(true);
    // The setters alone reach the device not at all; port, baud and handshaking show up only in
    // the open's events.
    EXPECT_TRUE(dev->events.isEmpty());
    ASSERT_EQ(control->open(), 0);
    ASSERT_EQ(control->output("ab"), 0);
    ASSERT_EQ(control->close(), 0);
    // Port 3 opens /dev/ttyUSB2, the write shows the bytes "ab" in hex with the rate in force, and
    // the drain comes before the close.
    EXPECT_EQ(dev->events, QStringList({"open /dev/ttyUSB2", "settings 38400 8N1 xon", "timeouts 0/0/0",
                                        "write 6162@38400", "drain", "close"}));
}

TEST_F(SerialControlTest, MisuseFailsInsteadOfPassingSilently)
{
    QByteArray got;
    int count = -1;
    EXPECT_NE(control->output("x"), 0) << "a write on a closed port";
    EXPECT_NE(control->input(got), 0) << "a read on a closed port";
    EXPECT_NE(control->inBufferCount(count), 0);
    EXPECT_NE(control->open(), 0) << "port 0 does not exist";
    // Port 0 is refused before any device open is tried, so no event is recorded.
    EXPECT_TRUE(dev->events.isEmpty()) << "no device is tried for port 0";

    ASSERT_EQ(control->setCommPort(1), 0);
    ASSERT_EQ(control->open(), 0);
    EXPECT_EQ(control->open(), EBUSY) << "opening an open port";
    EXPECT_EQ(control->setCommPort(2), EBUSY);
    // The device now writes one byte fewer than asked, and output must report that as a failure.
    dev->writeShortBy = 1;
    EXPECT_NE(control->output("xy"), 0) << "a short write";
}

TEST_F(SerialControlTest, AFailedConfigurationLeavesThePortClosed)
{
    ASSERT_EQ(control->setCommPort(1), 0);
    dev->setSettingsErrors = {EINVAL};
    EXPECT_EQ(control->open(), EINVAL);
    EXPECT_FALSE(control->isOpen());
}

TEST_F(SerialControlTest, InputHandsOutEverythingOnce)
{
    ASSERT_EQ(control->setCommPort(1), 0);
    ASSERT_EQ(control->open(), 0);
    dev->arrive(QByteArray(700, 'a'));  // more than one read takes
    dev->arrive("bc");
    int count = 0;
    ASSERT_EQ(control->inBufferCount(count), 0);
    // inBufferCount reports only the first arrival's 700 bytes, while input goes on reading until
    // both pieces, 702 bytes in all, are taken.
    EXPECT_EQ(count, 700);
    QByteArray got;
    ASSERT_EQ(control->input(got), 0);
    EXPECT_EQ(got, QByteArray(700, 'a') + "bc");
    ASSERT_EQ(control->input(got), 0);
    // What input has handed out is not handed out again, so a second call with nothing new
    // arriving returns an empty buffer.
    EXPECT_TRUE(got.isEmpty());
    dev->failRead(EIO);
    // A failed device read comes back as the same errno value.
    EXPECT_EQ(control->input(got), EIO);
}

} // namespace

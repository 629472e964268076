// Which device a COM port number opens.

#include "PortResolver.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

QString portsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/TarnwickSystems/ports";
}

TEST(PortResolver, ALinkNamesThePortsDeviceElseTheUsbSerialDevice)
{
    QDir().mkpath(portsFolder());
    EXPECT_EQ(PortDevicePath(1), "/dev/ttyUSB0");
    EXPECT_EQ(PortDevicePath(12), "/dev/ttyUSB11");

    ASSERT_TRUE(QFile::link("/dev/null", portsFolder() + "/COM12"));
    EXPECT_EQ(PortDevicePath(12), "/dev/null");
    // A link whose device is gone still names it, so that the open fails there.
    ASSERT_TRUE(QFile::link("/dev/pts/no-such-device", portsFolder() + "/COM13"));
    EXPECT_EQ(PortDevicePath(13), "/dev/pts/no-such-device");
    QFile::remove(portsFolder() + "/COM12");
    QFile::remove(portsFolder() + "/COM13");
    EXPECT_EQ(PortDevicePath(12), "/dev/ttyUSB11");
}

} // namespace

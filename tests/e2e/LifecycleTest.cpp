#include "Fakes.h"
#include "MonitorProcess.h"
#include "TempHome.h"

#include <QDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

QStringList allDebugLines(const QString& folder)
{
    QStringList lines;
    for (const QString& name : QDir(folder).entryList({"20*.txt"}, QDir::Files, QDir::Name))
        lines += ReadLines(folder + name);
    return lines;
}

TEST(Lifecycle, StartsOffscreenAndEndsOnSigtermWithOneLineEachWay)
{
    const QString home = TestHome() + "/lifecycle";
    MonitorProcess monitor(home, home + "/work");
    ASSERT_TRUE(monitor.start());
    QThread::msleep(2500);
    ASSERT_TRUE(monitor.terminate(2000)) << "the monitor must end within two seconds of SIGTERM";
    EXPECT_EQ(monitor.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(monitor.exitCode(), 0);

    for (const QStringList& lines : {allDebugLines(monitor.logFolder()), ReadLines(monitor.logFolder() + "longtermlog.txt")}) {
        EXPECT_EQ(lines.filter(" SkyreneII Start Up  Version 3.007").size(), 1);
        EXPECT_EQ(lines.filter("   SkyreneII Shut Down").size(), 1);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_TRUE(lines.last().endsWith("   SkyreneII Shut Down")) << "nothing after the shut-down line";
    }
}

} // namespace

/*
 * Starts the real monitor offscreen in a home of the test's own, ends it with SIGTERM and checks
 * what it logged. The first test counts the start-up and shut-down lines in the dated debug logs
 * and in the long-term log. The second points the data file at a fifo that nobody reads and checks
 * that neither the start nor SIGTERM hangs on it.
 */
#include "Fakes.h"
#include "MonitorProcess.h"
#include "StoredSettings.h"
#include "TempHome.h"
#include "UnreadFifo.h"

#include <QDir>
#include <QSettings>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Joins the lines of every file in the folder whose name matches 20*.txt, taken in name order, so
// a count covers all such files at once.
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

    // Each log must hold exactly one start-up line and one shut-down line, with the shut-down line
    // last.
    for (const QStringList& lines : {allDebugLines(monitor.logFolder()), ReadLines(monitor.logFolder() + "longtermlog.txt")}) {
        EXPECT_EQ(lines.filter(" SkyreneII Start Up  Version 3.007").size(), 1);
        EXPECT_EQ(lines.filter("   SkyreneII Shut Down").size(), 1);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_TRUE(lines.last().endsWith("   SkyreneII Shut Down")) << "nothing after the shut-down line";
    }
}

TEST(Lifecycle, ADataPathThatIsAFifoNobodyReadsNeitherHangsTheStartNorKeepsSigtermOut)
{
    const QString home = TestHome() + "/fifo-data";
    UnreadFifo fifo("skydata.fifo");
    {
        // The full stored settings, with port 0 and the data file swapped for the fifo, are
        // written into the monitor's config file under the test home before the monitor starts.
        QMap<QString, QString> keys = FullStoredSettings();
        keys.insert("usbport", "0");
        keys.insert("datafile", fifo.path());
        QSettings store(home + "/.config/TarnwickSystems/SkyreneII.conf", QSettings::IniFormat);
        for (auto it = keys.begin(); it != keys.end(); ++it)
            store.setValue("SkyreneII/frmSkyrene." + it.key(), it.value());
    }
    MonitorProcess monitor(home, home + "/work");
    ASSERT_TRUE(monitor.start());
    // The probe gives up after six tries and shows its message box.
    QThread::msleep(2500);
    ASSERT_TRUE(monitor.terminate(2000)) << "the monitor must end within two seconds of SIGTERM";
    EXPECT_FALSE(fifo.writerWasStuck());
    EXPECT_EQ(monitor.exitCode(), 0);
    EXPECT_EQ(allDebugLines(monitor.logFolder()).filter("   SkyreneII Shut Down").size(), 1);
}

} // namespace

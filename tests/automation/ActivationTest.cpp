// The monitor started by the bus for a client, from an installed tree, and
// monitors that meet on one bus.

#include "BusClient.h"
#include "Fakes.h"
#include "MonitorProcess.h"
#include "PrivateBus.h"
#include "TempHome.h"
#include "UnreadFifo.h"

#include <QDBusConnectionInterface>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>

namespace {

// Sleeps between checks, so no Qt event of this thread runs while it waits. cond is tested before
// the clock in each round, so a test made just after the deadline still counts.
bool waitFor(const std::function<bool()>& cond, int ms)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!cond()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        QThread::msleep(5);
    }
    return true;
}

// folder must end in a slash, as it is joined straight to each name; the files are read in name
// order.
QStringList logLines(const QString& folder, const QString& pattern)
{
    QStringList lines;
    for (const QString& name : QDir(folder).entryList({pattern}, QDir::Files, QDir::Name))
        lines += ReadLines(folder + name);
    return lines;
}

// Begins with a slash, so it is appended straight to a prefix; mid(1) drops that slash where a
// relative path is needed.
const QString ServiceFile = QStringLiteral("/share/dbus-1/services/com.tarnwicksystems.SkyreneII.service");

// Runs `script` in /bin/sh with cmake as $0, the build folder as $1 and
// `args` after them, to install the build; true when it succeeded. What it
// said on its error channel goes to *errors, or else to the test's output.
bool Install(const QString& script, const QStringList& args, QString* errors = nullptr)
{
    QProcess install;
    // After -c and the script, sh takes the next argument as $0, so cmake is $0, the build folder
    // $1 and args $2 onward.
    install.start("/bin/sh", QStringList{"-c", script, CMAKE_PROGRAM, BUILD_DIR} + args);
    // On timeout, false is returned before the error channel is read.
    if (!install.waitForFinished(120000))
        return false;
    const QString said = QString::fromUtf8(install.readAllStandardError());
    if (errors)
        *errors = said;
    else
        std::cerr << said.toStdString();
    // A crash fails the install even if its exit code reads 0.
    return install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0;
}

bool InstallInto(const QString& prefix)
{
    // The double quotes in the script keep a prefix with blanks or shell characters as one word.
    return Install(R"(exec "$0" --install "$1" --prefix "$2")", {prefix});
}

class Activation : public ::testing::Test {
protected:
    // Each test of the fixture installs afresh and starts a private bus whose service folder is
    // the installed one.
    void SetUp() override { installAndStartBus(TestHome() + "/installed"); }

    void installAndStartBus(const QString& into)
    {
        prefix = into;
        ASSERT_TRUE(InstallInto(prefix));
        ASSERT_TRUE(bus.start(prefix + "/share/dbus-1/services"));
    }

    // The log folder of the monitors the bus starts: the home the bus was started with.
    static QString logFolder() { return TestHome() + "/Documents/SkyreneII/"; }
    static bool alive(qint64 pid) { return QFileInfo::exists(QStringLiteral("/proc/%1/cwd").arg(pid)); }
    static void expectShutDownInBothLogs()
    {
        // Each log must hold the shut-down line exactly once and end with it, so nothing is logged
        // after shutdown.
        for (const QStringList& lines : {logLines(logFolder(), "20*.txt"), logLines(logFolder(), "longtermlog.txt")}) {
            EXPECT_EQ(lines.filter("   SkyreneII Shut Down").size(), 1);
            ASSERT_FALSE(lines.isEmpty());
            EXPECT_TRUE(lines.last().endsWith("   SkyreneII Shut Down"));
        }
    }

    QString prefix;
    PrivateBus bus;
};

TEST_F(Activation, TheInstalledServiceStartsTheMonitorInTheHomeFolderFile)
{
    QFile service(prefix + ServiceFile);
    ASSERT_TRUE(service.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(service.readAll());
    EXPECT_TRUE(text.contains("Name=com.tarnwicksystems.SkyreneII\n")) << text.toStdString();
    // The bus runs sh: cd with no argument goes to $HOME, and exec replaces the shell, so the
    // process the bus started is the monitor itself, with the home folder as its working folder.
    EXPECT_TRUE(text.contains("Exec=/bin/sh -c 'cd && exec \"$0\"' '" + prefix + "/bin/SkyreneII'\n"))
        << text.toStdString();
    // The sounds lie in bin beside the program, where SoundPlayer looks for them.
    for (const char* file : {"/bin/notify.WAV", "/bin/wet.WAV", "/share/dbus-1/interfaces/com.tarnwicksystems.SkyreneII.OrvaneII.xml"})
        EXPECT_TRUE(QFileInfo::exists(prefix + file)) << file;
}

TEST_F(Activation, AClientStartEndsAfterAnsweringTheLastRelease)
{
    BusClient client(bus.address());
    const auto t0 = std::chrono::steady_clock::now();
    QString error;
    const QString orvaneII = client.create("SkyreneII.OrvaneII", &error);
    const auto t1 = std::chrono::steady_clock::now();
    ASSERT_FALSE(orvaneII.isEmpty()) << error.toStdString();
    std::cout << "activation to first object: " << std::chrono::duration<double, std::milli>(t1 - t0).count()
              << " ms\n";
    // The pid the bus gives for the name's owner must be a process whose working folder is the
    // test home.
    const qint64 pid = bus.ownerPid(Service);
    ASSERT_NE(pid, 0);
    EXPECT_EQ(QFileInfo(QStringLiteral("/proc/%1/cwd").arg(pid)).symLinkTarget(), TestHome());

    const QString orvane = client.create("SkyreneII.Orvane");
    ASSERT_FALSE(orvane.isEmpty());
    ASSERT_TRUE(WaitForPollTicks(bus.address(), orvaneII));
    EXPECT_EQ(client.call(orvaneII, OrvaneIIIface, "Release").type(), QDBusMessage::ReplyMessage);
    // Gives the monitor 300 ms in which it would end if one release were enough.
    QThread::msleep(300);
    EXPECT_TRUE(alive(pid)) << "an object is still held";
    EXPECT_TRUE(bus.ownerPid(Service) == pid);

    const QDBusMessage last = client.call(orvane, OrvaneIface, "Release");
    EXPECT_EQ(last.type(), QDBusMessage::ReplyMessage) << last.errorMessage().toStdString();
    // Only the release of the last object must end the monitor and free the name, within 10 s.
    ASSERT_TRUE(waitFor([&] { return !alive(pid) && bus.ownerPid(Service) == 0; }, 10000));
    expectShutDownInBothLogs();
}

TEST_F(Activation, AHolderKilledOutrightEndsTheClientStart)
{
    QProcess holder;
    StartObjectHolder(holder, bus.address(), "SkyreneII.OrvaneII");
    const QStringList held = HeldPaths(holder, 1, 30000);
    ASSERT_EQ(held.size(), 1);
    const QString path = held.first();
    ASSERT_TRUE(path.startsWith("/com/tarnwicksystems/SkyreneII/OrvaneII/"));
    const qint64 pid = bus.ownerPid(Service);
    ASSERT_NE(pid, 0);
    ASSERT_TRUE(WaitForPollTicks(bus.address(), path));

    // The holder is killed outright, so it releases nothing; the monitor has to end on its own.
    holder.kill();
    holder.waitForFinished(5000);
    ASSERT_TRUE(waitFor([&] { return !alive(pid); }, 10000));
    expectShutDownInBothLogs();
}

// Prefixes holding what the bus's reading of the service file or a shell
// would take apart.
class ActivationFromPrefix : public Activation, public ::testing::WithParamInterface<const char*> {
protected:
    // Each parameter becomes the prefix's last folder, so the install paths and the Exec line
    // carry its characters.
    void SetUp() override { installAndStartBus(TestHome() + "/" + QString::fromUtf8(GetParam())); }
};

TEST_P(ActivationFromPrefix, TheBusStartsTheInstalledMonitorInTheHomeFolder)
{
    BusClient client(bus.address());
    QString error;
    ASSERT_FALSE(client.create("SkyreneII.OrvaneII", &error).isEmpty()) << error.toStdString();
    const qint64 pid = bus.ownerPid(Service);
    ASSERT_NE(pid, 0);
    // The exe link shows that the quoted Exec line reached the right program under the awkward
    // prefix.
    EXPECT_EQ(QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget(), prefix + "/bin/SkyreneII");
    EXPECT_EQ(QFileInfo(QStringLiteral("/proc/%1/cwd").arg(pid)).symLinkTarget(), TestHome());
}

// Blanks, a single quote, double quotes, shell metacharacters, a newline and a tab.
INSTANTIATE_TEST_SUITE_P(Quoting, ActivationFromPrefix,
                         ::testing::Values("inst sp", "it's", "a \"quoted\" name", "cost $HOME; `id` #1 %f",
                                           "two\nlines and a\ttab"));

TEST(ServiceFileInstall, APrefixNotInUtf8FailsTheInstallSayingWhyAndWritesNoServiceFile)
{
    // The shell makes the byte FFh, which no UTF-8 text holds.
    QString errors;
    // The raw-string delimiter lets the script hold quotes and parentheses as they are; the
    // install must fail and say why.
    EXPECT_FALSE(Install(R"sh(exec "$0" --install "$1" --prefix "$2/latin$(printf '\377')")sh", {TestHome()}, &errors));
    EXPECT_TRUE(errors.contains("is not UTF-8 text")) << errors.toStdString();
    // Built with std::filesystem, which holds the raw byte unchanged, to look for a service file
    // left behind.
    const std::filesystem::path prefix = TestHome().toStdString() + "/latin\xff";
    // Appending an absolute path with / would replace the prefix, hence the dropped leading slash.
    EXPECT_FALSE(std::filesystem::exists(prefix / ServiceFile.mid(1).toStdString()));
}

TEST(ServiceFileInstall, APipeWhereTheServiceFileGoesIsReplacedNotWaitedOn)
{
    const QString prefix = TestHome() + "/piped";
    // The service folder is made first, so that a FIFO can stand where the service file goes.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(prefix + ServiceFile).path()));
    UnreadFifo pipe("piped" + ServiceFile);
    ASSERT_TRUE(InstallInto(prefix));
    // The install must have finished without waiting on the pipe.
    EXPECT_FALSE(pipe.writerWasStuck());
    ASSERT_TRUE(QFileInfo(prefix + ServiceFile).isFile());
    // The regular file that replaced the pipe holds exactly one Exec line.
    EXPECT_EQ(ReadLines(prefix + ServiceFile).filter("Exec=").size(), 1);
}

TEST(SecondMonitor, RunsOnWithoutTheServiceWhileAnotherHoldsIt)
{
    MonitorProcess first(TestHome(), TestHome() + "/first");
    ASSERT_TRUE(first.start());
    BusClient client(first.busAddress());
    ASSERT_TRUE(client.waitForService(10000));

    const QString home = TestHome() + "/second";
    MonitorProcess second(home, home + "/work");
    // The second monitor joins the first's bus, where the name is already held.
    second.joinBus(first.busAddress());
    ASSERT_TRUE(second.start());
    const QString notOffered = " E Automation classes not offered: another program holds com.tarnwicksystems.SkyreneII";
    // The refusal must be logged exactly once.
    ASSERT_TRUE(waitFor([&] { return logLines(second.logFolder(), "20*.txt").filter(notOffered).size() == 1; }, 10000));
    // Half a second more shows that the refused monitor keeps running.
    QThread::msleep(500);
    EXPECT_TRUE(second.running());
    // The name still belongs to the first monitor.
    EXPECT_EQ(client.connection.interface()->servicePid(Service).value(), uint(first.pid()));
}

TEST(NoSessionBus, TheMonitorRunsOnWithoutTheServiceAndSaysSoOnce)
{
    MonitorProcess monitor(TestHome(), TestHome() + "/work");
    // A socket path where no bus exists leaves the monitor without a session bus.
    monitor.joinBus("unix:path=" + TestHome() + "/no-bus-here");
    ASSERT_TRUE(monitor.start());
    const QString notOffered = " E Automation classes not offered: no D-Bus session bus";
    ASSERT_TRUE(waitFor([&] { return logLines(monitor.logFolder(), "20*.txt").filter(notOffered).size() == 1; }, 10000));
    QThread::msleep(500);
    EXPECT_TRUE(monitor.running());
}

} // namespace

namespace {

// Run by hand with --gtest_also_run_disabled_tests: a read's round trip to a
// monitor without a head.
TEST(GetRoundTrip, DISABLED_MeasureWithoutAHead)
{
    MonitorProcess monitor(TestHome(), TestHome() + "/work");
    ASSERT_TRUE(monitor.start());
    BusClient client(monitor.busAddress());
    ASSERT_TRUE(client.waitForService(10000));
    const QString path = client.create("SkyreneII.OrvaneII");
    ASSERT_FALSE(path.isEmpty());
    std::vector<double> trips;
    // 500 reads of AmbientT, each timed from sending to reply.
    for (int i = 0; i < 500; ++i) {
        QDBusMessage m = QDBusMessage::createMethodCall(Service, path, "org.freedesktop.DBus.Properties", "Get");
        m << OrvaneIIIface << QStringLiteral("AmbientT");
        const auto t0 = std::chrono::steady_clock::now();
        ASSERT_EQ(client.connection.call(m).type(), QDBusMessage::ReplyMessage);
        trips.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(trips.begin(), trips.end());
    // In the sorted times, index size/2 is the median and size*99/100 the 99th percentile; with
    // 500 trips those are elements 250 and 495.
    std::cout << "Get round trip without a head: median " << trips[trips.size() / 2] << " ms, 99th "
              << trips[trips.size() * 99 / 100] << " ms, max " << trips.back() << " ms\n";
}

} // namespace

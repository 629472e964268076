/*
 * Tests of Main, the monitor's start-up, using a fake clock, scripted dialogs and a recorder that
 * stands in for ending the program. They check the window calls, log lines, timers and link state
 * that start-up leaves. SetUp stores usbport 0, which keeps the port shut unless a test stores
 * another port. A simdata.txt in the working folder turns on replay, which poll ticks read a turn
 * at a time; tests write that file by hand or record a run into it. Timer creation is swapped
 * through Timers::install. The death tests run the real EndProgramSteps in a child process and
 * then read the logs it left.
 */
#include "Fakes.h"
#include "HeadMessages.h"
#include "HeadSim.h"
#include "IncomingMsgs.h"
#include "Logging.h"
#include "MonitorState.h"
#include "Shutdown.h"
#include "StoredSettings.h"
#include "TempHome.h"
#include "XMain.h"
#include "MsgSim.h"
#include "Registry.h"
#include "Formatting.h"
#include "clsProtocol.h"

#include <QDir>

#include <gtest/gtest.h>

#include <chrono>

namespace {

// Relative to TestHome(). The day's debug log and longtermlog.txt are written here.
const QString logFolder = "/Documents/SkyreneII/";

class XMainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test starts with no logs and no replay file, at a fixed time, so the debug log's
        // name and its time stamps are known in advance.
        QDir(TestHome() + logFolder).removeRecursively();
        QFile::remove("simdata.txt");
        FreshState(&window);
        clock.set(2024, 1, 5, 12, 34, 56, 780);
        storeSettings("0");
    }
    void TearDown() override
    {
        for (int id : {State.Link.PollTimerId, State.Link.SoundTimerId, State.Link.BeepTimerId})
            Timers::current().KillTimer(id);
        // Main leaves Proto set, so it is deleted here.
        delete State.Link.Proto;
        ClearMonitorState();
        QFile::remove("simdata.txt");
    }

    static QStringList debugLines() { return ReadLines(TestHome() + logFolder + "2024-01-05.txt"); }
    static QStringList longTermLines()
    {
        // The long-term log stays open, so its buffer is flushed before the file is read back.
        State.Files.LongTermLog.flush();
        return ReadLines(TestHome() + logFolder + "longtermlog.txt");
    }
    static void storeSettings(const QString& port)
    {
        // Starts from a full set of keys, so only usbport differs between tests.
        QMap<QString, QString> keys = FullStoredSettings();
        keys.insert("usbport", port);
        WriteStoredSettings(keys);
    }
    static void writeSimData(const QStringList& lines)
    {
        QFile f("simdata.txt");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (const QString& l : lines)
            f.write(l.toLatin1() + "\r\n");
    }

    FakeClock clock;
    ScriptedDialogs dialogs;
    EndProgramRecorder endProgram;
    FakeWindow window;
};

// Main writes this line to both logs at the clock's time, after two blank lines.
const QString startUpLine = "2024-01-05 12:34:56.78 SkyreneII Start Up  Version 3.007";

TEST_F(XMainTest, StartsWithoutHeadOrReplayQuietly)
{
    Main();

    // With port 0 and no replay file, the window is only loaded, given its stored settings and
    // sized.
    EXPECT_EQ(window.calls, QStringList({"Load", "InstallReg", "ApplyWindowSize"}));
    EXPECT_EQ(debugLines(), QStringList({"", "", startUpLine}));
    EXPECT_EQ(longTermLines(), QStringList({"", "", startUpLine}));
    EXPECT_TRUE(window.errorLine.isEmpty());
    EXPECT_FALSE(State.Link.ProtocolOpen);
    EXPECT_FALSE(State.Link.Simulating);
    EXPECT_TRUE(State.Link.LogNextT);
    EXPECT_FALSE(State.Link.PollBusy || State.Link.SoundBusy || State.Link.BeepBusy);
    EXPECT_NE(State.Link.PollTimerId, 0);
    EXPECT_NE(State.Link.SoundTimerId, 0);
    EXPECT_NE(State.Link.BeepTimerId, 0);
    EXPECT_NE(State.Link.Proto, nullptr);
    // The start values of start-up and of the window's load.
    EXPECT_EQ(State.Identity.DcVal, 254);
    EXPECT_EQ(State.Identity.EvVal, -1);
    EXPECT_EQ(State.Identity.WetCalStatus, "-");
    EXPECT_EQ(State.Identity.ThermopileCalStatus, "-");
    EXPECT_EQ(State.Alert.BeepPhase, 2);
    EXPECT_EQ(State.Automation.LastInstanceIndex, -1);
    EXPECT_EQ(State.Link.StartupCountdown, 80);
    EXPECT_EQ(State.Link.TicksSinceData, 160);
}

TEST_F(XMainTest, ARecordedLogTurnsOnReplayAndKeepsThePortShut)
{
    writeSimData({"no message here"});
    storeSettings("3");  // the port must stay shut while replaying
    Main();

    EXPECT_TRUE(State.Link.Simulating);
    // SimTick is 1 right after start-up, and the first poll tick then runs a replay turn.
    EXPECT_EQ(State.Link.SimTick, 1);
    EXPECT_TRUE(window.calls.contains("ShowSimulating"));
    EXPECT_FALSE(State.Link.ProtocolOpen);
    EXPECT_EQ(debugLines().last(), "2024-01-05 12:34:56.78 B main start up simulation");
}

TEST_F(XMainTest, ARecordedLogThatCannotBeReadCountsAsAbsent)
{
    QDir().mkpath("simdata.txt");  // a folder by that name cannot be read as a file
    storeSettings("3");
    Main();
    QDir("simdata.txt").removeRecursively();

    EXPECT_FALSE(State.Link.Simulating);
    EXPECT_FALSE(window.calls.contains("ShowSimulating"));
    EXPECT_TRUE(debugLines().filter(" B main start up simulation").isEmpty());
    EXPECT_EQ(debugLines().filter(" B main start up protocol").size(), 1) << "the stored port is used instead";
}

// As the cases read, created is the number of timers made before the next one fails. The end is
// recorded rather than taken, so Main returns and the test can look at what it left.
TEST_F(XMainTest, ATimerThatCannotBeCreatedEndsTheProgramWithItsMessage)
{
    const struct {
        int created;
        const char* message;
    } cases[] = {{0, "Poll timer not created. Ending Program"},
                 {1, "Sound timer not created. Ending Program"},
                 {2, "Beep timer not created. Ending Program"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        FreshState(&window);
        FailingTimers timers(c.created);
        // Installed only around Main, so that later code does not keep using this local object.
        Timers::install(&timers);
        const int before = endProgram.calls();
        Main();
        Timers::install(nullptr);
        EXPECT_EQ(window.errorLine, c.message);
        EXPECT_EQ(endProgram.calls(), before + 1);
        EXPECT_EQ(endProgram.lastStatus(), EXIT_FAILURE);
        EXPECT_TRUE(State.Link.PollBusy) << "start-up stopped at the failed timer";
        // What Main left is cleared by hand, so the next pass starts afresh.
        delete State.Link.Proto;
        State.Link.Proto = nullptr;
        State.Link.PollTimerId = State.Link.SoundTimerId = State.Link.BeepTimerId = 0;
    }
}

TEST_F(XMainTest, ReplayTurnsRunOnTheFirstTickAndThenEveryThirtyTwo)
{
    const QString pad = "2024-01-05 12:00:00.00 M  ";  // 26 characters before the message
    writeSimData({pad + "~T 01234 50~ 3.007", "2024-01-05 12:00:00.00 E ~c timeout~ ", pad + "~D first",
                  pad + "~W skipped", "short", pad + "~D second"});
    Main();

    // Tick 1 runs a turn that stops at the first D line. Ticks 2 to 32 run none, and tick 33 runs
    // the next, which passes the W line and the short line before reaching D second.
    PollTimerProc();
    EXPECT_EQ(State.Log.SimLine, pad + "~D first");
    for (int tick = 2; tick <= 32; ++tick)
        PollTimerProc();
    EXPECT_EQ(State.Log.SimLine, pad + "~D first");
    PollTimerProc();
    EXPECT_EQ(State.Log.SimLine, pad + "~D second");
    EXPECT_EQ(window.calls.count("tmrTic"), 33);

    // Tick 65 runs the next turn and finds no more lines. The file's end is reported once, and the
    // program ends with success.
    for (int tick = 0; tick < 32; ++tick)
        PollTimerProc();
    EXPECT_EQ(window.errorLine, "Error or EOF on simulation file");
    EXPECT_EQ(endProgram.calls(), 1);
    EXPECT_EQ(endProgram.lastStatus(), EXIT_SUCCESS) << "the end of the recorded night is a normal end";
}

// Timers that are created but never fire: the test calls their callbacks.
class RecordingTimers : public Timers {
public:
    // Ids count from 1 in order of creation, so the nth timer made has id n and none is 0.
    int SetTimer(int periodMs, std::function<void()> callback) override
    {
        created.push_back({periodMs, std::move(callback)});
        return static_cast<int>(created.size());
    }
    void KillTimer(int) override {}

    std::vector<std::pair<int, std::function<void()>>> created;
};

// Main is expected to create the poll, sound and beep timers in that order, at 50, 1400 and 700
// ms. Each callback, called once, adds only its own tick to the window's calls.
TEST_F(XMainTest, TheThreeTimersRunTheirTicksAtTheirPeriods)
{
    RecordingTimers timers;
    Timers::install(&timers);
    Main();
    Timers::install(nullptr);

    const struct {
        int period;
        const char* body;
    } expected[] = {{50, "tmrTic"}, {1400, "SoundTick"}, {700, "BeepTick"}};
    ASSERT_EQ(timers.created.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].body);
        EXPECT_EQ(timers.created[i].first, expected[i].period);
        window.calls.clear();
        timers.created[i].second();
        EXPECT_EQ(window.calls, QStringList{expected[i].body});
    }
    // These ids belong to RecordingTimers, so they are cleared before TearDown passes them to the
    // real timers.
    State.Link.PollTimerId = State.Link.SoundTimerId = State.Link.BeepTimerId = 0;
}

TEST_F(XMainTest, TheTimersStayIdleUntilTheFirstCommandHasBeenSent)
{
    // The head simulator on port 4 lets Main open the link and send its first command, c, and wait
    // for the answer.
    headsim::HeadSim head(4);
    ASSERT_TRUE(head.start());
    storeSettings("4");
    FakePump pump;
    int pumps = 0;
    // Every wait of the first command runs all three timers' callbacks.
    pump.onPump = [&] {
        ++pumps;
        PollTimerProc();
        BeepTimerProc();
        SoundTimerProc();
    };
    Main();
    pump.onPump = nullptr;

    EXPECT_TRUE(State.Link.ProtocolOpen);
    EXPECT_TRUE(head.observed().hasFrame("c"));
    EXPECT_GT(pumps, 0);
    // None of the callbacks run during those waits reached the window. The same calls made after
    // Main returns each add their tick.
    EXPECT_EQ(window.calls, QStringList({"Load", "InstallReg", "ApplyWindowSize"}))
        << "no tick ran during start-up";
    PollTimerProc();
    BeepTimerProc();
    SoundTimerProc();
    EXPECT_EQ(window.calls.mid(3), QStringList({"tmrTic", "BeepTick", "SoundTick"}));
    // TearDown only deletes Proto, so the link is closed here while the head simulator still runs.
    State.Link.Proto->CloseProtocol();
}

// A recorded log made the way a user makes one: the debug log of a run of
// the monitor, copied to "simdata.txt".
void recordARun(const QStringList& messages)
{
    // Sets up what ProcessMsg needs to log each message as a run would. The day's log is then
    // copied to simdata.txt, and the folder is removed so the replay starts with no logs.
    OpenLogs();
    LoadSettings();
    SetUnitLabels();
    for (const QString& m : messages)
        ProcessMsg(m);
    State.Files.LongTermLog.close();
    QFile::copy(TestHome() + logFolder + "2024-01-05.txt", "simdata.txt");
    QDir(TestHome() + logFolder).removeRecursively();
}

TEST_F(XMainTest, AReplayHandsOnEachMessageAsTheMonitorLoggedIt)
{
    // A full record of firmware 44 on fills the 154 columns that the replay
    // hands on; an older head's record and the identity message end sooner,
    // with the log's closing "~" and what follows it still in those columns.
    const struct {
        int firmware;
        int32_t dayCond;
        int16_t daylight;  // an older head's record leaves it as it was
    } cases[] = {{44, 3, 1023}, {43, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firmware);
        headsim::DataRecord record(c.firmware);
        record.set(headsim::DField::AMB, 21.5);
        // Only firmware 44 sends D and ADAY; set to 3 and 1023, they make the record fill the 154
        // columns.
        if (c.firmware >= 44) {
            record.set(headsim::DField::D, "3");
            record.set(headsim::DField::ADAY, "1023");
            ASSERT_EQ(record.text().size(), 154u);
        }
        recordARun({QString::fromStdString(headsim::IdentityMessage(c.firmware).text()),
                    "I 12345 44 0 0 0 0", QString::fromStdString(record.text())});
        const QStringList recorded = ReadLines("simdata.txt").filter(" M  ~");
        ASSERT_EQ(recorded.size(), 3);

        // A second start from a fresh state. loaded is reset so that the window loads again, and a
        // single poll tick replays up to and including the D record, as the checks below show.
        FreshState(&window);
        window.calls.clear();
        window.loaded = false;
        Main();
        SetUnitLabels();  // the real window's InstallReg does this
        PollTimerProc();

        EXPECT_EQ(window.errorLine, "");
        EXPECT_EQ(State.Identity.FirmwareVer, c.firmware);
        EXPECT_EQ(State.Readings.AmbTemp, 21.5);
        EXPECT_EQ(State.Readings.DayCondCode, c.dayCond);
        EXPECT_EQ(State.Readings.DaylightADU, c.daylight);
        // Logged again, every message reads as it did in the recorded run.
        EXPECT_EQ(debugLines().filter(" M  ~"), recorded);

        // The per-pass cleanup TearDown would do, plus the replay file and logs, so the next
        // firmware records a run afresh.
        delete State.Link.Proto;
        State.Link.Proto = nullptr;
        for (int id : {State.Link.PollTimerId, State.Link.SoundTimerId, State.Link.BeepTimerId})
            Timers::current().KillTimer(id);
        State.Files.SimFile.close();
        QFile::remove("simdata.txt");
        QDir(TestHome() + logFolder).removeRecursively();
    }
}

TEST_F(XMainTest, ARecordedLineEndsAtCrLfOrALoneCrButNotAtABareLf)
{
    // The pad includes the "~" that marks where each message starts.
    const QByteArray pad = "2024-01-05 12:00:00.00 M  ~";
    const struct {
        const char* name;
        QByteArray file;
        QStringList messages;
    } cases[] = {
        {"CR LF", pad + "D one\r\n" + pad + "D two\r\n", {"D one", "D two"}},
        {"CR alone", pad + "D one\r" + pad + "D two\r", {"D one", "D two"}},
        {"bare LF", pad + "D one\nD two\r\n" + pad + "D three\r\n", {"D one\nD two", "D three"}},
        {"no end after the last line", pad + "D one\r\n" + pad + "D two", {"D one", "D two"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FreshState(&window);
        OpenLogs();
        {
            QFile f("simdata.txt");
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.file);
        }
        ASSERT_TRUE(OpenSimFile());
        QStringList got;
        // GetSimMsg is called until it sets ShuttingDown at the file's end; the message it returns
        // on that call is not kept. A bare LF stays inside a message, while CR LF or a lone CR
        // ends one.
        for (QString m = GetSimMsg(); !State.Link.ShuttingDown; m = GetSimMsg())
            got << m;
        EXPECT_EQ(got, c.messages);
        EXPECT_EQ(window.errorLine, "Error or EOF on simulation file");
        State.Files.SimFile.close();
        State.Files.LongTermLog.close();
    }
}

TEST_F(XMainTest, TimerCallbacksDoNothingWhileTheirBodyRuns)
{
    Main();
    // Poll and beep are marked busy, so their callbacks skip their bodies. Sound, not busy, runs
    // once and leaves SoundBusy false.
    State.Link.PollBusy = true;
    State.Link.BeepBusy = true;
    PollTimerProc();
    BeepTimerProc();
    SoundTimerProc();
    EXPECT_EQ(window.calls.count("tmrTic"), 0);
    EXPECT_EQ(window.calls.count("BeepTick"), 0);
    EXPECT_EQ(window.calls.count("SoundTick"), 1);
    EXPECT_FALSE(State.Link.SoundBusy);
}

using XMainDeathTest = XMainTest;

TEST_F(XMainDeathTest, ShutDownWritesOneLineToEachLogAndEndsTheProcess)
{
    // The fast style forks the child here, so it starts from the state SetUp left. The parent
    // reads the logs once the child has exited.
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            InstallEndProgram(EndProgramSteps);
            Main();
            // A calibration's log still open at the end keeps what was written to it.
            State.Files.CalLog.setFileName(TestHome() + "/cal01234.txt");
            if (!State.Files.CalLog.open(QIODevice::WriteOnly))
                std::_Exit(3);
            State.Files.CalLog.write("last calibration line\r\n");
            clock.set(2024, 1, 5, 12, 40, 0);
            EndProgram(EXIT_SUCCESS);
            EndProgram(EXIT_FAILURE);  // never reached: the first call ends the process
        },
        ::testing::ExitedWithCode(0), "");
    // Both logs get one Shut Down line at the clock's later time. The calibration log keeps its
    // line as well.
    EXPECT_EQ(debugLines(), QStringList({"", "", startUpLine, "2024-01-05 12:40:00.00   SkyreneII Shut Down"}));
    EXPECT_EQ(longTermLines(), QStringList({"", "", startUpLine, "2024-01-05 12:40:00.00   SkyreneII Shut Down"}));
    EXPECT_EQ(ReadLines(TestHome() + "/cal01234.txt"), QStringList{"last calibration line"});
}

TEST_F(XMainDeathTest, AShutDownDuringStartUpLeavesTheStoredSettingsAlone)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    // Main cannot open the long-term log and ends the program with failure. The debug log still
    // gets its Shut Down line, and the stored settings keep their values.
    QDir().mkpath(TestHome() + logFolder + "longtermlog.txt");  // the long-term log cannot be opened
    EXPECT_EXIT(
        {
            InstallEndProgram(EndProgramSteps);
            Main();
            std::_Exit(3);  // never reached: the failed log ends the program
        },
        ::testing::ExitedWithCode(EXIT_FAILURE), "") << "an end that a fault forced";
    // The window's boxes were never set from the store; saving them would have cleared these.
    EXPECT_EQ(StoredSetting("cafcl"), "1");
    EXPECT_EQ(StoredSetting("catv"), "1");
    EXPECT_EQ(StoredSetting("Top"), "150");
    EXPECT_EQ(debugLines().last(), "2024-01-05 12:34:56.78   SkyreneII Shut Down");
}

TEST_F(XMainDeathTest, AnOverfullLogFolderEndsTheProgramWithItsLineInTheDaysLog)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    // Fills the log folder with empty files, so that the next log file opened ends the program
    // with failure.
    const auto fillLogFolder = [] {
        QDir().mkpath(TestHome() + logFolder);
        for (int i = 0; i < 102; ++i)
            QFile(TestHome() + logFolder + QString("other%1").arg(i)).open(QIODevice::WriteOnly);
    };
    // At the first line of the run.
    fillLogFolder();
    EXPECT_EXIT(
        {
            InstallEndProgram(EndProgramSteps);
            Main();
            std::_Exit(3);  // never reached
        },
        ::testing::ExitedWithCode(EXIT_FAILURE), "");
    // The run's first line ends the program, so the day's log holds only the Shut Down line.
    EXPECT_EQ(debugLines(), QStringList{"2024-01-05 12:34:56.78   SkyreneII Shut Down"});
    EXPECT_EQ(longTermLines().last(), "2024-01-05 12:34:56.78   SkyreneII Shut Down");

    // At a change of date during the run.
    QDir(TestHome() + logFolder).removeRecursively();
    EXPECT_EXIT(
        {
            InstallEndProgram(EndProgramSteps);
            Main();
            fillLogFolder();
            clock.set(2024, 1, 6, 0, 0, 1);
            DebugLog("B", "after midnight");
            std::_Exit(3);  // never reached
        },
        ::testing::ExitedWithCode(EXIT_FAILURE), "");
    EXPECT_EQ(ReadLines(TestHome() + logFolder + "2024-01-06.txt"),
              QStringList{"2024-01-06 00:00:01.00   SkyreneII Shut Down"});
}

TEST_F(XMainDeathTest, ADebugLogFailingDuringShutDownDoesNotStopIt)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    // The next day's debug log cannot be opened, yet EndProgram(EXIT_SUCCESS) still ends with
    // success, and the long-term log gets the Shut Down line.
    EXPECT_EXIT(
        {
            InstallEndProgram(EndProgramSteps);
            Main();
            // The next day's log cannot be opened: a folder stands in its place.
            QDir().mkpath(TestHome() + logFolder + "2024-01-06.txt");
            clock.set(2024, 1, 6, 0, 0, 1);
            EndProgram(EXIT_SUCCESS);
        },
        ::testing::ExitedWithCode(EXIT_SUCCESS), "") << "a fault inside a chosen end keeps its status";
    EXPECT_EQ(longTermLines().last(), "2024-01-06 00:00:01.00   SkyreneII Shut Down");
}

} // namespace

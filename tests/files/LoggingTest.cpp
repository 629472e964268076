/*
 * Checks the log writers against a clock, dialogs, program-end recorder and window that each test
 * sets and reads. It covers the 22-character time stamp, the daily debug log with CR LF line ends,
 * the long-term log with its half-hour gate and repeated heading, the pruning of old daily logs,
 * and the failures that end the program. Each test starts from a removed log folder and fresh
 * monitor state, and lines reach files only after OpenLogs. TearDown clears the state so no open
 * file or setting carries into the next test.
 */
#include "Fakes.h"
#include "Logging.h"
#include "MonitorState.h"
#include "TempHome.h"

#include <QDir>
#include <QLocale>

#include <gtest/gtest.h>

namespace {

// The folder every log lives in, under the test home; it ends with a slash so file names can be
// appended directly.
QString logFolder()
{
    return TestHome() + "/Documents/SkyreneII/";
}

class LoggingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Removing the folder first means pruning and file counts see only the files a test makes
        // itself.
        QDir(logFolder()).removeRecursively();
        FreshState(&window);
    }
    void TearDown() override { ClearMonitorState(); }

    FakeClock clock;
    ScriptedDialogs dialogs;
    EndProgramRecorder endProgram;
    FakeWindow window;
};

// Hundredths come from the milliseconds rounded half up: 254 ms is 25.4 and gives .25, 255 ms is
// 25.5 and gives .26, and 5 ms gives .01. The rounding never carries into the minute, so 59 s 995
// ms shows as 60.00 within minute 03 and the width stays 22.
TEST_F(LoggingTest, TimeStampIsTwentyTwoCharactersWithHundredthsRoundedHalfUp)
{
    const struct {
        int s, ms;
        const char* expected;
    } cases[] = {{9, 250, "2024-01-05 07:03:09.25"}, {9, 254, "2024-01-05 07:03:09.25"},
                 {9, 255, "2024-01-05 07:03:09.26"}, {0, 5, "2024-01-05 07:03:00.01"},
                 {59, 994, "2024-01-05 07:03:59.99"}, {59, 995, "2024-01-05 07:03:60.00"},
                 {59, 996, "2024-01-05 07:03:60.00"}};
    for (const auto& c : cases) {
        clock.set(2024, 1, 5, 7, 3, c.s, c.ms);
        UpdateTimeStamp();
        EXPECT_EQ(State.Log.TimeStamp, c.expected);
        EXPECT_EQ(State.Log.TimeStamp.size(), 22);
        EXPECT_EQ(State.Log.DateText, "2024-01-05");
    }
}

// The decimal separator follows the default locale, except that one with no Latin-1 byte falls
// back to a point.
TEST_F(LoggingTest, TimeStampUsesTheLocaleDecimalSeparatorWhereTheFilesCanHoldIt)
{
    const struct {
        QLocale::Language language;
        const char* expected;
    } cases[] = {{QLocale::German, "2024-01-05 07:03:09,25"},
                 // U+066B has no Latin-1 byte: it would reach the files as "?".
                 {QLocale::Arabic, "2024-01-05 07:03:09.25"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QLocale::languageToString(c.language).toStdString());
        QLocale::setDefault(QLocale(c.language));
        clock.set(2024, 1, 5, 7, 3, 9, 250);
        UpdateTimeStamp();
        // The C locale is restored before the checks so a failing expectation cannot leave German
        // or Arabic in force for later tests.
        QLocale::setDefault(QLocale::c());
        EXPECT_EQ(State.Log.TimeStamp, c.expected);
    }
}

// DebugLog takes the time from the clock itself, without an UpdateTimeStamp call, and writes to a
// file named after the day; the 0xB0 byte in the message must read back unchanged.
TEST_F(LoggingTest, DebugLogAppendsLatin1LinesWithCrLfToTheDaysFile)
{
    OpenLogs();
    clock.set(2024, 1, 5, 7, 3, 9, 250);
    DebugLog("M", QString::fromLatin1(" ~T 12.5\xB0"));
    DebugLog("E", "second");
    const QString path = logFolder() + "2024-01-05.txt";
    EXPECT_EQ(ReadFileText(path), QString::fromLatin1("2024-01-05 07:03:09.25 M  ~T 12.5\xB0\r\n"
                                                      "2024-01-05 07:03:09.25 E second\r\n"));
    EXPECT_FALSE(State.Files.DebugLog.isOpen()) << "the debug log is closed between lines";
}

// The table shows the gate passing a call that falls in the other half of the hour (minute below
// 30 or not) from the last call let through, or that is the first. So 12:30:01 passes after
// 12:29:58, 12:45 and 12:59:59 do not, 13:00 does, and 14:31 after 13:31 does not although the
// hour changed. The heading comes before the first gated line.
TEST_F(LoggingTest, HalfHourGateLetsTheFirstCallOfEachHalfHourThrough)
{
    OpenLogs();
    const struct {
        int h, m, s;
        bool written;
    } calls[] = {{12, 29, 58, true},  {12, 30, 1, true},  {12, 30, 40, false}, {12, 45, 0, false},
                 {12, 59, 59, false}, {13, 0, 0, true},   {13, 5, 0, false},   {13, 10, 0, false},
                 {13, 31, 0, true},   {14, 31, 0, false}, {14, 40, 0, false},  {15, 0, 0, true}};
    QStringList expected{LongTermHeading()};
    for (const auto& c : calls) {
        clock.set(2024, 1, 5, c.h, c.m, c.s);
        UpdateTimeStamp();
        LongTermLog("E", "line");
        if (c.written)
            expected << State.Log.TimeStamp + " E line";
    }
    EXPECT_EQ(ReadLines(logFolder() + "longtermlog.txt"), expected);
    EXPECT_EQ(LongTermHeading().size(), 181);
}

TEST_F(LoggingTest, HeadingStandsBeforeEveryTenthGatedLineOnly)
{
    OpenLogs();
    LongTermLogNow("B", "not counted");
    for (int i = 0; i < 21; ++i) {
        // Alternate between :0x and :3x so that every call passes the gate.
        clock.set(2024, 1, 5, 10 + i / 2, i % 2 ? 30 : 0, 0);
        UpdateTimeStamp();
        LongTermLog("E", QString::number(i));
    }
    // The long-term log stays open between lines, so it is flushed before the file is read.
    State.Files.LongTermLog.flush();
    const QStringList lines = ReadLines(logFolder() + "longtermlog.txt");
    ASSERT_EQ(lines.size(), 1 + 21 + 3);
    EXPECT_TRUE(lines[0].endsWith("B not counted"));
    EXPECT_EQ(lines[1], LongTermHeading());
    EXPECT_TRUE(lines[2].endsWith("E 0"));
    EXPECT_TRUE(lines[11].endsWith("E 9"));
    EXPECT_EQ(lines[12], LongTermHeading());
    EXPECT_TRUE(lines[13].endsWith("E 10"));
    EXPECT_EQ(lines[23], LongTermHeading());
    EXPECT_TRUE(lines[24].endsWith("E 20"));
}

// Creates empty files; an ASSERT inside this void helper only leaves the helper, so the calling
// test goes on after a failed create.
void makeFiles(const QStringList& names)
{
    QDir().mkpath(logFolder());
    for (const QString& n : names) {
        QFile f(logFolder() + n);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
}

// Daily log names for consecutive January days, zero-padded: dated(4, 2) gives 2024-01-04.txt and
// 2024-01-05.txt.
QStringList dated(int fromDay, int count)
{
    QStringList names;
    for (int d = fromDay; d < fromDay + count; ++d)
        names << QString("2024-01-%1.txt").arg(d, 2, 10, QChar('0'));
    return names;
}

// The first line of a run keeps the five newest names of the dated daily form, today's included,
// and leaves every other name; OpenLogs has made longtermlog.txt by then. With days 14 to 20
// present and today the 20th, 14 and 15 go.
TEST_F(LoggingTest, PruningKeepsTheNewestDailyLogsAndNeverTouchesOtherFiles)
{
    const QStringList foreign{"10.txt", "2019 notes.doc", "readme", "2024-01-01.txt.bak"};
    const struct {
        const char* name;
        QStringList present;
        QStringList remaining;  // after the first line of the run, dated 2024-01-20
    } cases[] = {
        {"eight dated files lose their three oldest", dated(1, 8) << "longtermlog.txt",
         dated(4, 5) << "2024-01-20.txt" << "longtermlog.txt"},
        {"five dated files stay", dated(1, 5), dated(1, 5) << "2024-01-20.txt" << "longtermlog.txt"},
        {"foreign files are kept and do not count", dated(1, 6) + foreign,
         dated(2, 5) + foreign << "2024-01-20.txt" << "longtermlog.txt"},
        {"today's file counts as one of the five", dated(14, 7), dated(16, 5) << "longtermlog.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(logFolder()).removeRecursively();
        FreshState(&window);
        makeFiles(c.present);
        clock.set(2024, 1, 20, 8, 0, 0);
        OpenLogs();
        DebugLog("B", "first");
        QStringList remaining = QDir(logFolder()).entryList(QDir::Files, QDir::Name);
        QStringList expected = c.remaining;
        expected.sort();
        EXPECT_EQ(remaining, expected);
        EXPECT_TRUE(window.errorLine.isEmpty()) << window.errorLine.toStdString();
    }
}

// The first line on the 10th prunes days 1 to 5 plus 10 down to 2, 3, 4, 5 and 10; the line after
// midnight opens the 11th's file and prunes again, so day 2 goes.
TEST_F(LoggingTest, ADateChangeKeepsFourOldDailyLogsBesideTheNewDay)
{
    makeFiles(dated(1, 5));
    clock.set(2024, 1, 10, 23, 59, 59);
    OpenLogs();
    DebugLog("B", "before midnight");
    clock.set(2024, 1, 11, 0, 0, 1);
    DebugLog("B", "after midnight");
    EXPECT_EQ(QDir(logFolder()).entryList(QDir::Files, QDir::Name),
              QStringList({"2024-01-03.txt", "2024-01-04.txt", "2024-01-05.txt", "2024-01-10.txt",
                           "2024-01-11.txt", "longtermlog.txt"}));
    EXPECT_EQ(ReadLines(logFolder() + "2024-01-11.txt"), QStringList{"2024-01-11 00:00:01.00 B after midnight"});
}

// Over the limit, the first line shows the dialog under the program's title and ends with
// EXIT_FAILURE, and no daily log is removed.
TEST_F(LoggingTest, MoreThanOneHundredAndOneFilesEndTheProgramWithoutPruning)
{
    QStringList names = dated(1, 9);
    for (int i = 0; i < 93; ++i)
        names << QString("other%1").arg(i);
    makeFiles(names);  // 102 files
    OpenLogs();
    DebugLog("B", "line");
    ASSERT_FALSE(dialogs.shown.isEmpty());
    EXPECT_EQ(dialogs.shown.first(), "over 100 files in the log directory");
    EXPECT_EQ(dialogs.titles.first(), "SkyreneII");
    EXPECT_GE(endProgram.calls(), 1);
    EXPECT_EQ(endProgram.lastStatus(), EXIT_FAILURE);
    EXPECT_TRUE(QFile::exists(logFolder() + "2024-01-01.txt"));
}

// The counts include the long-term log that OpenLogs adds to the names made here: 101 files let
// the run go on and prune 2024-01-01, 102 end it once and leave every file.
TEST_F(LoggingTest, TheFileLimitHoldsAtItsEdge)
{
    const struct {
        int files;  // in the folder when the first line is written, the long-term log among them
        bool ends;
    } cases[] = {{101, false}, {102, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.files);
        QDir(logFolder()).removeRecursively();
        FreshState(&window);
        dialogs.shown.clear();
        const int endsBefore = endProgram.calls();
        QStringList names = dated(1, 8);
        for (int i = 0; names.size() < c.files - 1; ++i)
            names << QString("other%1").arg(i);
        makeFiles(names);
        OpenLogs();
        ASSERT_EQ(QDir(logFolder()).entryList(QDir::Files).size(), c.files);
        DebugLog("B", "line");
        EXPECT_EQ(dialogs.shown, c.ends ? QStringList{"over 100 files in the log directory"} : QStringList{});
        EXPECT_EQ(endProgram.calls() - endsBefore, c.ends ? 1 : 0);
        EXPECT_EQ(QFile::exists(logFolder() + "2024-01-01.txt"), c.ends) << "a run that goes on prunes";
        // Closes the long-term log this case opened before the next case removes the folder.
        State.Files.LongTermLog.close();
    }
}

// A folder under the long-term log's name makes its open fail; the dialog names the full path
// followed by "error0: ".
TEST_F(LoggingTest, ALogThatCannotBeOpenedShowsItsNameAndEndsTheProgram)
{
    QDir().mkpath(logFolder() + "longtermlog.txt");  // a folder where the file should be
    OpenLogs();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.shown[0].startsWith("For file " + logFolder() + "longtermlog.txt error0: "))
        << dialogs.shown[0].toStdString();
    EXPECT_EQ(endProgram.calls(), 1);
    EXPECT_EQ(endProgram.lastStatus(), EXIT_FAILURE);
}

TEST_F(LoggingTest, AMissingDocumentsFolderIsReportedOnceWithoutLoopingThroughTheLog)
{
    // HOME is pointed below a regular file so the Documents folder can never be made, and restored
    // before any check so a failure cannot leave it changed.
    const QByteArray home = qgetenv("HOME");
    QFile blocker(TestHome() + "/not-a-folder");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("HOME", (TestHome() + "/not-a-folder/home").toLocal8Bit());
    OpenLogs();
    DebugLog("B", "line");
    qputenv("HOME", home);

    // The report lands on the window's error line and in a dialog, and LogFolder is left empty.
    EXPECT_EQ(window.errorLine, "The folder does not exist - impossible");
    EXPECT_TRUE(State.Log.LogFolder.isEmpty());
    ASSERT_FALSE(dialogs.shown.isEmpty());
    EXPECT_TRUE(dialogs.shown[0].startsWith("For file ")) << dialogs.shown[0].toStdString();
    EXPECT_GE(endProgram.calls(), 1);
}

} // namespace

/*
 * Checks the data-file line written for each accepted record. It covers the line's exact bytes for
 * each unit choice and layout, the locale's decimal separator, status codes, the seconds and
 * day-number columns, and how failures to open, write, close or lock are reported. Each test feeds
 * a record through Handle, which goes through ProcessMsg, and then reads the file back with
 * FileBytes. SetUp points the data file into the test home and removes any earlier one, so every
 * test starts with no file.
 */
#include "DataFile.h"
#include "FailingClose.h"
#include "IncomingMsgs.h"
#include "RecordsFixture.h"
#include "UnreadFifo.h"

#include <QFile>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Fixture shared by every test here; besides the record fixture's state it fixes the firmware
// version, the data-file path and the tick count before each test.
class DataFileTest : public RecordsFixture {
protected:
    void SetUp() override
    {
        RecordsFixture::SetUp();
        State.Identity.FirmwareVer = 44;
        State.Settings.datafile = TestHome() + "/skydata.txt";
        // Removing the file first means a test that expects no write sees "<missing>" rather than
        // a line left by an earlier test.
        QFile::remove(State.Settings.datafile);
        State.Link.TicksSinceData = 55;
    }
    void SetUnits(int16_t tempunit, int16_t windunit, int16_t layout)
    {
        State.Settings.tempunit = tempunit;
        State.Settings.windunit = windunit;
        State.Settings.datafiletype = layout;
        // Called after the three settings so that anything derived from them is refreshed before
        // the next record is handled.
        SetUnitLabels();
    }
    // The data file as bytes.
    QByteArray FileBytes() const
    {
        QFile f(State.Settings.datafile);
        // A missing or unreadable file gives "<missing>", which no expected line equals, so a
        // skipped write fails the comparison instead of matching an empty array.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // A record handled at 21:30:05.25 on 15 January 2024, through the dispatcher.
    void Handle(const QStringList& fields)
    {
        // Reset before every record so the seconds column reads "00003" on each call, even when a
        // test handles several records in a row.
        State.Link.TicksSinceData = 55;
        ProcessMsg(Record(fields));
    }
};

struct LayoutCase {
    const char* name;
    int16_t tempunit, windunit, layout;
    // The test appends CR LF itself, so each expected line here is the whole file minus its line
    // end.
    const char* line;  // Latin-1, without its CR LF
};

class DataFileLayouts : public DataFileTest, public ::testing::WithParamInterface<LayoutCase> {};

// One good record must leave exactly one line in the file, with no error shown.
TEST_P(DataFileLayouts, TheWorkedRecordByteForByte)
{
    const LayoutCase& c = GetParam();
    SetUnits(c.tempunit, c.windunit, c.layout);
    Handle(GoodFields());
    EXPECT_EQ(window.errorLine, "");
    EXPECT_EQ(FileBytes(), QByteArray(c.line) + "\r\n");
}

// Temperature unit 0 is C and 1 is F; wind unit 0 is K, 1 is M and 2 is m; layout 1 is the old
// one, and 2 is written as layout 0. The first reading is a difference and takes the factor alone:
// -25.3 C becomes -45.5 F. The readings 12.3, 14.1 and 0.5 C take the offset too and become 54.1,
// 57.4 and 32.9 F. Wind 5.2 becomes 3.2 with unit 1 and 1.4 with unit 2. The old layout has no
// wind column.
INSTANTIATE_TEST_SUITE_P(
    Units, DataFileLayouts,
    ::testing::Values(
        LayoutCase{"NewCKph", 0, 0, 0,
                   "2024-01-15 21:30:05.25 C K  -25.3   12.3   14.1    5.2  45    0.5   3 0 0 00003 045306.89589 1 1 1 2 0"},
        LayoutCase{"OldC", 0, 0, 1, "2024-01-15 21:30:05.25 C  -25.3\xB0" "C   12.3   14.1   3 0 00003 045306.89589 0"},
        LayoutCase{"NewFMph", 1, 1, 0,
                   "2024-01-15 21:30:05.25 F M  -45.5   54.1   57.4    3.2  45   32.9   3 0 0 00003 045306.89589 1 1 1 2 0"},
        LayoutCase{"NewCMs", 0, 2, 0,
                   "2024-01-15 21:30:05.25 C m  -25.3   12.3   14.1    1.4  45    0.5   3 0 0 00003 045306.89589 1 1 1 2 0"},
        LayoutCase{"OldF", 1, 2, 1, "2024-01-15 21:30:05.25 F  -45.5\xB0" "F   54.1   57.4   3 0 00003 045306.89589 0"},
        LayoutCase{"TypeTwoIsNew", 0, 0, 2,
                   "2024-01-15 21:30:05.25 C K  -25.3   12.3   14.1    5.2  45    0.5   3 0 0 00003 045306.89589 1 1 1 2 0"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every decimal place takes the locale's separator, the time's fraction and the day number
// included, while the column widths stay the same as with a point.
TEST_F(DataFileTest, TheLocaleDecimalSeparatorWhereTheFileCanHoldItInTheSameWidths)
{
    const QByteArray commaLines[] = {"2024-01-15 21:30:05,25 C K  -25,3   12,3   14,1    5,2  45    0,5"
                                     "   3 0 0 00003 045306,89589 1 1 1 2 0\r\n",
                                     "2024-01-15 21:30:05,25 C  -25,3\xB0" "C   12,3   14,1   3 0 00003 "
                                     "045306,89589 0\r\n"};
    const QByteArray pointLines[] = {"2024-01-15 21:30:05.25 C K  -25.3   12.3   14.1    5.2  45    0.5"
                                     "   3 0 0 00003 045306.89589 1 1 1 2 0\r\n",
                                     "2024-01-15 21:30:05.25 C  -25.3\xB0" "C   12.3   14.1   3 0 00003 "
                                     "045306.89589 0\r\n"};
    const struct {
        QLocale::Language language;
        const QByteArray* lines;
    } cases[] = {{QLocale::German, commaLines},
                 // U+066B has no Latin-1 byte: the file takes a point, never a "?".
                 {QLocale::Arabic, pointLines}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QLocale::languageToString(c.language).toStdString());
        LocaleGuard locale(c.language);
        // Both layouts are written under each language, and c.lines is indexed by the layout
        // number.
        for (int16_t layout : {0, 1}) {
            SetUnits(0, 0, layout);
            Handle(GoodFields());
            EXPECT_EQ(window.errorLine, "");
            EXPECT_EQ(FileBytes(), c.lines[layout]);
        }
    }
}

// The sky value -998 and the wind value -3 are written as status codes ("-998." and "-3.") in the
// new layout, and the code fields changed here show in the columns after the day number.
TEST_F(DataFileTest, StatusCodesAndCodesColumns)
{
    QStringList f = GoodFields();
    f[6] = "-998";   // wet sky sensor
    f[8] = "-3";     // wind sensor unplugged
    f[9] = "W";      // wet
    f[10] = "r";     // rain
    f[1] = "3";
    f[2] = "2";
    f[3] = "0";
    f[33] = "1";
    f[5] = "1";
    Handle(f);
    EXPECT_EQ(FileBytes(), "2024-01-15 21:30:05.25 C K  -998.   12.3   14.1    -3.  45    0.5   3 1 2 00003 "
                           "045306.89589 3 2 0 1 1\r\n");
    // In the old layout the wet sky code replaces the whole sky box with "Wet", padded to the
    // box's width, and the line keeps no wind column.
    SetUnits(0, 0, 1);
    Handle(f);
    EXPECT_EQ(FileBytes(), "2024-01-15 21:30:05.25 C Wet        12.3   14.1   3 1 00003 045306.89589 1\r\n");
}

TEST_F(DataFileTest, SecondsSinceThePreviousRecordRoundHalvesToEven)
{
    const struct {
        int32_t ticks;
        const char* seconds;
    } cases[] = {{0, "00000"}, {10, "00001"}, {20, "00002"}, {30, "00002"}, {40, "00002"},
                 {55, "00003"}, {60, "00004"}, {1999970, "99999"}, {1999980, "     "}};
    const DisplayTexts texts = MakeDisplayTexts(State.Readings, 0, 0);
    // The time stamp is fixed once, so only the tick count changes between cases.
    UpdateTimeStamp();
    for (const auto& c : cases) {
        State.Link.TicksSinceData = c.ticks;
        // Characters 74 to 78 of a new-layout line are the five-character seconds column.
        EXPECT_EQ(DataFileLine(texts, 45306.5).mid(74, 5), c.seconds) << c.ticks;
    }
}

TEST_F(DataFileTest, TheDayNumberCountsFromTheEndOf1899)
{
    // Day 0 is 30 December 1899, so 1 January 1900 at 18:00 is two days plus 0.75. The last case
    // matches the 045306.89589 column of the expected lines.
    EXPECT_EQ(DayNumber(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), 0);
    EXPECT_EQ(DayNumber(QDateTime(QDate(1900, 1, 1), QTime(18, 0))), 2.75);
    EXPECT_NEAR(DayNumber(QDateTime(QDate(2024, 1, 15), QTime(21, 30, 5, 250))), 45306.895894, 1e-6);
}

TEST_F(DataFileTest, EachRecordReplacesTheWholeFile)
{
    QFile f(State.Settings.datafile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(500, 'x') + "\r\nsecond line\r\n");
    f.close();
    Handle(GoodFields());
    // The 500 bytes and the second line are all gone: 104 bytes is one new-layout line, 102
    // characters plus CR LF.
    EXPECT_EQ(FileBytes().size(), 104);
    EXPECT_TRUE(FileBytes().endsWith("1 1 1 2 0\r\n"));
}

TEST_F(DataFileTest, ARejectedRecordLeavesThePreviousLine)
{
    Handle(GoodFields());
    const QByteArray good = FileBytes();
    QStringList f = GoodFields();
    f[7] = "20.0";
    f[34] = "2000";  // ADAY fails
    // The clock is moved on so that any line written for the rejected record would differ from the
    // good one.
    clock.set(2024, 1, 15, 21, 31, 0);
    Handle(f);
    EXPECT_EQ(window.errorLine, "Bad ADAY field 2000");
    EXPECT_EQ(FileBytes(), good);
}

TEST_F(DataFileTest, NoPathNoFile)
{
    State.Settings.datafile.clear();
    const auto before = pump.time;
    Handle(GoodFields());
    EXPECT_EQ(window.errorLine, "");
    // With an empty path no open is tried, so no retry waits pass on the pump's clock, yet the
    // record is still flagged as ready.
    EXPECT_EQ(pump.time, before);
    EXPECT_EQ(State.Automation.DataReadyFlags[0], 1);
}

TEST_F(DataFileTest, AFileThatCannotBeOpenedIsTriedFourTimesThenReported)
{
    State.Settings.datafile = TestHome() + "/no such folder/skydata.txt";
    const auto before = pump.time;
    Handle(GoodFields());
    // Four tries with their waits between them add up to 400 ms of the pump's clock.
    EXPECT_EQ(pump.time - before, std::chrono::milliseconds(400));
    EXPECT_EQ(window.errorLine, "For data file " + State.Settings.datafile +
                                    " error070: could not open, No such file or directory");
    EXPECT_EQ(State.Automation.DataReadyFlags[100], 1);  // the record itself was good
    // The tick count is reset for the good record even though its line could not be written.
    EXPECT_EQ(State.Link.TicksSinceData, 0);
}

TEST_F(DataFileTest, AFailedWriteIsReportedNotPassedOverInSilence)
{
    // A file-size limit of nothing: the file opens, locks and empties, but
    // takes no byte.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit oldLimit = {};
    ::getrlimit(RLIMIT_FSIZE, &oldLimit);
    rlimit noBytes = oldLimit;
    // Only the soft limit is lowered, so the original limits can be restored afterwards.
    noBytes.rlim_cur = 0;
    ::setrlimit(RLIMIT_FSIZE, &noBytes);
    Handle(GoodFields());
    ::setrlimit(RLIMIT_FSIZE, &oldLimit);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(window.errorLine, "For data file " + State.Settings.datafile + " error071: could not write, File too large");
    EXPECT_EQ(State.Automation.DataReadyFlags[0], 1);
}

TEST_F(DataFileTest, AFailureThatOnlyTheCloseReportsIsAFailedWrite)
{
    // The first record makes the file exist and proves that a normal write reports nothing.
    Handle(GoodFields());
    ASSERT_TRUE(window.errorLine.isEmpty());
    {
        // A network file system that finds the disk full when the file is closed.
        FailingClose fullAtClose(State.Settings.datafile, ENOSPC);
        // The scope ends FailingClose before the error line is checked, and the check that it
        // failed once shows that the close really was reached.
        Handle(GoodFields());
        EXPECT_EQ(fullAtClose.failures(), 1);
    }
    EXPECT_EQ(window.errorLine,
              "For data file " + State.Settings.datafile + " error071: could not write, No space left on device");
    EXPECT_EQ(State.Automation.DataReadyFlags[0], 1);
}

TEST_F(DataFileTest, APathThatIsNotARegularFileIsAFailedOpenAndNeverWaitedOn)
{
    const struct {
        const char* name;
        bool reader;
        const char* reason;
    } cases[] = {{"a FIFO nobody reads", false, "No such device or address"},
                 {"a FIFO with a reader", true, "not a regular file"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UnreadFifo fifo("skydata.fifo");
        if (c.reader)
            fifo.openReader();
        State.Settings.datafile = fifo.path();
        const auto before = pump.time;
        Handle(GoodFields());
        EXPECT_FALSE(fifo.writerWasStuck());
        EXPECT_EQ(pump.time - before, std::chrono::milliseconds(400)) << "four tries, as for any failed open";
        EXPECT_EQ(window.errorLine, "For data file " + fifo.path() + " error070: could not open, " + c.reason);
        EXPECT_EQ(State.Automation.DataReadyFlags[0], 1);
    }
}

TEST_F(DataFileTest, AnotherWriterHoldingTheFileIsWaitedForThenReported)
{
    Handle(GoodFields());
    const QByteArray good = FileBytes();
    // A second descriptor on the same file takes an exclusive flock, as another program would.
    const int other = ::open(QFile::encodeName(State.Settings.datafile).constData(), O_RDWR);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);

    int opensTried = 0;
    // Each sleep on the pump is one wait after a failed try, so the count equals the number of
    // tries.
    struct CountingPump : FakePump {
        int* count;
        void sleep(int ms) override
        {
            ++*count;
            FakePump::sleep(ms);
        }
    };
    {
        CountingPump counting;
        counting.count = &opensTried;
        clock.set(2024, 1, 15, 21, 31, 0);
        Handle(GoodFields());
    }
    // The fixture's pump is installed again once the counting one is gone, before any later
    // Handle.
    Pump::install(&pump);
    EXPECT_EQ(opensTried, 4);
    EXPECT_EQ(window.errorLine, "For data file " + State.Settings.datafile +
                                    " error070: could not open, the file is locked by another program");
    EXPECT_EQ(FileBytes(), good);  // never emptied under the other writer's lock

    // Once the other writer lets go, the next record is written.
    ::close(other);
    Handle(GoodFields());
    // The new time proves this line comes from the record after the lock was released.
    EXPECT_TRUE(FileBytes().startsWith("2024-01-15 21:31:00.00"));
}

} // namespace

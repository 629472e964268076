// The calibration's phases against a scripted head, record by record: the
// commands and when they go, the waits, refused commands, the result from
// the exchange files, every way a calibration ends, and stops that meet a
// step's send.

#include "CalibrationFixture.h"

#include "CalibrationFiles.h"
#include "RecordsFixture.h"
#include "RegularFile.h"
#include "UnreadFifo.h"

#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <cerrno>
#include <cmath>
#include <limits>
#include <optional>
#include <sys/resource.h>

namespace {

using Sent = std::vector<std::pair<int, QString>>;
using Tones = std::vector<std::pair<int, int>>;

// Drives the calibration record by record through CalibrationFixture against a scripted head, and
// checks the commands with the record that sent each one, the phase and count in State.Cal, the
// window, the beeps, the calibration log and the exchange files caldatain, caldataflag and
// caldataout. A calibration starts with StartCalibration and moves on with each Feed. Around phase
// 10 it hands its points over, in phase 11 it waits for a flag file whose first value is 1, and
// then it sends the result and ends at phase 0. Several tests call SetUp and TearDown inside a
// loop so that each case begins with a fresh monitor. Refusal is the reply the scripted head gives
// to refuse a command.
const QByteArray Refusal("\x02N");

// A result of Quadrafit: its points, then initK, initO, sumsq, K, d, eps,
// offs and the residuals; "z 12345 21 -12" goes to the head.
const QByteArray GoodResult = "501,502,503,504\r\n30,43,56,69\r\n25,26,27,28\r\n0.000123,-1.234,2.5\r\n"
                              "1.2345e-6,0.0213,-0.5,-0.0123\r\n0.1,-2,12345678,0\r\n";

class CalibrationTest : public CalibrationFixture {
protected:
    // A calibration that has handed its points over and waits for the result.
    void RunToResultCheck()
    {
        ASSERT_TRUE(StartCalibration("00500"));
        // Phase 11 is the wait for Quadrafit's flag; by then the points are already in caldatain.
        FeedUntilPhase(11);
    }

    static QStringList Lines(const QString& name) { return ReadLines(name); }
};

TEST_F(CalibrationTest, AWholeCalibrationSendsEachCommandOnItsRecordAndLogsEveryStep)
{
    ASSERT_TRUE(StartCalibration("00500"));
    EXPECT_EQ(window.calibratePhase, "1");
    EXPECT_EQ(State.Identity.SerialText, "00500");
    EXPECT_EQ(beeper.tones, Tones({{2500, 400}}));
    EXPECT_TRUE(ReadLines(State.Log.DebugLogName).last().endsWith(" C open " + CalLogPath()));

    // Eighty-seven records take the calibration past its last set point, "q 0" at record 84, and
    // on to the hand-over.
    Feed(87);
    // The hand-over: the four points, then zeros in the first calibration of a run.
    EXPECT_EQ(ReadFileText("caldatain"), "500,500,500,500\r\n30,30,30,30\r\n25.25,25.25,25.25,25.25\r\n"
                                         "0,0,0\r\n0,0,0,0\r\n0,0,0,0\r\n");
    EXPECT_EQ(ReadFileText("caldataflag"), "0\r\n");
    EXPECT_EQ(State.Cal.CalPhase, 11);
    Feed(2);  // Quadrafit not done yet
    WriteFile("caldataout", GoodResult);
    WriteFile("caldataflag", "1\r\n");
    // The flag is written after record 89, so the result is sent on record 90 and the closing "c"
    // follows on record 93.
    Feed(7);

    // After "q 22", seventeen records separate each later set point. The result "z 12345 21 -12"
    // matches K times 1e10 (12345), d times 1000 (21.3, sent as 21) and offs times 1000 (-12.3,
    // sent as -12).
    EXPECT_EQ(sent, Sent({{2, "w"}, {5, "k"}, {11, "q 22"}, {24, "q 43"}, {41, "q 56"}, {58, "q 69"}, {84, "q 0"},
                          {90, "z 12345 21 -12"}, {93, "c"}}));
    EXPECT_EQ(State.Cal.CalPhase, 0);
    EXPECT_EQ(window.calibratePhase, "0");
    EXPECT_TRUE(window.calls.contains("ClearNewSerialNum"));
    EXPECT_EQ(beeper.tones, Tones({{2500, 400}, {500, 300}, {500, 300}, {500, 300}}));
    EXPECT_EQ(window.debugText, "25.3 30.0 43.0 56.0 69.0");
    EXPECT_FALSE(State.Files.CalLog.isOpen());
    // What Quadrafit wrote replaces the recorded points.
    EXPECT_EQ(State.Cal.CalSkyADU[3], 504);

    // Each Quadrafit value is logged in its own format: initO with two decimals (-1.234 as -1.23),
    // d and eps with three, K in exponent form, offs with two decimals, and the residual 12345678
    // as 1.234568E+07.
    const QString yLine = QStringLiteral(" Y 0.000123") + " -1.23" + " 2.5 " + "  0.021" + " " + " -0.500" + " " +
                          " 1.2345E-06 " + " -0.01" + " " + " 0.1 " + "-2 " + " 1.234568E+07 " + " 0 ";
    EXPECT_EQ(CalLogTexts(),
              QStringList({"", " S Calibration Starting for #00500",
                           "   D E C W R 1 c    SKY   AMB  WIND w r HUM   DEW  CASE HEA  BLKT H  PWR WNDTD WDROP  "
                           "WAVG  WDRY RHT AHT ASKY ACSE APSV ABLK AWND AVNE DKMPH VNE RWOSC",
                           " 1 D record 24", " 2 D record 41", " 3 D record 58", " 4 D record 84",
                           " y initK         initO sumsq          d     eps K               offs  dif's in ADU's",
                           yLine, " E Calibration completed"}));
    EXPECT_EQ(ReadLines(State.Log.DebugLogName).filter(" e start calibration computation").size(), 1);
    EXPECT_EQ(ReadLines(State.Log.DebugLogName).filter(" f end calibration computation").size(), 1);
    EXPECT_TRUE(ReadLines(State.Log.DebugLogName).last().endsWith(" C Calibration done"));
}

TEST_F(CalibrationTest, SetPointsRiseInThreeStepsTo69AndAreSentRoundedHalvesToEven)
{
    struct Case {
        double ambient;
        double caseTemp;
        QStringList heater;
    };
    // With ambient 20.5 the first set point is 22.5 and goes as 22; with 21.5 it is 23.5 and goes
    // as 24. After that the set points rise by a third of the gap from the case temperature to 69:
    // from 26.5 the values 40.67 and 54.83 go as 41 and 55.
    for (const Case& c : {Case{20.5, 30, {"q 22", "q 43", "q 56", "q 69", "q 0"}},
                          Case{21.5, 26.5, {"q 24", "q 41", "q 55", "q 69", "q 0"}}}) {
        SCOPED_TRACE(c.ambient);
        // SetUp runs again so that each case starts from a fresh monitor and an empty calibration
        // folder; TearDown at the end of the loop releases the link.
        SetUp();
        ASSERT_TRUE(StartCalibration("00500"));
        CalReading r;
        r.ambient = c.ambient;
        r.caseTemp = c.caseTemp;
        FeedUntilPhase(10, r);
        EXPECT_EQ(Commands().filter(QRegularExpression("^q ")), c.heater);
        EXPECT_NEAR(State.Cal.CalSet[1], c.caseTemp + (69 - c.caseTemp) / 3, 1e-9);
        TearDown();
    }
}

TEST_F(CalibrationTest, CommandValuesRoundHalvesToEvenAndMustFit16Bits)
{
    // Halves round to the even neighbour. Nothing is sent when the rounded value leaves the int16
    // range or the input is not finite: 32767.5 rounds up to 32768, one too many, while -32768.5
    // rounds to -32768, which still fits.
    const struct {
        double value;
        std::optional<int16_t> sent;
    } cases[] = {{22.5, 22},         {23.5, 24},        {-0.5, 0},         {-1.5, -2},
                 {32767.4, 32767},   {32767.5, {}},     {-32768.5, -32768}, {-32769, {}},
                 {1e10, {}},         {std::numeric_limits<double>::quiet_NaN(), {}}};
    for (const auto& c : cases)
        EXPECT_EQ(CommandValue(c.value), c.sent) << c.value;
}

TEST_F(CalibrationTest, AWetSkyAndAHeaterOffTheSetPointHoldThePhaseWithoutCounting)
{
    ASSERT_TRUE(StartCalibration("00500"));
    // Each hold lasts longer than the phase's whole count-down, so a phase
    // that did not hold would act and send its set point.
    const struct {
        int32_t phase;
        CalReading hold;
    } cases[] = {{6, {.relSky = -998}}, {6, {.relSky = 998.5}}, {7, {.heater = 0}}, {7, {.heater = 2}},
                 {8, {.heater = 0}},    {8, {.heater = 2}},     {9, {.heater = 0}}, {9, {.heater = 2}}};
    // Heater 0 and 2 differ from the 1 that the fixture feeds by default, and a relSky of -998 or
    // 998.5 holds phase 6. The cases go through the phases in rising order, so each FeedUntilPhase
    // only has to move forward.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.phase);
        FeedUntilPhase(c.phase);
        const int16_t count = State.Cal.CalCount;
        const qsizetype commands = Commands().size();
        const qsizetype logLines = CalLogTexts().size();
        Feed(40, c.hold);
        EXPECT_EQ(State.Cal.CalPhase, c.phase);
        EXPECT_EQ(State.Cal.CalCount, count);
        EXPECT_EQ(Commands().size(), commands);
        EXPECT_EQ(CalLogTexts().size(), logLines) << "no point recorded";
        // The usual readings count again.
        Feed(1);
        // One default reading after the hold counts down by exactly one, so the hold had frozen
        // the count and had not reset it.
        EXPECT_EQ(State.Cal.CalCount, count - 1);
    }
}

TEST_F(CalibrationTest, ARefusedCommandActsAgainOnTheThirdRecordAfter)
{
    ASSERT_TRUE(StartCalibration("00500"));
    head->replies["w"] = Refusal;
    Feed(2);
    EXPECT_EQ(State.Cal.CalPhase, 2);
    // The refusal leaves phase 2 with a count of 2, so "w" goes again three records later, at
    // record 5, and "k" follows three records after that.
    EXPECT_EQ(State.Cal.CalCount, 2);
    head->replies.erase("w");
    Feed(6);
    EXPECT_EQ(sent, Sent({{2, "w"}, {5, "w"}, {8, "k"}}));
}

TEST_F(CalibrationTest, AMissingBlockTemperatureTakesTheAmbientAndShowsTheNotice)
{
    for (const double block : {-99.0, -99.5}) {
        SCOPED_TRACE(block);
        SetUp();
        ASSERT_TRUE(StartCalibration("00500"));
        CalReading r;
        r.block = block;
        FeedUntilPhase(7, r);
        // A block temperature of exactly -99 is kept as a reading; only a value below -99 is
        // replaced by the ambient 20.5 and raises the notice.
        if (block >= -99) {
            EXPECT_EQ(State.Cal.CalBlockT[0], -99);
            EXPECT_TRUE(window.notices.isEmpty());
        } else {
            EXPECT_EQ(State.Cal.CalBlockT[0], 20.5);
            EXPECT_EQ(window.notices, QStringList({"0 No block temperature, ambient used instead"}));
        }
        TearDown();
    }
}

TEST_F(CalibrationTest, QuadrafitsTimeoutEndsTheCalibrationAndTheMonitorRunsOn)
{
    RunToResultCheck();
    // The wait in phase 11 counts down from 20, so 19 records leave a count of 1 and the twentieth
    // ends the calibration.
    Feed(19);
    EXPECT_EQ(State.Cal.CalPhase, 11);
    EXPECT_EQ(State.Cal.CalCount, 1);
    EXPECT_EQ(window.errorLine, "");
    Feed(1);
    EXPECT_EQ(window.errorLine, "Quadrafit timeout");
    EXPECT_EQ(State.Cal.CalPhase, 0);
    EXPECT_EQ(CalLogTexts().last(), " X Calibration aborted");
    EXPECT_FALSE(State.Files.CalLog.isOpen());
    EXPECT_EQ(endProgram.calls(), 0);
    Feed(30);
    // After the abort the heater was switched off with "q 0", and thirty more records send nothing
    // after it.
    EXPECT_EQ(Commands().last(), "q 0");
}

TEST_F(CalibrationTest, OnlyAFlagFileWhoseFirstValueIs1HandsTheResultOver)
{
    const struct {
        const char* flag;  // nullptr: no file
        bool ready;
    } cases[] = {{nullptr, false}, {"", false},     {"\r\n", false},   {"x\r\n", false},
                 {"0,1\r\n", false}, {"1\r\n", true}, {"1,0\r\n", true}, {"1", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flag ? c.flag : "missing");
        // Each case puts the calibration straight into the wait with a count of 20. A ready flag
        // moves it to phase 12 with a count of 2 and sends one command; any other flag only lowers
        // the count to 19. The flag "0,1" fails on its first value, and "1" with no line end still
        // counts as ready.
        State.Cal.CalPhase = 11;
        State.Cal.CalCount = 20;
        WriteFile("caldataout", GoodResult);
        QFile::remove("caldataflag");
        if (c.flag)
            WriteFile("caldataflag", c.flag);
        const qsizetype commands = Commands().size();
        Feed(1);
        EXPECT_EQ(State.Cal.CalPhase, c.ready ? 12 : 11);
        EXPECT_EQ(State.Cal.CalCount, c.ready ? 2 : 19);
        EXPECT_EQ(Commands().size(), commands + (c.ready ? 1 : 0));
    }
}

// K scaled by 1e10 and offs scaled by 1000 must fit int16: 4e-6 gives 40000 and -40 gives -40000,
// so either one ends the calibration before the "z" command is sent.
TEST_F(CalibrationTest, ABadResultEndsTheCalibrationWithoutSendingIt)
{
    const struct {
        const char* name;
        QByteArray out;
    } cases[] = {
        {"22 numbers", "1,2,3,4\r\n5,6,7,8\r\n9,10,11,12\r\n1,2,3\r\n1e-6,2,3,4\r\n1,2,3\r\n"},
        {"not a number", QByteArray(GoodResult).replace("0.1,", "0.1x,")},
        {"a blank item", QByteArray(GoodResult).replace("0.1,", " ,")},
        {"nan", QByteArray(GoodResult).replace("0.1,", "nan,")},
        {"infinity", QByteArray(GoodResult).replace("0.1,", "inf,")},
        {"K beyond 16 bits", QByteArray(GoodResult).replace("1.2345e-6", "4e-6")},
        {"offs beyond 16 bits", QByteArray(GoodResult).replace("-0.0123", "-40")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        RunToResultCheck();
        WriteFile("caldataout", c.out);
        WriteFile("caldataflag", "1\r\n");
        window.errorLine.clear();
        Feed(1);
        EXPECT_EQ(window.errorLine, "Bad Quadrafit result");
        EXPECT_EQ(State.Cal.CalPhase, 0);
        // An abort switches the heater off, so the last command is "q 0", and the program itself
        // keeps running.
        EXPECT_EQ(Commands().last(), "q 0");
        EXPECT_EQ(CalLogTexts().last(), " X Calibration aborted");
        EXPECT_EQ(endProgram.calls(), 0);
        TearDown();
    }
}

TEST_F(CalibrationTest, ACalibrationFileThatIsNotARegularOneEndsTheCalibrationWithItsMessage)
{
    enum class Stage { Start, HandOver, ResultCheck };
    const struct {
        const char* path;  // below the test's home
        Stage stage;
        bool written;
    } files[] = {
        {"Orvane2/Serial/cal00500.txt", Stage::Start, true}, {"work/caldatain", Stage::HandOver, true},
        {"work/caldataflag", Stage::HandOver, true},         {"work/caldataflag", Stage::ResultCheck, false},
        {"work/caldataout", Stage::ResultCheck, false},
    };
    for (const auto& f : files) {
        for (const bool device : {false, true}) {
            SCOPED_TRACE(std::string(f.path) + (device ? " as a device" : " as a FIFO"));
            SetUp();
            dialogs.shown.clear();
            const QString path = TestHome() + '/' + f.path;
            std::optional<UnreadFifo> fifo;
            const auto putInPlace = [&] {
                if (!device) {
                    fifo.emplace(f.path);
                    return;
                }
                QFile::remove(path);
                // For the device case the file is replaced by a link to /dev/null, which opens but
                // is not a regular file.
                EXPECT_TRUE(QFile::link("/dev/null", path));
            };
            // A FIFO that nobody reads refuses a writer at once; anything
            // else is turned away once it is open.
            const QString reason = !device && f.written ? SystemErrorText(ENXIO) : "not a regular file";
            const QString message = "For file " + QFileInfo(path).fileName() + " error: " + reason;

            // At the start the calibration log cannot be made, so StartCalibration fails with a
            // dialog and sets no error line. The later stages fail inside a running calibration
            // and report the problem on the error line.
            if (f.stage == Stage::Start) {
                putInPlace();
                EXPECT_FALSE(StartCalibration("00500"));
                EXPECT_EQ(dialogs.shown, QStringList{message});
            } else if (f.stage == Stage::HandOver) {
                putInPlace();
                ASSERT_TRUE(StartCalibration("00500"));
                FeedUntilPhase(10);
                // Three records after phase 10 begins, the hand-over writes caldatain and
                // caldataflag and meets the planted file.
                Feed(3);
            } else {
                RunToResultCheck();
                WriteFile("caldataflag", "1\r\n");
                putInPlace();
                Feed(1);
            }
            if (f.stage != Stage::Start) {
                EXPECT_EQ(window.errorLine, message);
                EXPECT_EQ(CalLogTexts().last(), " X Calibration aborted");
            }
            EXPECT_EQ(State.Cal.CalPhase, 0);
            EXPECT_EQ(endProgram.calls(), 0);
            if (fifo) {
                EXPECT_FALSE(fifo->writerWasStuck()) << "an open waited for the FIFO's other end";
            }
            TearDown();
        }
    }
}

// The process's peak memory so far.
long PeakMemoryKb()
{
    // ru_maxrss is a high-water mark in kilobytes, so it only grows, and a rise measured around
    // one call shows that call's peak above any earlier one.
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST_F(CalibrationTest, ExchangeFilesAreReadOnlyAsFarAsTheirFirstFewThousandBytes)
{
    RunToResultCheck();
    // Their lines, then 64 MiB of holes, which a read of the whole file
    // would hold in memory.
    const std::pair<const char*, QByteArray> files[] = {{"caldataflag", "1\r\n"}, {"caldataout", GoodResult}};
    for (const auto& [name, lines] : files) {
        WriteFile(name, lines);
        EXPECT_TRUE(QFile(name).resize(qint64(64) << 20));
    }
    const long before = PeakMemoryKb();
    Feed(1);
    EXPECT_EQ(Commands().last(), "z 12345 21 -12");
    // The peak may rise by less than 16 MiB, a quarter of one file's size, so neither file was
    // read whole.
    EXPECT_LT(PeakMemoryKb() - before, 16 * 1024);

    // A value cut by the limit is not taken: the last residual, "0.5", is
    // cut after "0.".
    SetUp();
    RunToResultCheck();
    const QByteArray out = QByteArray(GoodResult).replace(",0\r\n", ",0.5\r\n");
    // The leading newlines place the last three bytes of out, "5\r\n", just past byte 4096, so a
    // read limited to 4096 bytes ends the last residual at "0.".
    WriteFile("caldataout", QByteArray(4096 - out.size() + 3, '\n') + out + QByteArray(100, '\n'));
    WriteFile("caldataflag", "1\r\n");
    Feed(1);
    EXPECT_EQ(window.errorLine, "Bad Quadrafit result");
}

TEST_F(CalibrationTest, ARefusedResultIsLoggedAndSentAgainOnTheNextRecord)
{
    RunToResultCheck();
    WriteFile("caldataout", GoodResult);
    WriteFile("caldataflag", "1\r\n");
    head->replies["z 12345 21 -12"] = Refusal;
    Feed(1);
    // The refused result keeps phase 11, and it is sent again on the very next record instead of
    // after a count-down.
    EXPECT_EQ(State.Cal.CalPhase, 11);
    head->replies.clear();
    Feed(1);
    EXPECT_EQ(State.Cal.CalPhase, 12);
    EXPECT_EQ(Commands().filter("z ").size(), 2);
    // Each send logs a header line and a values line, so two sends give four lines.
    EXPECT_EQ(CalLogTexts().filter(QRegularExpression("^ [yY] ")).size(), 4);
}

TEST_F(CalibrationTest, TheExchangeFilesKeepThePointWhateverTheLocale)
{
    LocaleGuard comma(QLocale::German);
    ASSERT_TRUE(StartCalibration("00500"));
    // A second calibration of the run: the previous result goes to Quadrafit too.
    CalValues previous{};
    for (size_t i = 0; i < previous.size(); ++i)
        previous[i] = (static_cast<double>(i) - 11.5) / 4;
    previous[15] = 1.2345e-6;
    CalValuesToState(previous);
    // Phase 10 with a count of 0 makes the next record hand the points over at once.
    State.Cal.CalPhase = 10;
    State.Cal.CalCount = 0;
    Feed(1);
    EXPECT_EQ(ReadFileText("caldatain"), "-2.875,-2.625,-2.375,-2.125\r\n-1.875,-1.625,-1.375,-1.125\r\n"
                                         "-0.875,-0.625,-0.375,-0.125\r\n0.125,0.375,0.625\r\n"
                                         "1.2345e-06,1.125,1.375,1.625\r\n1.875,2.125,2.375,2.625\r\n");

    // d is written with an upper-case exponent, and it must still read as 0.0213 and be sent as
    // 21.
    WriteFile("caldataout", QByteArray(GoodResult).replace("0.0213", "2.13E-2"));
    WriteFile("caldataflag", "1\r\n");
    Feed(1);
    EXPECT_EQ(Commands().last(), "z 12345 21 -12");
    // Under the German locale, which uses a decimal comma, initO is still read from "-1.234" with
    // a point.
    EXPECT_EQ(State.Cal.CalInitO, -1.234);
}

TEST_F(CalibrationTest, OnlyFiveDigitsFrom00500To65535StartACalibration)
{
    const struct {
        QString text;
        bool starts;
    } cases[] = {{"00500", true},   {"65535", true},   {"00499", false}, {"65536", false}, {"1234", false},
                 {"123456", false}, {"abcde", false},  {" 0500", false}, {"5E+02", false}, {"０0500", false}};
    // Only exactly five ASCII digits with a value from 500 to 65535 pass. A leading space,
    // exponent form and a full-width digit all fail, even though a general number parser could
    // accept some of them.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        SetUp();
        window.errorLine.clear();
        EXPECT_EQ(StartCalibration(c.text), c.starts);
        EXPECT_EQ(State.Cal.CalPhase, c.starts ? 1 : 0);
        EXPECT_EQ(window.errorLine, c.starts ? "" : "Bad serial number field ~" + c.text + "~");
        // The calibration log is created only for a serial number that starts a calibration.
        EXPECT_EQ(QFile::exists(CalLogPath(c.text)), c.starts);
        TearDown();
    }
}

TEST_F(CalibrationTest, AStartWhileOneRunsOrWithoutItsLogFolderStartsNothing)
{
    ASSERT_TRUE(StartCalibration("00500"));
    Feed(3);
    // A second start while one runs is refused without a dialog and leaves the running
    // calibration's phase and serial number as they were.
    EXPECT_FALSE(StartCalibration("00501"));
    EXPECT_EQ(State.Cal.CalPhase, 3);
    EXPECT_EQ(State.Identity.SerialText, "00500");
    EXPECT_TRUE(dialogs.shown.isEmpty());

    SetUp();
    // Without the log folder the log cannot be created, so the start fails with a dialog giving
    // the system's error text.
    QDir(CalFolder()).removeRecursively();
    EXPECT_FALSE(StartCalibration("00501"));
    EXPECT_EQ(dialogs.shown, QStringList({"For file cal00501.txt error: No such file or directory"}));
    EXPECT_EQ(dialogs.titles, QStringList({"SkyreneII"}));
    EXPECT_EQ(State.Cal.CalPhase, 0);
    EXPECT_EQ(State.Identity.SerialText, "");
    EXPECT_EQ(endProgram.calls(), 0);
}

TEST_F(CalibrationTest, StopSwitchesTheHeaterOffAndEndsTheCalibrationOnlyWhenAcknowledged)
{
    ASSERT_TRUE(StartCalibration("00500"));
    FeedUntilPhase(4);

    head->replies["q 0"] = Refusal;
    StopCalibration();
    EXPECT_EQ(State.Cal.CalPhase, 4);
    EXPECT_TRUE(State.Files.CalLog.isOpen());
    // A refused "q 0" leaves the calibration running: the phase stays at 4, the log stays open and
    // no stop tone sounds.
    EXPECT_EQ(beeper.tones.size(), 1u);

    head->replies.clear();
    StopCalibration();
    // Phase 4 comes before the first set point, so the only commands are "w", "k" and the two
    // tries of "q 0".
    EXPECT_EQ(Commands(), QStringList({"w", "k", "q 0", "q 0"}));
    EXPECT_EQ(beeper.tones, Tones({{2500, 400}, {2500, 400}}));
    EXPECT_EQ(CalLogTexts().last(), " X Calibration aborted");
    EXPECT_FALSE(State.Files.CalLog.isOpen());
    // After the stop, the next record refreshes the boxes to phase 0 and count 0.
    Feed(1);
    EXPECT_EQ(window.calibratePhase, "0");
    EXPECT_EQ(window.calibrateCount, "0");

    // With the link closed nothing happens at all.
    ASSERT_TRUE(StartCalibration("00500"));
    State.Link.ProtocolOpen = false;
    StopCalibration();
    EXPECT_EQ(State.Cal.CalPhase, 1);
    EXPECT_TRUE(State.Files.CalLog.isOpen());
    // The three tones are the first start, the acknowledged stop and the second start; with the
    // link closed, the stop adds no tone.
    EXPECT_EQ(beeper.tones.size(), 3u);
}

TEST_F(CalibrationTest, AStopDuringAStepsSendEndsItAndANewStartRunsUndisturbed)
{
    ASSERT_TRUE(StartCalibration("00500"));
    FeedUntilPhase(7);
    Feed(16);
    ASSERT_EQ(State.Cal.CalCount, 0);
    // The next record sends "q 56"; while it waits, the user stops and starts anew.
    bool clicked = false;
    pump.onPump = [&] {
        if (clicked)
            return;
        clicked = true;
        StopCalibration();
        EXPECT_TRUE(StartCalibration("00501"));
    };
    Feed(1);
    pump.onPump = nullptr;
    EXPECT_EQ(Commands().mid(Commands().size() - 2), QStringList({"q 56", "q 0"}));
    EXPECT_EQ(State.Cal.CalPhase, 1);
    EXPECT_EQ(State.Cal.CalCount, 0);
    EXPECT_EQ(CalLogTexts().last(), " X Calibration aborted");
    // "q 56" went out first, then the stop's "q 0", and the interrupted step logged no point for
    // record 41.
    EXPECT_FALSE(CalLogTexts().contains(" 2 D record 41"));

    sent.clear();
    // The numbering restarts so that the new run's commands pair with records 2, 5 and 11, as in a
    // first run.
    recordNumber = 0;
    Feed(11);
    EXPECT_EQ(sent, Sent({{2, "w"}, {5, "k"}, {11, "q 22"}}));
    // mid(1) skips the log's first line, which is empty.
    EXPECT_EQ(CalLogTexts("00501").mid(1), QStringList({" S Calibration Starting for #00501"}));
}

TEST_F(CalibrationTest, RecordsDuringTheStopsSendDoNotStepThePhases)
{
    ASSERT_TRUE(StartCalibration("00500"));
    FeedUntilPhase(8);
    // Sixteen records in phase 8 bring the count to 0, so the next record would send the last set
    // point, "q 69".
    Feed(16);
    ASSERT_EQ(State.Cal.CalCount, 0);
    // The stop waits for its answer while the next record comes in; that
    // record would otherwise send the last set point after the heater is off.
    bool fed = false;
    pump.onPump = [&] {
        if (!fed) {
            fed = true;
            Feed(1);
        }
    };
    StopCalibration();
    pump.onPump = nullptr;
    EXPECT_TRUE(fed);
    EXPECT_EQ(Commands().last(), "q 0");
    EXPECT_FALSE(Commands().contains("q 69"));
    EXPECT_EQ(State.Cal.CalPhase, 0);
    // Once stopped, thirty more records send no command after the final "q 0".
    Feed(30);
    EXPECT_EQ(Commands().last(), "q 0");
}

TEST_F(CalibrationTest, RecordsWithoutACalibrationRefreshThePhaseBoxesAndReplayedOnesDoNothing)
{
    State.Cal.CalCount = 7;
    Feed(1);
    EXPECT_EQ(window.calibratePhase, "0");
    // With no calibration running, a record still shows the phase of 0 and the count of 7 stored
    // in the state.
    EXPECT_EQ(window.calibrateCount, "7");
    EXPECT_EQ(window.debugText, "");
    EXPECT_TRUE(Commands().isEmpty());

    window.calibratePhase.clear();
    State.Link.Simulating = true;
    const qsizetype writes = dev->writes.size();
    Feed(50);
    EXPECT_EQ(window.calibratePhase, "");
    // While records are replayed, neither the boxes are refreshed nor anything is written to the
    // device.
    EXPECT_EQ(dev->writes.size(), writes) << "no extra poll step while replaying";
}

TEST_F(CalibrationTest, TheTicksAbandonEndsARunningCalibration)
{
    RunToResultCheck();
    WriteFile("caldataout", GoodResult);
    WriteFile("caldataflag", "1\r\n");
    // Four records after the flag reach phase 13 with the calibration log still active.
    Feed(4);
    ASSERT_EQ(State.Cal.CalPhase, 13);
    ASSERT_TRUE(State.Cal.CalLogActive);
    AbandonCalibration();
    EXPECT_EQ(State.Cal.CalPhase, 0);
    EXPECT_FALSE(State.Cal.CalLogActive);
    EXPECT_EQ(CalLogTexts().last(), " X Calibration aborted");
    EXPECT_FALSE(State.Files.CalLog.isOpen());
}

} // namespace

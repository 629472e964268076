/*
 * Exercises the parsing of messages from the sensor head: SplitFields cuts a message into fields
 * after its leading letter, and ProcessMsg writes each message to the debug, long-term and
 * calibration logs with its headings, stores calibration statuses and checks the identity ("T")
 * message field by field. The tests drive ProcessMsg through the shared State, the recorded window
 * calls and the fixture's clock, then read the logs back as text. Many tests depend on earlier
 * messages in the same test, since the heading counter, the LogNextT flag and the stored identity
 * carry over from one call to the next.
 */
#include "IncomingMsgs.h"
#include "RecordsFixture.h"

namespace {

using IncomingMsgsTest = RecordsFixture;

// ---- SplitFields

struct SplitCase {
    // The message as sent, letter included.
    const char* msg;
    // What SplitFields must return: the index of the last field it filled, so three fields give 2
    // and an empty message gives 0.
    int last;
    // The expected leading fields; fields past these are not checked.
    QStringList fields;
};

TEST(SplitFields, CutsAtBlanksAfterTheLetter)
{
    // Each case is run with a fresh MsgFields, so no field carries over from the case before.
    const SplitCase cases[] = {
        {"D 1 2.5 x", 2, {"1", "2.5", "x"}},
        {"D 1   2    3   ", 2, {"1", "2", "3"}},  // runs of blanks are one separator, trailing ones make no field
        {"T  500 44", 2, {"", "500", "44"}},      // a blank after the letter's blank: an empty first field
        {"D 1\t2 3", 1, {"1\t2", "3"}},           // only the blank separates
        {"D ", 0, {""}},
        {"D", 0, {""}},  // a payload of one character must not fail
        {"", 0, {""}},
    };
    for (const SplitCase& c : cases) {
        MsgFields fields;
        EXPECT_EQ(SplitFields(QString::fromLatin1(c.msg), fields), c.last) << c.msg;
        // Only the listed fields are compared, so a case with one expected field says nothing
        // about fields 1 onward.
        for (int i = 0; i < c.fields.size(); ++i)
            EXPECT_EQ(fields[size_t(i)], c.fields[i]) << c.msg << " field " << i;
    }
}

// Sixty numbers are sent: fields 0 to 49 take "0" to "49", the return is 49, and the preset field
// 50 must survive, proving the split stops at fifty fields instead of writing on.
TEST(SplitFields, StopsAtFiftyFieldsAndLeavesTheRestAlone)
{
    QStringList many;
    for (int i = 0; i < 60; ++i)
        many << QString::number(i);
    MsgFields fields;
    // Preset so that any write past field 49 would show.
    fields[50] = "kept";
    EXPECT_EQ(SplitFields("D " + many.join(' '), fields), 49);
    EXPECT_EQ(fields[49], "49");
    EXPECT_EQ(fields[50], "kept");
}

// Inside the German guard "12.5" becomes "12,5"; once the guard's scope ends, the same call leaves
// the point as it is.
TEST(SplitFields, TurnsTheHeadsPointIntoTheLocaleSeparator)
{
    MsgFields fields;
    {
        LocaleGuard german(QLocale::German);
        SplitFields("D 12.5 -0.25", fields);
        EXPECT_EQ(fields[0], "12,5");
        EXPECT_EQ(fields[1], "-0,25");
    }
    // Reuses the same fields after the guard has ended, so the point must come from the current
    // locale and not from anything left behind.
    SplitFields("D 12.5", fields);
    EXPECT_EQ(fields[0], "12.5");
}

// ---- log lines

TEST_F(IncomingMsgsTest, EveryMessageLineHasTheTildeInColumn27AndTheLetterIn28)
{
    // Temperature unit 1 and wind unit 2 turn the data line's labels into "F m", where the default
    // settings give "C K".
    State.Settings.tempunit = 1;
    State.Settings.windunit = 2;
    SetUnitLabels();
    // Phase 3 and count 12 appear in the data line's suffix as "  3 12".
    State.Cal.CalPhase = 3;
    State.Cal.CalCount = 12;
    // One message for each letter plus the unknown "x"; each must produce exactly one "M " line,
    // nine in all.
    for (const char* msg : {"D 0 1 1", "T 1234 44", "I 1234 44 0 0 0 0", "C 5 1.0 2.0 3.0", "K 3 1 2", "W 1 2 3",
                            "R something", "Q", "x"})
        ProcessMsg(QString::fromLatin1(msg));
    QStringList messageLines;
    for (const QString& line : DebugLines()) {
        // The first 23 characters hold the time stamp; the line's kind follows at columns 23 and
        // 24.
        if (line.mid(23, 2) == "M ")
            messageLines << line;
    }
    ASSERT_EQ(messageLines.size(), 9);
    for (const QString& line : messageLines) {
        EXPECT_EQ(line[26], '~') << line.toStdString();
        // A second tilde after column 27 closes the message text, whatever suffix follows it.
        EXPECT_NE(line.indexOf('~', 27), -1) << line.toStdString();
    }
    EXPECT_EQ(messageLines[0].mid(27), "D 0 1 1~  3 12 F m ");
    EXPECT_EQ(messageLines[1].mid(27), "T 1234 44~ 3.007");
    EXPECT_EQ(messageLines[4].mid(27), "K 3 1 2~");
    // An unknown letter is still logged, but with nothing after the closing tilde.
    EXPECT_EQ(messageLines[8].mid(27), "x~");
}

TEST_F(IncomingMsgsTest, HeadingsStandAboveTheirMessages)
{
    ProcessMsg("I 1234 44 0 0 0 0");
    ProcessMsg("T 1234");
    ProcessMsg("C 5");
    ProcessMsg("K 5");
    ProcessMsg("W 5");
    ProcessMsg("Q 5");
    const QStringList expected = {
        "  ",  // the spacer: the time stamp and three blanks
        "h   I  Sensor Head Reset Occurred",
        "h   I  Ser# Firmw MCUC Cra Lcyc Serrs",
        "M  ~I 1234 44 0 0 0 0~",
        "h   T  Ser# Firmw Serrs  Cldy VCldy Windy VWindy  Rain   Wet  DC   Day  Vday  Ty SNBot SNTop EV WCC  SkyrV",
        "M  ~T 1234~ 3.007",
        "E ~T - Bad Firmw field ~ ",
        "h   C V          K     d  offs",
        "M  ~C 5~",
        "h   K V Factr Rawav Case Ambt Nomos Oscdry Minwav Dif",
        "M  ~K 5~",
        "h   W Case Ambt Wavgw Wavgc Nomos Rawwt Wetav",
        "M  ~W 5~",
        "M  ~Q 5~",
    };
    // The whole debug log is compared in order, so an extra or missing heading fails here.
    EXPECT_EQ(DebugTexts(), expected);
}

// The data heading is written before the first data record and again before the record that comes
// ten messages after it. The Q sent before any record is not counted.
TEST_F(IncomingMsgsTest, DataHeadingComesBeforeTheFirstRecordAndAgainTenMessagesLater)
{
    const QString heading = "h " + DataHeading();
    EXPECT_EQ(DataHeading(), "  D E C W R 1 c    SKY   AMB  WIND w r HUM   DEW  CASE HEA  BLKT H  PWR WNDTD WDROP  WAVG"
                             "  WDRY RHT AHT ASKY ACSE APSV ABLK AWND AVNE DKMPH VNE RWOSC D ADAY  PH CN T S");
    // The heading is 167 characters wide.
    EXPECT_EQ(DataHeading().size(), 167);
    ProcessMsg("Q");  // the counter rests at 0 until a data record
    ProcessMsg("D 1");
    // Nine messages alternating Q and D 2 follow D 1, so D 3 is the tenth message after it and
    // gets the second heading, while D 4 gets none.
    for (int i = 0; i < 9; ++i)
        ProcessMsg(i % 2 ? "D 2" : "Q");
    ProcessMsg("D 3");
    ProcessMsg("D 4");
    const QStringList texts = DebugTexts();
    const auto indexOf = [&](const QString& t) { return texts.indexOf(t); };
    ASSERT_EQ(texts.count(heading), 2);
    EXPECT_EQ(indexOf(heading), indexOf(QStringLiteral("M  ~D 1~  0  0 C K ")) - 1);
    EXPECT_EQ(texts[indexOf(heading) - 1], "  ");
    EXPECT_EQ(texts.lastIndexOf(heading), indexOf(QStringLiteral("M  ~D 3~  0  0 C K ")) - 1);
    EXPECT_EQ(State.Log.DHeadingCount, 2);

    // After the counter is reset, the very next record gets a heading at once, making three in
    // all.
    ResetHeadingCount();
    ProcessMsg("D 5");
    EXPECT_EQ(DebugTexts().count(heading), 3);
}

TEST_F(IncomingMsgsTest, IdentityAndStatusMessagesGoToTheLongTermLogUntilTheNextC)
{
    const QString identity = "T 1234 44 0 -13.5 -2.2 10 30 5 200 0 8 512 0 0 0 0 0";
    ProcessMsg(identity);
    ProcessMsg("W 1 2");
    ProcessMsg("K 7 1");
    EXPECT_TRUE(State.Link.LogNextT);
    ProcessMsg("C 4 1");
    EXPECT_FALSE(State.Link.LogNextT);
    ProcessMsg(identity);
    ProcessMsg("K 8 1");
    ProcessMsg("R 1");
    ProcessMsg("I 1234 44 0 0 0 0");
    EXPECT_TRUE(State.Link.LogNextT);
    ProcessMsg("W 3");
    QStringList texts;
    // Drops the time stamp so the lines can be compared as text.
    for (const QString& line : LongTermLines())
        texts << line.mid(23);
    EXPECT_EQ(texts, (QStringList{"h " + IdentityHeading(), "M  ~" + identity + "~ 3.007",
                                  "h   W Case Ambt Wavgw Wavgc Nomos Rawwt Wetav", "M  ~W 1 2~",
                                  "h   K V Factr Rawav Case Ambt Nomos Oscdry Minwav Dif", "M  ~K 7 1~",
                                  "h   C V          K     d  offs", "M  ~C 4 1~", "h   I  Sensor Head Reset Occurred",
                                  "h   I  Ser# Firmw MCUC Cra Lcyc Serrs", "M  ~I 1234 44 0 0 0 0~",
                                  "h   W Case Ambt Wavgw Wavgc Nomos Rawwt Wetav", "M  ~W 3~"}));
}

TEST_F(IncomingMsgsTest, WhileACalibrationRunsItsLogKeepsTheIdentityAndCalibrationStatuses)
{
    QFile& log = State.Files.CalLog;
    log.setFileName(TestHome() + "/cal1234.txt");
    QFile::remove(log.fileName());
    ASSERT_TRUE(log.open(QIODevice::Append));
    const QString identity = "T 1234 44 0 -13.5 -2.2 10 30 5 200 0 8 512 0 0 0 0 0";
    ProcessMsg(identity);  // not yet active: nothing
    State.Cal.CalLogActive = true;
    for (const QString& msg : {identity, QStringLiteral("C 4 1.5"), QStringLiteral("K 7 1"), QStringLiteral("W 3"),
                               QStringLiteral("I 1234 44 0 0 0 0"), QStringLiteral("Q")})
        ProcessMsg(msg);
    State.Cal.CalLogActive = false;
    ProcessMsg("C 5");
    log.close();

    // The clock does not move during the test, so every line carries this same stamp.
    const QString t = State.Log.TimeStamp;
    EXPECT_EQ(ReadFileText(log.fileName()),
              t + " H  Ser# Firmw Serrs  Cldy VCldy Windy VWindy  Rain   Wet  DC   Day  Vday  Ty SNBot SNTop EV WCC  "
                  "SkyrV\r\n" +
                  t + " " + identity + "  3.007\r\n" + t + " H V          K     d  offs\r\n" + t + " C 4 1.5\r\n" + t +
                  " H V Factr Rawav Case Ambt Nomos Oscdry Minwav Dif\r\n" + t + " K 7 1\r\n");

    // Without an open log an active calibration writes nothing and nothing fails.
    State.Cal.CalLogActive = true;
    // With the log closed, an active calibration still stores the K status.
    ProcessMsg("K 8");
    EXPECT_EQ(State.Identity.WetCalStatus, "8");
}

// 21:29:58 and 21:30:01 fall in different half hours, so both D 1 and D 2 are logged. D 3 at
// 21:30:40 is in the same half hour as D 2 and is skipped.
TEST_F(IncomingMsgsTest, DataRecordsAreGatedToTheLongTermLogEveryHalfHour)
{
    clock.set(2024, 1, 15, 21, 29, 58);
    ProcessMsg("D 1");
    clock.set(2024, 1, 15, 21, 30, 1);
    ProcessMsg("D 2");
    clock.set(2024, 1, 15, 21, 30, 40);
    ProcessMsg("D 3");
    const QStringList lines = LongTermLines();
    ASSERT_EQ(lines.size(), 3);  // the long-term heading, then one line each half hour
    EXPECT_EQ(lines[0], LongTermHeading());
    EXPECT_EQ(lines[1].mid(23), "M  ~D 1~  0  0 C K ");
    EXPECT_EQ(lines[2].mid(23), "M  ~D 2~  0  0 C K ");
}

// The status is the character at index 2 of a C or K message: "C 5 1.0" gives "5" and "K Q" gives
// "Q".
TEST_F(IncomingMsgsTest, CalibrationStatusIsTheThirdCharacter)
{
    ProcessMsg("C 5 1.0");
    ProcessMsg("K Q");
    EXPECT_EQ(State.Identity.ThermopileCalStatus, "5");
    EXPECT_EQ(State.Identity.WetCalStatus, "Q");
    // Messages too short to carry a status leave it empty, and nothing fails.
    for (const char* msg : {"C", "C ", "K", "K "})
        ProcessMsg(QString::fromLatin1(msg));
    // The short messages overwrite the earlier "5" and "Q" with empty text instead of leaving
    // them.
    EXPECT_EQ(State.Identity.ThermopileCalStatus, "");
    EXPECT_EQ(State.Identity.WetCalStatus, "");
}

// ---- the identity message

struct IdentityCase {
    // Also becomes the test's name suffix through the instantiation's name generator.
    const char* name;
    int index;          // the field replaced, -1 for none
    const char* text;   // its new text; nullptr cuts the message before it
    const char* error;  // the error line afterwards, "" for none
};

// Each parameter runs in a fresh RecordsFixture, so no identity is stored beforehand.
class IdentityChecks : public RecordsFixture, public ::testing::WithParamInterface<IdentityCase> {};

// Seventeen valid fields in the identity heading's order, so index 3 is Cldy, 9 is DC, 12 is Ty
// and 15 is EV.
QStringList GoodIdentity()
{
    return {"1234", "44", "0", "-13.5", "-2.2", "10", "30", "5", "200", "0", "8", "512", "0", "10", "20", "0", "3"};
}

TEST_P(IdentityChecks, ChecksEachFieldInOrder)
{
    const IdentityCase& c = GetParam();
    QStringList f = GoodIdentity();
    // A text replaces one field, and a null text keeps only the fields before the index: index 5
    // keeps five fields.
    if (c.index >= 0) {
        if (c.text)
            f[c.index] = QString::fromLatin1(c.text);
        else
            f = f.mid(0, c.index);
    }
    ProcessMsg("T " + f.join(' '));
    EXPECT_EQ(window.errorLine, QString::fromLatin1(c.error));
    // Starting from the fresh fixture, the thresholds become known exactly when no error line was
    // set.
    EXPECT_EQ(State.Identity.ThresholdsKnown, QString::fromLatin1(c.error).isEmpty());
}

// Ser# accepts 500 to 65534 and Firmw accepts 0 to 65534. DC passes 1 and 255 but not 2, and Day
// and Vday reject 0. Unreadable Ser#, Firmw, DC and Day text is reported, while unreadable Cldy,
// Ty, nan, inf or a Wet too wide for 16 bits keeps the preset and passes.
INSTANTIATE_TEST_SUITE_P(
    Fields, IdentityChecks,
    ::testing::Values(
        IdentityCase{"good", -1, "", ""}, IdentityCase{"SerLow", 0, "500", ""},
        IdentityCase{"SerBelow", 0, "499", "T - Bad Ser# field 499"}, IdentityCase{"Ser40000", 0, "40000", ""},
        IdentityCase{"Ser65535", 0, "65535", "T - Bad Ser# field 65535"},
        IdentityCase{"SerText", 0, "abc", "T - Bad Ser# field abc"},
        IdentityCase{"SerHalfToEven", 0, "65534.5", ""},  // halves go to the even neighbour
        IdentityCase{"FirmwTop", 1, "65534", ""}, IdentityCase{"FirmwOver", 1, "65535", "T - Bad Firmw field 65535"},
        IdentityCase{"FirmwNeg", 1, "-1", "T - Bad Firmw field -1"},
        IdentityCase{"FirmwText", 1, "v44", "T - Bad Firmw field v44"},
        IdentityCase{"CldyText", 3, "cloudy", ""},  // does not convert: the preset 0 passes
        IdentityCase{"CldyHigh", 3, "0.1", "T - Bad Cldy field 0.1"},
        IdentityCase{"CldyNaN", 3, "nan", ""},  // never a number: the preset
        IdentityCase{"VCldyLow", 4, "-100.1", "T - Bad VCldy field -100.1"},
        IdentityCase{"WindyInf", 5, "inf", ""},
        IdentityCase{"VWindy150", 6, "150", "T - Bad VWindy field 150"},
        IdentityCase{"Rain101", 7, "101", "T - Bad Rain field 101"},
        IdentityCase{"Wet1500", 8, "1500", "T - Bad Wet field 1500"},
        IdentityCase{"WetTooWide", 8, "40000", ""},  // does not fit 16 bits: the preset 0 passes
        IdentityCase{"DC1", 9, "1", ""}, IdentityCase{"DC255", 9, "255", ""},
        IdentityCase{"DC2", 9, "2", "T - Bad DC field 2"}, IdentityCase{"DCText", 9, "x", "T - Bad DC field x"},
        IdentityCase{"Day0", 10, "0", "T - Bad Day field 0"}, IdentityCase{"DayText", 10, "dark", "T - Bad Day field dark"},
        IdentityCase{"Vday0", 11, "0", "T - Bad VDay field 0"}, IdentityCase{"Ty255", 12, "255", ""},
        IdentityCase{"TyMinus1", 12, "-1", ""}, IdentityCase{"Ty11", 12, "11", "T - Bad Ty field 11"},
        IdentityCase{"TyText", 12, "t", ""}, IdentityCase{"EvMinus2", 15, "-2", "T - Bad EV field -2"},
        IdentityCase{"FiveFields", 5, nullptr, "T - Bad Day field "},
        IdentityCase{"EmptyFirst", 0, "", "T - Bad Ser# field "}),
    [](const auto& info) { return std::string(info.param.name); });

// For each text field, a good identity stores the text first. A bad value in that field must then
// report an error and leave the stored text unchanged.
TEST_F(IncomingMsgsTest, AnIdentityTextIsStoredOnlyOnceItsCheckHasPassed)
{
    const struct {
        const char* name;
        int index;
        const char* bad;
        // A pointer to the HeadIdentity member under test, read before and after through .*.
        QString HeadIdentity::*text;
    } cases[] = {{"Ser#", 0, "65535", &HeadIdentity::SerialText},
                 {"DC", 9, "2", &HeadIdentity::DcText},
                 {"Ty", 12, "11", &HeadIdentity::TyText},
                 {"EV", 15, "-2", &HeadIdentity::EvText}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProcessMsg("T " + GoodIdentity().join(' '));
        ASSERT_EQ(window.errorLine, "");
        // Taken after the good message, so it holds the good text.
        const QString before = State.Identity.*c.text;
        QStringList f = GoodIdentity();
        f[c.index] = QString::fromLatin1(c.bad);
        ProcessMsg("T " + f.join(' '));
        EXPECT_NE(window.errorLine, "");
        EXPECT_EQ(State.Identity.*c.text, before) << "the bad text is not the head's";
        // Cleared so the next case's good message can be checked for no error.
        window.errorLine.clear();
    }
}

// The parse stops at the first bad field, here VWindy at index 6. Fields before it are stored, the
// bad value itself is stored too, later fields stay at 0, and the thresholds remain unknown.
TEST_F(IncomingMsgsTest, ABadFieldEndsTheParseAndKeepsWhatCameBefore)
{
    ProcessMsg("T 1234 44 0 -13.5 -2.2 10 150 5 200 0 8 512 0 0 0 0 0");
    EXPECT_EQ(window.errorLine, "T - Bad VWindy field 150");
    EXPECT_EQ(State.Identity.SerialText, "1234");
    EXPECT_EQ(State.Identity.FirmwareVer, 44);
    EXPECT_EQ(State.Thresholds.WindyThresh, 10);
    EXPECT_EQ(State.Thresholds.VWindyThresh, 150);  // the bad value itself stays
    EXPECT_EQ(State.Thresholds.RainThresh, 0);      // later fields are not looked at
    EXPECT_FALSE(State.Identity.ThresholdsKnown);

    // A full good message with non-default DC, Ty and EV stores their texts and marks the
    // thresholds known.
    ProcessMsg("T 1234 44 0 -13.5 -2.2 10 30 5 200 255 8 512 7 0 0 10 0");
    EXPECT_TRUE(State.Identity.ThresholdsKnown);
    EXPECT_EQ(State.Identity.DcText, "255");
    EXPECT_EQ(State.Identity.TyText, "7");
    EXPECT_EQ(State.Identity.EvText, "10");
    EXPECT_EQ(State.Thresholds.VDayThresh, 512);
    // Once known, the thresholds stay known through a later bad message.
    ProcessMsg("T 1234 44 0 5");
    EXPECT_TRUE(State.Identity.ThresholdsKnown);
}

// Three malformed firmware fields are each tried twice. On a fresh state the stored version stays
// at 0, and a data record is then not shown. After a good identity with firmware 40, the bad
// message leaves 40 and its text in place.
TEST_F(IncomingMsgsTest, AFirmwareNumberOutOfRangeOrNotANumberIsReportedAndNeverTaken)
{
    const struct {
        const char* message;
        const char* error;
    } cases[] = {{"T 1234 99999", "T - Bad Firmw field 99999"},
                 {"T 1234 4x", "T - Bad Firmw field 4x"},
                 {"T 1234", "T - Bad Firmw field "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Resets the identity and the recorded calls so each case starts without a version.
        State.Identity.FirmwareVer = 0;
        State.Identity.FirmwareText.clear();
        window.errorLine.clear();
        window.calls.clear();
        ProcessMsg(c.message);
        EXPECT_EQ(window.errorLine, c.error);
        EXPECT_EQ(State.Identity.FirmwareVer, 0);
        EXPECT_EQ(State.Identity.FirmwareText, "");
        // A valid record; with no accepted firmware it must not reach "showdata".
        ProcessMsg(Record(GoodFields()));
        EXPECT_FALSE(window.calls.contains("showdata"));  // the gate stays shut

        // Firmware 40 differs from the record fixture's 44, so the check shows the stored value is
        // this one.
        ProcessMsg("T 1234 40 0 -13.5 -2.2 10 30 5 200 0 8 512 0 0 0 0 0");
        window.errorLine.clear();
        ProcessMsg(c.message);
        EXPECT_EQ(window.errorLine, c.error);
        EXPECT_EQ(State.Identity.FirmwareVer, 40) << "the stored version stays, and with it the records' length";
        EXPECT_EQ(State.Identity.FirmwareText, "40");
    }
}

// Before any good identity, a data record only produces the "Load" call and its debug line, and
// AmbTemp stays 0. After the identity, the same record sets AmbTemp to 12.3 and is shown.
TEST_F(IncomingMsgsTest, DataRecordsBeforeAGoodIdentityAreOnlyLogged)
{
    ProcessMsg(Record(GoodFields()));
    EXPECT_EQ(window.calls, QStringList{"Load"});
    EXPECT_EQ(State.Readings.AmbTemp, 0);
    EXPECT_TRUE(DebugTexts().contains("M  ~" + Record(GoodFields()) + "~  0  0 C K "));

    ProcessMsg("T 1234 44 0 -13.5 -2.2 10 30 5 200 0 8 512 0 0 0 0 0");
    ProcessMsg(Record(GoodFields()));
    EXPECT_EQ(State.Readings.AmbTemp, 12.3);
    EXPECT_TRUE(window.calls.contains("showdata"));
}

// The head sends points, but in the German locale SplitFields turns them into commas, so -13.5 and
// 10.5 still read and the thresholds become known.
TEST_F(IncomingMsgsTest, TheCommaLocaleReadsTheHeadsDecimals)
{
    LocaleGuard german(QLocale::German);
    ProcessMsg("T 1234 44 0 -13.5 -2.2 10.5 30 5 200 0 8 512 0 0 0 0 0");
    EXPECT_TRUE(State.Identity.ThresholdsKnown);
    EXPECT_EQ(State.Thresholds.CloudyThresh, -13.5);
    EXPECT_EQ(State.Thresholds.WindyThresh, 10.5);
}

} // namespace

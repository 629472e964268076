/*
 * Tests of processsensordata, the parser of the head's D records, run against the fixture's fake
 * window and monitor state with firmware 44 by default. Each test builds a record from GoodFields,
 * replaces fields by index and then checks three things: the window's error line, the readings in
 * State.Readings, and the calls made on the window. A parameterised suite walks the fields at and
 * past their bounds. The other tests cover the order in which fields are checked, the field count
 * for each firmware, the roof close hold, and the debug boxes, which are cut from the raw line.
 */
#include "IncomingMsgs.h"
#include "RecordsFixture.h"
#include "SensorData.h"

namespace {

class SensorDataTest : public RecordsFixture {
protected:
    void SetUp() override
    {
        RecordsFixture::SetUp();
        // Firmware 44 sends the two daylight fields, so GoodFields() with its default of true has
        // the count the parser expects. Tests of other firmware set FirmwareVer again.
        State.Identity.FirmwareVer = 44;
    }
    // A good record with one field replaced.
    static QString With(int index, const QString& text, bool daylight = true)
    {
        QStringList f = GoodFields(daylight);
        // The index counts from E at 0, the first field after the letter, so 7 is AMB and 11 is
        // HUM. It must stay below the field count: 35 with daylight, 33 without.
        f[index] = text;
        return Record(f);
    }
};

// The record's fields right-aligned under the names of the debug log's
// heading, as the head sends them.
QString AlignedRecord(const QStringList& fields)
{
    const QString heading = DataHeading();
    QString line(heading.size(), ' ');
    int field = -1;  // the heading's first name is the letter
    for (int i = 0; i < heading.size(); ++i) {
        // A name ends at a non-blank followed by a blank or by the heading's end. Each field is
        // written so that its last character sits under that end.
        const bool endOfName = heading[i] != ' ' && (i + 1 == heading.size() || heading[i + 1] == ' ');
        if (!endOfName)
            continue;
        // The first end found belongs to the letter, while field is still -1, so nothing is
        // written there. Heading names past the fields' count stay blank. For example, "21.5"
        // under a name ending at column i fills columns i-3 to i.
        if (field >= 0 && field < fields.size())
            line.replace(i + 1 - fields[field].size(), fields[field].size(), fields[field]);
        ++field;
    }
    // The letter is written at column 2 and the two columns before it are dropped, so the line
    // starts with D and keeps the heading's spacing, shifted by two.
    line[2] = 'D';
    return line.mid(2).trimmed();
}

// One row of the bounds suite: which field to replace, with what text, and what processsensordata
// should leave behind.
struct RecordCase {
    const char* name;
    int index;
    const char* text;
    const char* error;  // the error line afterwards, "" for none
    bool stored;        // the readings took the record
};

// Joins the fixture with gtest's parameter interface so that each RecordCase runs as its own test,
// named by its name field.
class RecordCases : public SensorDataTest, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(RecordCases, EachFieldAtAndPastItsBounds)
{
    const RecordCase& c = GetParam();
    processsensordata(With(c.index, QString::fromLatin1(c.text)));
    EXPECT_EQ(window.errorLine, QString::fromLatin1(c.error));
    // A call to showdata is how the test sees that the record was taken.
    EXPECT_EQ(window.calls.contains("showdata"), c.stored);
    // BlockTemp comes from field 15, which the good record sets to 21.5, and it stays 0 when a
    // record is rejected. It therefore shows whether the readings were stored at all.
    EXPECT_EQ(State.Readings.BlockTemp, c.stored ? 21.5 : 0);
}

// Not every field rejects text. SKY, WIND, CASE, PWR and DKMPH take a non-number, while AMB, HEA,
// WNDTD and DVNE reject one. WIND allows -6 to 400 plus 999.9 and -999.9, yet 999 is rejected. E 9
// stores the record but still sets an error line. Field 31 is reported as DVNE.
INSTANTIATE_TEST_SUITE_P(
    Fields, RecordCases,
    ::testing::Values(
        RecordCase{"good", 0, "0", "", true}, RecordCase{"E9", 0, "9", "Humidity and ambient temperature sensor failure 9", true},
        RecordCase{"E10", 0, "10", "Bad E field 10", false}, RecordCase{"Etext", 0, "e", "Bad E field e", false},
        RecordCase{"C3", 1, "3", "", true}, RecordCase{"C4", 1, "4", "Bad C field 4", false},
        RecordCase{"Cminus1", 1, "-1", "Bad C field -1", false},
        RecordCase{"C2half", 1, "2.5", "", true},                    // to the even 2
        RecordCase{"C3half", 1, "3.5", "Bad C field 3.5", false},    // to the even 4
        RecordCase{"Cwide", 1, "70000", "Bad C field 70000", false},  // does not fit: the preset -1
        RecordCase{"W4", 2, "4", "Bad W field 4", false}, RecordCase{"R4", 3, "4", "Bad R field 4", false},
        RecordCase{"One4", 4, "4", "", true}, RecordCase{"One5", 4, "5", "Bad 1 field 5", false},
        RecordCase{"c1", 5, "1", "", true}, RecordCase{"c2", 5, "2", "Bad c field 2", false},
        RecordCase{"SKYtop", 6, "1000", "", true}, RecordCase{"SKYover", 6, "1000.1", "Bad SKY field 1000.1", false},
        RecordCase{"SKYtext", 6, "sky", "", true}, RecordCase{"SKYnan", 6, "nan", "", true},
        RecordCase{"SKYinf", 6, "-inf", "", true}, RecordCase{"AMBtop", 7, "100", "", true},
        RecordCase{"AMBover", 7, "100.1", "Bad AMB field 100.1", false},
        RecordCase{"AMBtext", 7, "amb", "Bad AMB field amb", false},
        RecordCase{"AMBnan", 7, "NaN", "Bad AMB field NaN", false},
        RecordCase{"WINDlow", 8, "-6", "", true}, RecordCase{"WINDtop", 8, "400", "", true},
        RecordCase{"WINDbelow", 8, "-7", "Bad WIND field -7", false},
        RecordCase{"WINDover", 8, "400.1", "Bad WIND field 400.1", false},
        RecordCase{"WIND9999", 8, "999.9", "", true}, RecordCase{"WINDm9999", 8, "-999.9", "", true},
        RecordCase{"WIND999", 8, "999", "Bad WIND field 999", false}, RecordCase{"WINDtext", 8, "w", "", true},
        RecordCase{"wLower", 9, "w", "", true}, RecordCase{"wUpper", 9, "W", "", true},
        RecordCase{"wn", 9, "n", "Bad w field n", false}, RecordCase{"wWW", 9, "WW", "Bad w field WW", false},
        RecordCase{"rUpper", 10, "R", "", true}, RecordCase{"rw", 10, "w", "Bad r field w", false},
        RecordCase{"HUMtop", 11, "100", "", true}, RecordCase{"HUMover", 11, "100.1", "Bad HUM field 100.1", false},
        RecordCase{"HUMneg", 11, "-0.1", "Bad HUM field -0.1", false},
        RecordCase{"DEWlow", 12, "-100", "", true}, RecordCase{"DEWbelow", 12, "-100.1", "Bad DEW field -100.1", false},
        RecordCase{"CASEtext", 13, "case", "", true}, RecordCase{"CASEover", 13, "1001", "Bad CASE field 1001", false},
        RecordCase{"HEAover", 14, "100.5", "Bad HEA field 100.5", false},
        RecordCase{"HEAtext", 14, "h", "Bad HEA field h", false},
        RecordCase{"BLKTover", 15, "1000.5", "Bad BLK field 1000.5", false},
        RecordCase{"H7", 16, "7", "", true}, RecordCase{"H8", 16, "8", "Bad H field 8", false},
        RecordCase{"PWRtext", 17, "anything", "", true}, RecordCase{"WNDTDtop", 18, "26.9", "", true},
        RecordCase{"WNDTD27", 18, "27", "Bad WNDTD field 27", false},
        RecordCase{"WNDTDlow", 18, "-5", "", true}, RecordCase{"WNDTDbelow", 18, "-5.1", "Bad WNDTD field -5.1", false},
        RecordCase{"WNDTDtext", 18, "t", "Bad WNDTD field t", false},
        RecordCase{"ASKYtop", 24, "1023", "", true}, RecordCase{"ASKYover", 24, "1024", "Bad ASKY field 1024", false},
        RecordCase{"DKMPHtext", 30, "k", "", true}, RecordCase{"VNEtop", 31, "360", "", true},
        RecordCase{"VNEover", 31, "361", "Bad DVNE field 361", false},
        RecordCase{"VNEtext", 31, "north", "Bad DVNE field north", false}, RecordCase{"D3", 33, "3", "", true},
        RecordCase{"D4", 33, "4", "Bad D field 4", false}, RecordCase{"ADAYtop", 34, "1023", "", true},
        RecordCase{"ADAYover", 34, "1024", "Bad ADAY field 1024", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Fields are checked in parse order, not index order: AMB (7) comes before HUM (11), and ASKY (24)
// before WNDTD (18). Only the first failure's line is left.
TEST_F(SensorDataTest, TheFirstBadFieldInParseOrderIsReported)
{
    QStringList f = GoodFields();
    f[11] = "200";  // HUM
    f[7] = "200";   // AMB comes first
    processsensordata(Record(f));
    EXPECT_EQ(window.errorLine, "Bad AMB field 200");

    f = GoodFields();
    f[18] = "30";    // WNDTD
    f[24] = "2000";  // ASKY is taken before WNDTD
    processsensordata(Record(f));
    EXPECT_EQ(window.errorLine, "Bad ASKY field 2000");
}

TEST_F(SensorDataTest, AWrongFieldCountIsReportedWithTheLastIndex)
{
    // The reported index is the last field seen, counted from 0 after the letter. 33 fields end at
    // 32. 35 fields sent to firmware 40 end at 34. Twice the fields stop at 49. Nine fields end at
    // 8. A bare D, with or without its blank, ends at 0.
    const struct {
        int firmware;
        QString msg;
        const char* error;
    } cases[] = {
        {44, Record(GoodFields(false)), "D record ended at field 32"},
        {40, Record(GoodFields(true)), "D record ended at field 34"},
        {44, Record(GoodFields() + GoodFields()), "D record ended at field 49"},
        {44, Record(GoodFields().mid(0, 9)), "D record ended at field 8"},
        {44, "D", "D record ended at field 0"},
        {40, "D ", "D record ended at field 0"},
    };
    for (const auto& c : cases) {
        State.Identity.FirmwareVer = c.firmware;
        processsensordata(c.msg);
        EXPECT_EQ(window.errorLine, c.error) << c.msg.toStdString();
        EXPECT_FALSE(window.calls.contains("showdata"));
    }
}

TEST_F(SensorDataTest, OlderFirmwareSendsNoDaylight)
{
    // Earlier daylight values, so the test can see which of them firmware 43 clears: DayCondCode
    // goes to 0 while DaylightADU keeps 77.
    State.Readings.DaylightADU = 77;
    State.Readings.DayCondCode = 3;
    State.Identity.FirmwareVer = 43;
    processsensordata(Record(GoodFields(false)));
    EXPECT_EQ(window.errorLine, "");
    EXPECT_EQ(State.Readings.DayCondCode, 0);
    EXPECT_EQ(State.Readings.DaylightADU, 77);
}

TEST_F(SensorDataTest, AGoodRecordStoresEveryFieldAndDrivesTheStepsInOrder)
{
    // Two counters and a ready slot are set away from what a good record leaves, so the checks
    // below show that the record resets them.
    State.Link.TicksSinceData = 30;
    State.Link.StartupCountdown = 50;
    State.Automation.DataReadyFlags[7] = -1;
    QStringList f = GoodFields();
    // E 3 is inside its bounds. The wet letter w and the rain letter R become WetCode 1 and
    // RainCode 2 and pick the shapes' colours.
    f[0] = "3";
    f[9] = "w";
    f[10] = "R";
    processsensordata(Record(f));
    const HeadReadings& r = State.Readings;
    EXPECT_EQ(r.HumAmbError, 3);
    EXPECT_EQ(r.CloudCondCode, 1);
    EXPECT_EQ(r.SkyCondCode, 1);
    EXPECT_EQ(r.RelSkyTemp, -25.3);
    EXPECT_EQ(r.WindSpeed, 5.2);
    EXPECT_EQ(r.WetCode, 1);
    EXPECT_EQ(r.RainCode, 2);
    EXPECT_EQ(r.Humidity, 45);
    EXPECT_EQ(r.DewPoint, 0.5);
    EXPECT_EQ(r.CaseTemp, 14.1);
    EXPECT_EQ(r.HeaterPct, 3);
    EXPECT_EQ(r.BlockTemp, 21.5);
    EXPECT_EQ(r.HeaterState, 2);
    EXPECT_EQ(r.WindTempDif, 3.5);
    EXPECT_EQ(r.SkyADU, 512);
    EXPECT_EQ(r.DavisWindKmh, 7.5);
    EXPECT_EQ(r.DavisVane, 180);
    EXPECT_EQ(r.DayCondCode, 2);
    EXPECT_EQ(r.DaylightADU, 700);

    // After Load, the record's steps run in this order: showdata, then ReportConditions.
    EXPECT_EQ(window.calls, (QStringList{"Load", "showdata", "ReportConditions"}));
    EXPECT_EQ(window.rainShape, 0xFF0000u);
    EXPECT_EQ(window.wetShape, 0xD0D090u);
    // Every ready slot is set to 1, including slot 7, which was preset to -1.
    for (int32_t slot : State.Automation.DataReadyFlags)
        EXPECT_EQ(slot, 1);
    EXPECT_EQ(State.Link.TicksSinceData, 0);
    EXPECT_EQ(State.Link.StartupCountdown, 0);
    EXPECT_FALSE(window.starting);

    // N gives a shape the window's background, while lower-case r and upper-case W each give their
    // own colour.
    f[9] = "N";
    f[10] = "r";
    processsensordata(Record(f));
    EXPECT_EQ(window.rainShape, 0xFFC0C0u);
    EXPECT_EQ(window.wetShape, window.background);
    f[9] = "W";
    f[10] = "N";
    processsensordata(Record(f));
    EXPECT_EQ(window.rainShape, window.background);
    EXPECT_EQ(window.wetShape, 0xFFA000u);
}

TEST_F(SensorDataTest, ARejectedRecordChangesNoReading)
{
    // A good record goes first, so that before holds the readings of a stored record rather than
    // the fresh state's.
    processsensordata(Record(GoodFields()));
    const HeadReadings before = State.Readings;
    State.Link.TicksSinceData = 20;
    window.calls.clear();

    QStringList f = GoodFields();
    f[1] = "3";       // C
    f[7] = "-5.5";    // AMB
    f[9] = "W";       // w
    f[11] = "100.5";  // HUM fails
    // The record changes C, AMB and w before HUM fails, so any reading written before the check
    // would show up below.
    processsensordata(Record(f));
    EXPECT_EQ(window.errorLine, "Bad HUM field 100.5");
    EXPECT_EQ(State.Readings.CloudCondCode, before.CloudCondCode);
    EXPECT_EQ(State.Readings.AmbTemp, before.AmbTemp);
    EXPECT_EQ(State.Readings.WetCode, before.WetCode);
    EXPECT_EQ(State.Readings.Humidity, before.Humidity);
    EXPECT_TRUE(window.calls.isEmpty());
    EXPECT_EQ(State.Link.TicksSinceData, 20);
    EXPECT_TRUE(window.starting == false);
}

TEST_F(SensorDataTest, TheRoofCloseRequestIsHeldForTenRecords)
{
    // A 1 in c (index 5) sets RoofCloseHold to 9 and shows the label.
    processsensordata(With(5, "1"));
    EXPECT_EQ(window.roofCloseLabel, "Requesting Roof Close");
    EXPECT_EQ(State.Readings.RoofCloseHold, 9);
    EXPECT_EQ(State.Readings.RoofCloseFlag, 1);
    // Each later record with c 0 counts the hold down by one and keeps the label: after record 9
    // the hold is 0, and the tenth clears the label. The request is shown for ten records in all.
    for (int record = 1; record <= 9; ++record) {
        processsensordata(With(5, "0"));
        EXPECT_EQ(window.roofCloseLabel, "Requesting Roof Close") << record;
        EXPECT_EQ(State.Readings.RoofCloseHold, 9 - record);
    }
    processsensordata(With(5, "0"));
    EXPECT_EQ(window.roofCloseLabel, "");
}

TEST_F(SensorDataTest, ARoofCloseIsNotLostToALaterBadField)
{
    QStringList f = GoodFields();
    // The hold is set as soon as c is read. A failure at E, before c, leaves no request, but a
    // failure at HUM, after c, still raises one.
    f[0] = "12";  // E fails before c: nothing happens
    f[5] = "1";
    processsensordata(Record(f));
    EXPECT_EQ(State.Readings.RoofCloseHold, 0);
    EXPECT_EQ(window.roofCloseLabel, "");

    f[0] = "0";
    f[11] = "150";  // HUM fails after c
    processsensordata(Record(f));
    EXPECT_EQ(window.errorLine, "Bad HUM field 150");
    EXPECT_EQ(window.roofCloseLabel, "Requesting Roof Close");
    EXPECT_EQ(State.Readings.RoofCloseHold, 9);
    EXPECT_EQ(State.Readings.RoofCloseFlag, 0);  // the flag is a reading of the rejected record
}

TEST_F(SensorDataTest, DebugBoxesShowFixedSlicesOfEveryRecord)
{
    QStringList f = GoodFields();
    f[28] = "42";  // AWND
    f[11] = "x";   // the record fails, the boxes are filled all the same
    // The boxes are cut from fixed columns of the raw line even when a field fails, so the record
    // is sent in its heading-aligned form with a bad HUM.
    processsensordata(AlignedRecord(f));
    ASSERT_EQ(window.debugBoxes.size(), 4);
    EXPECT_EQ(window.debugBoxes[0], "  21.5 2   40   3.5");                 // BLKT H PWR WNDTD
    EXPECT_EQ(window.debugBoxes[1], "    12   300   310  50  48");           // WDROP WAVG WDRY RHT AHT
    EXPECT_EQ(window.debugBoxes[2], "  1234");                              // RWOSC
    EXPECT_EQ(window.debugBoxes[3], "  42");                                // AWND

    // A line too short for those columns leaves all four boxes empty.
    processsensordata("D 1 2");
    EXPECT_EQ(window.debugBoxes, (QStringList{"", "", "", ""}));
}

} // namespace

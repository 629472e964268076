// The message builders: fields in the head's columns, both record lengths,
// and overrides that keep the layout.

#include "HeadMessages.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace headsim;

namespace {

// The blank-separated fields after the letter, as the monitor splits them.
std::vector<std::string> Fields(const std::string& message)
{
    // Starting at 2 skips the letter and its blank. Splitting on runs of blanks makes an empty
    // field disappear, and an empty first field disappears too.
    std::istringstream in(message.substr(2));
    std::vector<std::string> fields;
    for (std::string field; in >> field;)
        fields.push_back(field);
    return fields;
}

// Every field must end exactly where its name ends under the heading.
void ExpectUnderHeading(const std::string& message, std::string_view heading, std::size_t fields)
{
    std::size_t checked = 0;
    // Heading names are found again here without ColumnWidths, so a mistake in that code shows up
    // as a mismatch. A name's last column must hold a character and the column after it a blank or
    // the line's end; the ASSERT leaves only this helper.
    for (std::size_t pos = 1; checked < fields; ++checked) {
        const std::size_t start = heading.find_first_not_of(' ', pos);
        const std::size_t end = std::min(heading.find(' ', start), heading.size());
        const std::string name(heading.substr(start, end - start));
        ASSERT_LE(end, message.size()) << name;
        EXPECT_NE(message[end - 1], ' ') << name << " in " << message;
        EXPECT_TRUE(end == message.size() || message[end] == ' ') << name << " in " << message;
        pos = end;
    }
}

} // namespace

TEST(HeadMessages, DataRecordsStandInTheHeadingsColumnsInBothLengths)
{
    const std::string current = DataRecord(44).text();
    const std::string older = DataRecord(43).text();
    EXPECT_EQ(Fields(current).size(), 35u);
    EXPECT_EQ(Fields(older).size(), 33u);
    // With every default inside its column, the current record is exactly as long as the heading,
    // because ADAY ends where the heading ends.
    EXPECT_EQ(current.size(), DataHeading().size());
    EXPECT_EQ(current.substr(0, older.size()), older);
    ExpectUnderHeading(current, DataHeading(), 35);

    // The monitor's debug boxes read fixed positions of the record.
    EXPECT_EQ(current.substr(56, 19), "  14.5 0   25  12.5");
    EXPECT_EQ(current.substr(141, 6), " 12345");
    EXPECT_EQ(current.substr(122, 4), " 300");
    EXPECT_EQ(Fields(current)[int(DField::SKY)], "-25.3");
    EXPECT_EQ(Fields(current)[int(DField::ADAY)], "100");
}

TEST(HeadMessages, IdentityMessageStandsInItsHeadingsColumns)
{
    const std::string text = IdentityMessage(45).text();
    ExpectUnderHeading(text, IdentityHeading(), 17);
    ASSERT_EQ(Fields(text).size(), 17u);
    EXPECT_EQ(Fields(text)[int(TField::Firmw)], "45");
    // "12345" fills the first column's five places, so exactly one blank follows it.
    EXPECT_EQ(text.substr(0, 8), "T 12345 ");
}

TEST(HeadMessages, OverridesKeepTheLayout)
{
    struct Case {
        DField field;
        double value;
        std::string text;
    } numbers[] = {
        {DField::HUM, 100.1, "100.1"}, {DField::HUM, 45, "45"},     {DField::SKY, -998, "-998.0"},
        {DField::WNDTD, 26.9, "26.9"}, {DField::WIND, -6, "-6.0"},  {DField::ASKY, 1024, "1024"},
        {DField::VNE, 360, "360"},     {DField::DKMPH, 0.25, "0.25"},
    };
    // Each case starts from a fresh default record, and the count of 35 shows that a number
    // neither split nor merged fields: HUM 100.1 keeps the decimal it needs, SKY -998 gets one
    // decimal, and DKMPH 0.25 keeps two.
    for (const Case& c : numbers) {
        DataRecord record;
        record.set(c.field, c.value);
        const auto fields = Fields(record.text());
        ASSERT_EQ(fields.size(), 35u) << c.text;
        EXPECT_EQ(fields[std::size_t(c.field)], c.text);
    }

    DataRecord bad;
    bad.set(DField::w, "n").set(DField::AMB, "abc").set(DField::E, "3");
    EXPECT_EQ(Fields(bad.text())[int(DField::w)], "n");
    EXPECT_EQ(Fields(bad.text())[int(DField::AMB)], "abc");
    // An empty HUM leaves only blanks in its column, so the split finds 34 fields.
    bad.set(DField::HUM, "");
    EXPECT_EQ(Fields(bad.text()).size(), 34u) << "an empty field is a missing field";
    // Truncating keeps indexes 0 to 19, of which 19 show because HUM is empty. The appended "x"
    // lands at index 20, still a known column (WAVG), so it is right-aligned there and the count
    // comes to 20.
    bad.truncate(20);
    bad.append("x");
    EXPECT_EQ(Fields(bad.text()).size(), 20u);

    IdentityMessage identity;
    identity.set(TField::SerNo, 500).set(TField::Cldy, -13).set(TField::Wet, 1500);
    const std::string text = identity.text();
    EXPECT_EQ(text.substr(0, 6), "T 500 ") << "a short first field makes no empty field";
    EXPECT_EQ(Fields(text)[int(TField::Cldy)], "-13.0");
    EXPECT_EQ(Fields(text)[int(TField::Wet)], "1500");
    // The first field is padded to its full width, so every later field keeps its column and the
    // line stays as long as the heading.
    EXPECT_EQ(text.size(), IdentityHeading().size()) << "the later fields keep their columns";
}

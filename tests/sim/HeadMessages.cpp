/*
 * Lays out the head's T and D messages as fixed-width text. Column widths come from the heading
 * strings once, at construction; the fields are plain strings that setField and setNumber replace,
 * truncate and append change in number, and text() joins them under the widths. The typed
 * subclasses only choose defaults and how many decimals a number gets, so every layout rule lives
 * in text().
 */
#include "HeadMessages.h"

#include <algorithm>
#include <cstdio>

namespace headsim {

namespace {

constexpr std::string_view TheDataHeading =
    "D E C W R 1 c    SKY   AMB  WIND w r HUM   DEW  CASE HEA  BLKT H  PWR WNDTD WDROP  WAVG  WDRY"
    " RHT AHT ASKY ACSE APSV ABLK AWND AVNE DKMPH VNE RWOSC D ADAY";
constexpr std::string_view TheIdentityHeading =
    "T  Ser# Firmw Serrs  Cldy VCldy Windy VWindy  Rain   Wet  DC   Day  Vday  Ty SNBot SNTop EV WCC";

// Each field ends in the column where its name ends under the heading, and
// owns the columns after the previous name's end and its separating blank.
std::vector<int> ColumnWidths(std::string_view heading)
{
    std::vector<int> widths;
    // Position 1 follows the message letter, so the letter in the heading is never read as a field
    // name.
    std::size_t previousEnd = 1; // the letter
    std::size_t pos = 1;
    while (true) {
        const std::size_t start = heading.find_first_not_of(' ', pos);
        if (start == std::string_view::npos)
            break;
        std::size_t end = heading.find(' ', start);
        if (end == std::string_view::npos)
            end = heading.size();
        // Worked example on the data heading: "c" ends at 13 and "SKY" runs from 17 to 20, so SKY
        // gets 20-13-1 = 6 columns; with its separating blank the field takes columns 14 to 19 and
        // ends where its name ends. The default "-25.3" is five characters, so one blank of fill
        // goes before it.
        widths.push_back(int(end - previousEnd - 1));
        previousEnd = end;
        pos = end;
    }
    return widths;
}

} // namespace

std::string_view DataHeading()
{
    return TheDataHeading;
}

std::string_view IdentityHeading()
{
    return TheIdentityHeading;
}

// ---------------------------------------------------------------- HeadMessage

HeadMessage::HeadMessage(char letter, std::string_view heading, std::vector<std::string> fields)
    : letter_(letter)
    , widths_(ColumnWidths(heading))
    , fields_(std::move(fields))
{
}

void HeadMessage::setField(int index, std::string text)
{
    fields_.at(std::size_t(index)) = std::move(text);
}

void HeadMessage::setNumber(int index, double value, int minDecimals)
{
    char digits[64];
    // Six places are printed, then trailing zeros are cut down to minDecimals: 100.1 with 0 gives
    // "100.1", 45 gives "45." and then "45", and -998 with 1 gives "-998.0".
    std::snprintf(digits, sizeof digits, "%.6f", value);
    std::string text = digits;
    const std::size_t point = text.find('.');
    std::size_t keep = text.size();
    while (keep > point + 1 + std::size_t(minDecimals) && text[keep - 1] == '0')
        --keep;
    if (keep == point + 1)
        keep = point; // a whole value without its point
    text.resize(keep);
    // A tiny negative value such as -0.0000001 prints as "-0.000000" and is cut to "-0"; this step
    // makes it "0".
    if (text == "-0")
        text = "0";
    setField(index, std::move(text));
}

void HeadMessage::truncate(int count)
{
    // A negative count, or one not below the current count, leaves the fields as they are.
    if (count >= 0 && std::size_t(count) < fields_.size())
        fields_.resize(std::size_t(count));
}

void HeadMessage::append(std::string text)
{
    fields_.push_back(std::move(text));
}

// Each known field takes one blank plus its width, so while every field fits, a field ends exactly
// at its name's end under the heading. A longer field gets no fill and pushes all later fields
// right; an empty field leaves only blanks.
std::string HeadMessage::text() const
{
    std::string line(1, letter_);
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const std::string& field = fields_[i];
        line += ' ';
        if (i >= widths_.size()) {
            line += field;
            continue;
        }
        const std::size_t fill = std::size_t(std::max(0, widths_[i] - int(field.size())));
        // The first field is padded on its right, so "500" in a width of 5 gives "T 500  " and
        // never the two blanks of an empty first field.
        if (i == 0) {
            line += field;
            line.append(fill, ' ');
        } else {
            line.append(fill, ' ');
            line += field;
        }
    }
    return line;
}

// ---------------------------------------------------------------- IdentityMessage

IdentityMessage::IdentityMessage(int firmware)
    : HeadMessage('T', TheIdentityHeading,
                  {"12345", std::to_string(firmware), "0", "-13.5", "-2.2", "10.0", "30.0", "5", "200",
                   "0", "8", "512", "0", "0", "0", "0", "0"})
{
}

IdentityMessage& IdentityMessage::set(TField field, std::string text)
{
    setField(int(field), std::move(text));
    return *this;
}

IdentityMessage& IdentityMessage::set(TField field, double value)
{
    // Only these four thresholds always get a decimal, so -13 is written "-13.0" while 1500 for
    // Wet stays "1500".
    const bool threshold = field == TField::Cldy || field == TField::VCldy || field == TField::Windy
        || field == TField::VWindy;
    setNumber(int(field), value, threshold ? 1 : 0);
    return *this;
}

// ---------------------------------------------------------------- DataRecord

DataRecord::DataRecord(int firmware)
    : HeadMessage('D', TheDataHeading,
                  {"0",     "1",    "1",   "1",    "1",   "0",    "-25.3", "12.3", "5.2",
                   "N",     "N",    "45",  "0.5",  "14.1", "3",   "14.5",  "0",    "25",
                   "12.5",  "0",    "0",   "0",    "45",  "12",   "412",   "520",  "512",
                   "530",   "300",  "180", "5.0",  "180", "12345", "2",    "100"})
{
    // Cutting to 33 drops the last two fields, D and ADAY, so an older record is a prefix of a
    // current one.
    if (firmware < 44)
        truncate(33);
}

DataRecord& DataRecord::set(DField field, std::string text)
{
    setField(int(field), std::move(text));
    return *this;
}

DataRecord& DataRecord::set(DField field, double value)
{
    switch (field) {
    case DField::SKY:
    case DField::AMB:
    case DField::WIND:
    case DField::DEW:
    case DField::CASE:
    case DField::BLKT:
    case DField::WNDTD:
    case DField::DKMPH:
        setNumber(int(field), value, 1);
        break;
    default:
        setNumber(int(field), value, 0);
        break;
    }
    return *this;
}

} // namespace headsim

#pragma once
// Builders for the head's identity message "T" and data record "D", laid out
// the way the head writes them: each field right-aligned in the fixed column
// that the monitor's log heading for that message shows, so the debug log's
// message lines stand under their headings and the monitor's debug boxes
// find their fields at fixed positions.
//
// The defaults make a plausible good message; every field can be replaced by
// any text, a number or nonsense, so that tests can make every bad case:
//
//   DataRecord record(44);                       // 35 fields, firmware 44 on
//   record.set(DField::HUM, "100.1");            // one field out of range
//   sim.queueMessage(record.text());
//
//   IdentityMessage identity;                    // firmware 44
//   identity.set(TField::Wet, 1500);
//
// Layout rules:
// - The letter, one blank, then the fields; the first field starts right after
//   that blank (a short one is filled with blanks on its right, so it never
//   makes an empty first field), every later field is right-aligned in its
//   column, one blank at least between two fields.
// - A field longer than its column is written whole and pushes the rest of the
//   line to the right, as a fixed-width print does.
// - An empty field leaves only blanks, so the monitor sees one field less;
//   an empty first field leaves two blanks after the letter, which the monitor
//   reads as an empty first field.
// - Fields past the known columns (added with append) follow after one blank.

#include <string>
#include <string_view>
#include <vector>

namespace headsim {

// The fields of the identity message, in the head's order (index 0 to 16).
enum class TField {
    SerNo, Firmw, Serrs, Cldy, VCldy, Windy, VWindy, Rain, Wet,
    DC, Day, Vday, Ty, SNBot, SNTop, EV, WCC,
};

// The fields of the data record, in the head's order (index 0 to 34). `One`
// is the field named "1"; `c`, `w` and `r` are the lower-case fields.
enum class DField {
    E, C, W, R, One, c, SKY, AMB, WIND, w, r, HUM, DEW, CASE, HEA, BLKT, H,
    PWR, WNDTD, WDROP, WAVG, WDRY, RHT, AHT, ASKY, ACSE, APSV, ABLK, AWND, AVNE,
    DKMPH, VNE, RWOSC, D, ADAY,
};

// Fields of a head message, with its layout.
class HeadMessage {
public:
    // Replaces a field's text with any text, also one that is not a number.
    void setField(int index, std::string text);
    // A number in plain decimal with a point, with at least `minDecimals`
    // places after it and as many more as the value needs (up to six); with
    // 0 a whole value has no point.
    void setNumber(int index, double value, int minDecimals);
    const std::string& field(int index) const { return fields_.at(std::size_t(index)); }
    // How many fields the message has now.
    int fieldCount() const { return int(fields_.size()); }
    // Drops the fields from `count` on (a record cut short).
    void truncate(int count);
    // Adds a field at the end (a record with too many fields).
    void append(std::string text);

    // The message as the head sends it, without frame.
    std::string text() const;

protected:
    HeadMessage(char letter, std::string_view heading, std::vector<std::string> fields);

private:
    char letter_;
    std::vector<int> widths_; // column width of each known field
    std::vector<std::string> fields_;
};

// The identity and threshold message "T": 17 fields. Defaults: serial 12345,
// the given firmware, clear/cloudy -13.5 and cloudy/very cloudy -2.2 °C, calm/
// windy 10 and windy/very windy 30 km/h, rain 5, wet 200, DC 0, dark/light 8,
// light/very light 512, Ty 0, EV 0; every check passes.
class IdentityMessage : public HeadMessage {
public:
    explicit IdentityMessage(int firmware = 44);
    IdentityMessage& set(TField field, std::string text);
    // At least one decimal for the four temperature and wind thresholds, a
    // whole number when the value is whole for the others (see setNumber).
    IdentityMessage& set(TField field, double value);
};

// The data record "D": 33 fields from a head with firmware below 44, 35 from
// 44 on (with the daylight fields D and ADAY). The defaults are one good
// reading: sky -25.3 °C, ambient 12.3, case 14.1, wind 5.2 km/h, humidity 45,
// dew point 0.5, heater 3 %, dry (w and r "N"), clear and calm and dry
// (C 1, W 1, R 1), light (D 2), no roof-close request.
class DataRecord : public HeadMessage {
public:
    explicit DataRecord(int firmware = 44);
    DataRecord& set(DField field, std::string text);
    // At least one decimal for SKY, AMB, WIND, DEW, CASE, BLKT, WNDTD and
    // DKMPH, a whole number when the value is whole for the others (the head
    // sends humidity and heater as whole numbers); see setNumber. Use the
    // text form for any other shape.
    DataRecord& set(DField field, double value);
};

// The data record's column heading as the monitor logs it, without its
// leading blanks and without the monitor's own columns at its end: the head
// sends each field of a record so that it ends in the heading's column.
std::string_view DataHeading();
// The identity message's heading, likewise.
std::string_view IdentityHeading();

} // namespace headsim

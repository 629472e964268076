/*
 * Formats numbers into fixed-width text through a picture pattern. formatPicture splits the
 * pattern into a positive and an optional negative Section, and roundDecimal rounds the magnitude
 * in decimal digits. formatSection then builds prefix, digits and suffix, and fitRight pads the
 * result or blanks it to the width. The file also derives the decimal separators and the unit
 * labels kept in the shared settings.
 */
#include "Formatting.h"

#include "MonitorState.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <string>

QChar DecimalSeparator()
{
    const QString sep = QLocale().decimalPoint();
    // An empty separator falls back to '.'; of a longer one only the first character is used.
    return sep.isEmpty() ? QChar('.') : sep.at(0);
}

QChar FileDecimalSeparator()
{
    const QChar sep = DecimalSeparator();
    // A separator above U+00FF has no byte in an 8-bit file, so '.' is used there.
    return sep.unicode() <= 0xFF ? sep : QChar('.');
}

QString ChopRight(const QString& s, int n)
{
    if (n >= s.size())
        return s;
    return s.left(s.size() - n);
}

namespace {

// One section of a picture pattern: literal text around a run of digit places.
struct Section {
    QString prefix;
    QString suffix;
    int minInt = 0;   // "0" places before the point
    int minFrac = 0;  // "0" places after the point
    int maxFrac = 0;  // all places after the point
};

bool isPlace(QChar c) { return c == '0' || c == '#' || c == '.'; }

// The prefix is everything before the first place character and the suffix everything after the
// last. Between them a '#' or '0' before the point only counts toward minInt if it is '0', while
// every character after the point counts toward maxFrac. Example: "-##0.0" gives prefix "-",
// minInt 1, maxFrac 1, minFrac 1.
Section parseSection(const QString& text)
{
    Section s;
    int first = 0;
    while (first < text.size() && !isPlace(text[first]))
        ++first;
    int last = text.size() - 1;
    while (last >= first && !isPlace(text[last]))
        --last;
    s.prefix = text.left(first);
    s.suffix = text.mid(last + 1);
    bool afterPoint = false;
    for (int i = first; i <= last; ++i) {
        const QChar c = text[i];
        if (c == '.') {
            afterPoint = true;
        } else if (afterPoint) {
            ++s.maxFrac;
            // minFrac is the position of the last '0' after the point, so "0.#0" always needs two
            // decimals.
            if (c == '0')
                s.minFrac = s.maxFrac;
        } else if (c == '0') {
            ++s.minInt;
        }
    }
    return s;
}

// The magnitude of a value as decimal digits, rounded half away from zero to
// `decimals` places. The double is first taken to its 15-digit decimal value,
// so that 1.25 (held as 1.2499999...) rounds as the decimal 1.25 does.
struct Decimal {
    std::string intDigits;   // no leading zeros; empty for zero
    std::string fracDigits;  // exactly `decimals` digits
    bool isZero() const
    {
        return intDigits.find_first_not_of('0') == std::string::npos &&
               fracDigits.find_first_not_of('0') == std::string::npos;
    }
};

Decimal roundDecimal(double magnitude, int decimals)
{
    char buf[64];
    // Precision 14 in scientific form gives 15 significant digits; 1.25 becomes
    // "1.25000000000000e+00".
    const auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, 14);
    const std::string text(buf, res.ptr);  // d.dddddddddddddde±xx
    const auto ePos = text.find('e');
    std::string digits = text.substr(0, 1) + text.substr(2, ePos - 2);
    // Example: 0.05 has exponent -2, so point is -1. One zero is prepended and point becomes 0,
    // leaving digits "0500…".
    int point = std::stoi(text.substr(ePos + 1)) + 1;  // digits before the decimal point
    if (point <= 0) {
        digits.insert(0, static_cast<size_t>(-point), '0');
        point = 0;
    } else if (point > static_cast<int>(digits.size())) {
        // A large value needs zeros up to the point; 1e20 has point 21 and gets six zeros.
        digits.append(static_cast<size_t>(point) - digits.size(), '0');
    }
    const size_t keep = static_cast<size_t>(point + decimals);
    if (digits.size() < keep)
        digits.append(keep - digits.size(), '0');
    // Only the first dropped digit decides, which rounds halves away from zero on the magnitude.
    // 1.25 at one place keeps "12", sees '5' and becomes "13".
    const bool roundUp = digits.size() > keep && digits[keep] >= '5';
    digits.resize(keep);
    if (roundUp) {
        int i = static_cast<int>(keep) - 1;
        // Carry example: 9.96 at one place keeps "99". Both nines turn to '0', a leading '1' is
        // inserted and point moves to 2, giving 10.0.
        while (i >= 0 && digits[static_cast<size_t>(i)] == '9')
            digits[static_cast<size_t>(i--)] = '0';
        if (i >= 0) {
            ++digits[static_cast<size_t>(i)];
        } else {
            digits.insert(0, 1, '1');
            ++point;
        }
    }
    Decimal d;
    d.intDigits = digits.substr(0, static_cast<size_t>(point));
    d.fracDigits = digits.substr(static_cast<size_t>(point));
    const auto nonZero = d.intDigits.find_first_not_of('0');
    // With the leading zeros stripped, a value under 1 has empty intDigits, and only minInt brings
    // back a "0".
    d.intDigits = nonZero == std::string::npos ? std::string() : d.intDigits.substr(nonZero);
    return d;
}

QString formatSection(const Decimal& d, const Section& s)
{
    QString intPart = QString::fromStdString(d.intDigits);
    if (intPart.size() < s.minInt)
        intPart = intPart.rightJustified(s.minInt, '0');
    QString fracPart = QString::fromStdString(d.fracDigits);
    // Trailing zeros are dropped down to minFrac. With maxFrac above 0 the separator is written
    // even when no decimals remain.
    while (fracPart.size() > s.minFrac && fracPart.endsWith('0'))
        fracPart.chop(1);
    QString t = s.prefix + intPart;
    if (s.maxFrac > 0)
        t += DecimalSeparator() + fracPart;
    return t + s.suffix;
}

QString formatPicture(double value, const QString& fmt)
{
    const int semi = fmt.indexOf(';');
    const Section positive = parseSection(semi < 0 ? fmt : fmt.left(semi));
    const bool hasNegative = semi >= 0;
    const Section negative = hasNegative ? parseSection(fmt.mid(semi + 1)) : positive;

    // The negative section's decimal count sets the rounding. With "##0.0;-##0.0", -0.04 rounds to
    // zero and the positive section writes "0.0".
    if (value < 0) {
        const Decimal d = roundDecimal(-value, negative.maxFrac);
        // A negative value that rounds to zero is written as zero, without a sign.
        if (!d.isZero())
            return hasNegative ? formatSection(d, negative) : QChar('-') + formatSection(d, positive);
    }
    return formatSection(roundDecimal(std::fabs(value), positive.maxFrac), positive);
}

QString fitRight(const QString& t, int width)
{
    if (t.size() > width)
        return QString(width, ' ');
    return t.rightJustified(width, ' ');
}

} // namespace

QString FormatDblRight(double value, const QString& fmt, int width)
{
    // roundDecimal expects a finite number, so NaN and infinities become blanks of the width.
    if (!std::isfinite(value))
        return QString(width, ' ');
    return fitRight(formatPicture(value, fmt), width);
}

QString FormatIntRight(int16_t value, const QString& fmt, int width)
{
    // Every int16 value converts exactly to double, so the same picture rules apply.
    return FormatDblRight(value, fmt, width);
}

QString Hex4(int32_t value)
{
    // The cast keeps a negative value's bits, so -1 gives FFFFFFFF. rightJustified pads but never
    // cuts, so 10 gives "000A".
    return QString::number(static_cast<uint32_t>(value), 16).toUpper().rightJustified(4, '0');
}

QString TempUnitLabelFor(int16_t tempunit)
{
    // Any nonzero tempunit gives Fahrenheit here.
    return tempunit != 0 ? QStringLiteral(" F ") : QStringLiteral(" C ");
}

void SetUnitLabels()
{
    State.Settings.TempUnitLabel = TempUnitLabelFor(State.Settings.tempunit);
    // windunit 2 is m/s, 1 mph and anything else km/h, as in MakeDisplayTexts.
    switch (State.Settings.windunit) {
    case 2: State.Settings.WindUnitLabel = QStringLiteral("m "); break;
    case 1: State.Settings.WindUnitLabel = QStringLiteral("M "); break;
    default: State.Settings.WindUnitLabel = QStringLiteral("K "); break;
    }
}

/*
 * Turns the stored readings into the fixed-length box texts. Each value is converted to the chosen
 * unit, clipped by bounded to its display bound and formatted right-aligned. Sentinel readings (a
 * wet sky sensor, the wind sensor's status codes, an unknown daylight condition) get texts of
 * their own instead of numbers.
 */
#include "DisplayTexts.h"

#include "Formatting.h"

namespace {

// Both sections show at least one integer digit and one decimal; in width 6 the widest bounded
// value, -999.0, just fits.
const QString TempPattern = QStringLiteral("##0.0;-##0.0");
const QChar Degree(0xB0);

// Whether a value equal to the bound already counts as reaching it.
enum class Reach { At, Beyond };

bool reachesUpper(double x, double bound, Reach reach)
{
    return reach == Reach::At ? x >= bound : x > bound;
}

bool reachesLower(double x, double bound, Reach reach)
{
    return reach == Reach::At ? x <= -bound : x < -bound;
}

// The shown value of reading x converted to v, within -bound..bound. A reading
// that is itself past a bound shows that bound whatever its conversion gives.
double bounded(double x, double v, double bound, Reach reach)
{
    if (reachesUpper(x, bound, reach))
        return bound;
    if (reachesLower(x, bound, reach))
        return -bound;
    if (reachesUpper(v, bound, reach))
        return bound;
    if (reachesLower(v, bound, reach))
        return -bound;
    return v;
}

// The words shown for the wind sensor's status codes -1 to -6.
QString windStatusWord(double speed)
{
    // Code n is at index n-1; codes -3 and -6 share the same word.
    static const char* const words[6] = {"Start Up  ", "Wet       ", "Unplug'd  ",
                                         "HeaterFail", "Shorted   ", "Unplug'd  "};
    for (int code = 1; code <= 6; ++code) {
        // The comparison is exact, so only a speed of precisely -1 to -6 counts as a status; -1.5
        // is formatted as a speed.
        if (speed == -code)
            return QString::fromLatin1(words[code - 1]);
    }
    return QString();
}

} // namespace

double LimitHumidity(double humidity)
{
    // Above 99.9 becomes 100 and below 0 becomes 0, so the three-place "##0" box never holds more
    // than "100".
    if (humidity > 99.9)
        return 100;
    if (humidity < 0)
        return 0;
    return humidity;
}

DisplayTexts MakeDisplayTexts(const HeadReadings& r, int16_t tempunit, int16_t windunit)
{
    const bool fahrenheit = tempunit == 1;
    // Fahrenheit applies factor and offset to absolute temperatures. The sky and wind-difference
    // values use only the factor, since a difference needs no offset.
    const double tempFactor = fahrenheit ? 9.0 / 5.0 : 1.0;
    const double tempOffset = fahrenheit ? 32.0 : 0.0;
    const QString tempSuffix = Degree + QString(fahrenheit ? QStringLiteral("F") : QStringLiteral("C"));
    double windFactor = 1.0;
    QString windSuffix = QStringLiteral(" kph");
    // Any windunit other than 1 or 2 keeps km/h.
    if (windunit == 2) {
        windFactor = 1.0 / 3.6;
        windSuffix = QStringLiteral(" m/s");
    } else if (windunit == 1) {
        windFactor = 1.0 / 1.6093;
        windSuffix = QStringLiteral(" mph");
    }

    const auto absoluteTemp = [&](double x, Reach reach) {
        return FormatDblRight(bounded(x, x * tempFactor + tempOffset, 999, reach), TempPattern, 6) + tempSuffix;
    };
    const auto speed = [&](double x) { return FormatDblRight(bounded(x, x * windFactor, 999, Reach::Beyond), TempPattern, 6); };

    DisplayTexts t;
    // -998 is the wet sky sensor's sentinel, so these texts are set directly and not formatted.
    if (r.RelSkyTemp == -998) {
        t.SkyTemp = QStringLiteral("Wet     ");
        t.SkyText = QStringLiteral(" -998.");
    } else {
        t.SkyText = FormatDblRight(bounded(r.RelSkyTemp, r.RelSkyTemp * tempFactor, 999, Reach::At), TempPattern, 6);
        t.SkyTemp = t.SkyText + tempSuffix;
    }
    t.AmbientTemp = absoluteTemp(r.AmbTemp, Reach::At);
    t.SensorTemp = absoluteTemp(r.CaseTemp, Reach::At);

    const QString word = windStatusWord(r.WindSpeed);
    if (!word.isEmpty()) {
        t.Wind = word;
        // The code itself is shown: WindSpeed -3 gives Wind "Unplug'd  " and WindText "   -3.".
        t.WindText = QStringLiteral("   %1.").arg(static_cast<int>(r.WindSpeed));
    } else {
        t.WindText = speed(r.WindSpeed);
        t.Wind = t.WindText + windSuffix;
    }

    t.Humidity = FormatDblRight(LimitHumidity(r.Humidity), QStringLiteral("##0"), 3) + '%';
    t.DewPointTemp = absoluteTemp(r.DewPoint, Reach::Beyond);
    // An unknown daylight condition (code 0) blanks all four places instead of showing a count.
    t.Daylight = r.DayCondCode == 0 ? QString(4, ' ') : FormatIntRight(r.DaylightADU, QStringLiteral("###0"), 4);
    // Only an upper cap; a negative heater value is formatted as it is.
    t.Heater = FormatDblRight(r.HeaterPct > 999 ? 999 : r.HeaterPct, QStringLiteral("##0"), 3) + '%';
    t.WindDif = FormatDblRight(bounded(r.WindTempDif, r.WindTempDif * tempFactor, 99.9, Reach::Beyond),
                               QStringLiteral("#0.0;-#0.0"), 5) +
                tempSuffix;
    t.DavisWind = speed(r.DavisWindKmh) + windSuffix;
    // The vane is capped only above and shown as whole degrees.
    t.DavisVane = FormatIntRight(r.DavisVane > 999 ? int16_t(999) : r.DavisVane, QStringLiteral("##0"), 3) + Degree;
    return t;
}

QString SensorHeadInfoText(const HeadIdentity& id)
{
    // Without a serial number the calibration statuses are not shown either.
    if (id.SerialText.isEmpty())
        return QString();
    return id.SerialText + ' ' + id.WetCalStatus + ' ' + id.ThermopileCalStatus;
}

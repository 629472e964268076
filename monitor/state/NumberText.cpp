#include "NumberText.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace {

template <typename T>
bool readWhole(const QString& text, T* value)
{
    double d;
    if (!ReadDouble(text, &d))
        return false;
    // The default rounding mode takes halves to the even neighbour.
    const double r = std::nearbyint(d);
    if (r < std::numeric_limits<T>::min() || r > std::numeric_limits<T>::max())
        return false;
    *value = static_cast<T>(r);
    return true;
}

} // namespace

bool ReadDouble(const QString& text, double* value)
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    bool ok = false;
    const double d = locale.toDouble(text, &ok);
    if (!ok || !std::isfinite(d))
        return false;
    *value = d;
    return true;
}

bool ReadInt16(const QString& text, int16_t* value)
{
    return readWhole(text, value);
}

bool ReadInt32(const QString& text, int32_t* value)
{
    return readWhole(text, value);
}

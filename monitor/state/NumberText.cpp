#include "NumberText.h"

#include <QLocale>

#include <cerrno>
#include <cmath>
#include <limits>

namespace {

template <typename T>
bool readWhole(const QString& text, T* value, int* error)
{
    double d;
    if (!ReadDouble(text, &d, error))
        return false;
    // The default rounding mode takes halves to the even neighbour.
    const double r = std::nearbyint(d);
    if (r < std::numeric_limits<T>::min() || r > std::numeric_limits<T>::max()) {
        if (error)
            *error = ERANGE;
        return false;
    }
    *value = static_cast<T>(r);
    return true;
}

} // namespace

bool ReadDouble(const QString& text, double* value, int* error)
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    bool ok = false;
    const double d = locale.toDouble(text, &ok);
    if (!ok || !std::isfinite(d)) {
        // Qt gives an infinity only for a number beyond the double's range;
        // the text "inf" itself converts, but is no number here.
        if (error)
            *error = !ok && std::isinf(d) ? ERANGE : EINVAL;
        return false;
    }
    *value = d;
    return true;
}

bool ReadInt16(const QString& text, int16_t* value, int* error)
{
    return readWhole(text, value, error);
}

bool ReadInt32(const QString& text, int32_t* value, int* error)
{
    return readWhole(text, value, error);
}

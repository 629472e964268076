/*
 * Pairs each property name of the two automation classes with a reader that fetches the member's
 * current value and wraps it in a QVariant for the bus. The value helpers choose the variant's
 * type: an enumeration goes as a 32-bit integer, an empty optional gives nothing, and any other
 * value keeps its own type. Each table is built once, on its first call, and is then handed out by
 * reference.
 */
#include "DBusProperties.h"

#include "Orvane.h"
#include "OrvaneII.h"

#include <cstdint>

namespace {

// Each member's value, typed so that the bus gets the member's own type.
template <typename T>
std::optional<QVariant> value(T v)
{
    // The enumeration's code is cast to int32_t, so the bus sees a plain integer rather than the
    // enum type.
    if constexpr (std::is_enum_v<T>)
        return QVariant::fromValue(static_cast<int32_t>(v));
    else
        return QVariant::fromValue(v);
}

// Partial ordering picks this overload for any std::optional because it is more specialised than
// the one above. Without it, the optional itself would be wrapped, and an overflow would not read
// as nothing.
template <typename T>
std::optional<QVariant> value(std::optional<T> v)
{
    if (!v)
        return std::nullopt;
    return QVariant::fromValue(*v);
}

} // namespace

const std::vector<DBusProperty>& OrvaneProperties()
{
    using namespace Orvane;
    // A function-local static is initialised once, on the first call, even with concurrent first
    // callers. The lambdas capture nothing, so each converts to the plain function pointer that
    // DBusProperty holds.
    static const std::vector<DBusProperty> properties{
        {"SkyCondition", [] { return value(SkyCondition()); }},
        {"RelSkyT", [] { return value(RelSkyT()); }},
        {"AmbientT", [] { return value(AmbientT()); }},
        {"SensorT", [] { return value(SensorT()); }},
        {"WetF", [] { return value(WetF()); }},
        {"HeatingF", [] { return value(HeatingF()); }},
        {"HeaterPercent", [] { return value(HeaterPercent()); }},
        {"CloudyThreshT", [] { return value(CloudyThreshT()); }},
        {"VCloudyThreshT", [] { return value(VCloudyThreshT()); }},
        {"Fahrenheit", [] { return value(Fahrenheit()); }},
        {"SecondsSinceGoodData", [] { return value(SecondsSinceGoodData()); }},
    };
    return properties;
}

const std::vector<DBusProperty>& OrvaneIIProperties()
{
    using namespace OrvaneII;
    // DataReady and RoofClose are functions rather than properties, so they do not appear in this
    // table.
    static const std::vector<DBusProperty> properties{
        {"SkyreneIIVersion", [] { return value(SkyreneIIVersion()); }},
        {"FirmwareVersion", [] { return value(FirmwareVersion()); }},
        {"CloudCondition", [] { return value(CloudCondition()); }},
        {"WindCondition", [] { return value(WindCondition()); }},
        {"RainCondition", [] { return value(RainCondition()); }},
        {"DayCondition", [] { return value(DayCondition()); }},
        {"RelSkyT", [] { return value(RelSkyT()); }},
        {"AmbientT", [] { return value(AmbientT()); }},
        {"SensorT", [] { return value(SensorT()); }},
        {"Wind", [] { return value(Wind()); }},
        {"HumidityPercent", [] { return value(HumidityPercent()); }},
        {"DewPointT", [] { return value(DewPointT()); }},
        {"DayLightV", [] { return value(DayLightV()); }},
        {"RainF", [] { return value(RainF()); }},
        {"WetF", [] { return value(WetF()); }},
        {"HeaterPercent", [] { return value(HeaterPercent()); }},
        {"CloudyThreshT", [] { return value(CloudyThreshT()); }},
        {"VCloudyThreshT", [] { return value(VCloudyThreshT()); }},
        {"WindyThreshSpeed", [] { return value(WindyThreshSpeed()); }},
        {"VWindyThreshSpeed", [] { return value(VWindyThreshSpeed()); }},
        {"DayThreshV", [] { return value(DayThreshV()); }},
        {"VDayThreshV", [] { return value(VDayThreshV()); }},
        {"RainThreshV", [] { return value(RainThreshV()); }},
        {"WetThreshV", [] { return value(WetThreshV()); }},
        {"Fahrenheit", [] { return value(Fahrenheit()); }},
        {"WindUnits", [] { return value(WindUnits()); }},
        {"Mph", [] { return value(Mph()); }},
        {"SecondsSinceGoodData", [] { return value(SecondsSinceGoodData()); }},
        {"RoofCloseRequested", [] { return value(RoofCloseRequested()); }},
    };
    return properties;
}

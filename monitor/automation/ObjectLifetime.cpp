/*
 * Keeps the creation and release rules of automation objects in State.Automation: a live-object
 * count capped at the int16_t maximum and, for OrvaneII objects, an instance number with its held
 * flag and data-ready slot. Creation checks every limit before it changes anything, so a refusal
 * leaves the state as it was. Release lowers the count and reports whether it reached zero under
 * start mode 2, which is the only case that clears ObjectCreated.
 */
#include "ObjectLifetime.h"

#include "Logging.h"
#include "MonitorState.h"

#include <algorithm>
#include <limits>

namespace ObjectLifetime {

namespace {

// The highest instance number, one below the number of data-ready slots.
constexpr int32_t LastSlot = static_cast<int32_t>(std::tuple_size_v<decltype(AutomationState::DataReadyFlags)>) - 1;

// A client refused here goes on; the monitor and the other clients do not notice.
Refusal refuse(const QString& text)
{
    DebugLog(QStringLiteral("E"), text + QStringLiteral(": creation refused"));
    return Refusal{text};
}

bool liveCountFull()
{
    return State.Automation.LiveObjects == std::numeric_limits<int16_t>::max();
}

void countCreation()
{
    ++State.Automation.LiveObjects;
    State.Automation.ObjectCreated = 1;
}

bool countRelease()
{
    AutomationState& a = State.Automation;
    --a.LiveObjects;
    if (a.LiveObjects != 0 || a.StartMode != 2)
        return false;
    a.ObjectCreated = 0;
    return true;
}

} // namespace

std::variant<std::monostate, Refusal> CreateOrvane()
{
    if (liveCountFull())
        return refuse(QStringLiteral("more than %1 automation objects").arg(std::numeric_limits<int16_t>::max()));
    countCreation();
    return std::monostate{};
}

std::variant<int32_t, Refusal> CreateOrvaneII()
{
    AutomationState& a = State.Automation;
    int32_t instance = a.LastInstanceIndex + 1;
    // With 101 slots and LastInstanceIndex at 100, the candidate 101 is past the end, so the
    // lowest slot whose held flag is false is taken instead.
    if (instance > LastSlot) {
        // Every number has been given once: the lowest released one comes again.
        const auto free = std::find(a.InstanceHeld.begin(), a.InstanceHeld.end(), false);
        if (free == a.InstanceHeld.end())
            return refuse(QStringLiteral("more than %1 instances of OrvaneII class").arg(LastSlot));
        instance = static_cast<int32_t>(free - a.InstanceHeld.begin());
    }
    if (liveCountFull())
        return refuse(QStringLiteral("more than %1 automation objects").arg(std::numeric_limits<int16_t>::max()));
    countCreation();
    // max keeps the highest number given so far, so reusing a lower number does not restart the
    // sequence.
    a.LastInstanceIndex = std::max(a.LastInstanceIndex, instance);
    a.InstanceHeld[static_cast<std::size_t>(instance)] = true;
    a.DataReadyFlags[static_cast<std::size_t>(instance)] = 0;
    return instance;
}

bool ReleaseOrvane()
{
    return countRelease();
}

bool ReleaseOrvaneII(int32_t instance)
{
    const auto slot = static_cast<std::size_t>(instance);
    // at throws std::out_of_range for a number outside the slots, and it does so before any count
    // changes.
    State.Automation.DataReadyFlags.at(slot) = -1;
    State.Automation.InstanceHeld.at(slot) = false;
    return countRelease();
}

} // namespace ObjectLifetime

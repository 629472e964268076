#include "NoDataWatch.h"

#include "Calibration.h"
#include "Logging.h"
#include "MonitorState.h"
#include "Report.h"
#include "clsProtocol.h"

#include <limits>

namespace {

// The tick count runs for years; it wraps around instead of overflowing, and
// differences of it are taken modulo 2^32 so that they stay right across the wrap.
int32_t nextTick(int32_t count)
{
    return static_cast<int32_t>(static_cast<uint32_t>(count) + 1u);
}

int32_t ticksBetween(int32_t later, int32_t earlier)
{
    return static_cast<int32_t>(static_cast<uint32_t>(later) - static_cast<uint32_t>(earlier));
}

void reopenLink()
{
    if (State.Settings.usbport == 0)
        return;
    DebugLog(QStringLiteral("0"), QStringLiteral("tmrTic - no data for 30 sec"));
    if (State.Link.Proto->OpenProtocol(State.Settings.usbport, 4800, QStringLiteral("c"))) {
        State.Link.ProtocolOpen = true;
    } else {
        ReportError(QStringLiteral("c cannot open protocol, correct port number?"));
        State.Link.ProtocolOpen = false;
    }
}

} // namespace

MsgIndicator TickNoDataWatch(NoDataWatch& watch)
{
    LinkState& link = State.Link;
    MsgIndicator indicator = MsgIndicator::Unchanged;

    link.TickCount = nextTick(link.TickCount);
    if (link.TicksSinceData == 0)
        indicator = MsgIndicator::Green;
    // Without data for years the count stops at its top instead of wrapping
    // back to "data just came".
    if (link.TicksSinceData < std::numeric_limits<int32_t>::max())
        ++link.TicksSinceData;
    if (link.StartupCountdown > 0)
        --link.StartupCountdown;

    watch.NoData = link.TicksSinceData > 480 && !watch.Starting;
    if (!watch.NoData)
        watch.LastOpenTick = link.TickCount;
    if (watch.NoData) {
        indicator = MsgIndicator::Red;
        AbandonCalibration();
    } else if (link.TicksSinceData > 4.8) {
        indicator = MsgIndicator::Background;
    }

    if (ticksBetween(link.TickCount, watch.LastOpenTick) > 480 && link.ProtocolOpen && watch.NoData) {
        reopenLink();
        watch.LastOpenTick = link.TickCount;
    }

    if (State.Automation.StartMode == 0)
        State.Automation.StartMode = static_cast<int16_t>(State.Automation.ObjectCreated + 1);
    return indicator;
}

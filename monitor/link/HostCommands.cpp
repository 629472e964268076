#include "HostCommands.h"

#include "MonitorState.h"
#include "clsProtocol.h"

#include <cmath>
#include <optional>

namespace {

// x in tenths as the head takes it: rounded to the nearest whole number with
// halves to the even one; nothing when it leaves the 16-bit range.
std::optional<int> tenths(double x)
{
    const double y = x * 10;
    double r = std::round(y);
    if (std::fabs(y - std::trunc(y)) == 0.5)
        r = 2 * std::round(y / 2);
    if (!(r >= -32768 && r <= 32767))
        return std::nullopt;
    return static_cast<int>(r);
}

} // namespace

QString ThresholdsCommand()
{
    const HeadThresholds& t = State.Thresholds;
    QString cmd = CmdThresholds;
    for (double x : {t.CloudyThresh, t.VCloudyThresh, t.WindyThresh, t.VWindyThresh}) {
        const std::optional<int> v = tenths(x);
        if (!v)
            return QString();
        cmd += ' ' + QString::number(*v);
    }
    for (int16_t v : {t.RainThresh, t.WetThresh, t.DayThresh, t.VDayThresh})
        cmd += ' ' + QString::number(v);
    return cmd;
}

void SendThresholds()
{
    // Not the clear/cloudy threshold being 0 (the head allows it) but the
    // thresholds not being the head's decides: before an identity message,
    // or after one that failed partway, the values are not to be sent.
    if (!State.Identity.ThresholdsKnown)
        return;
    const QString cmd = ThresholdsCommand();
    if (cmd.isEmpty())
        return;
    State.Link.Proto->SendMsg(cmd);
}

QString CommandForLog(const QString& msg)
{
    const QString prefix = CmdSetSerial + ' ';
    if (!msg.startsWith(prefix))
        return msg;
    QString shown = msg;
    const int start = static_cast<int>(prefix.size());
    int end = static_cast<int>(shown.indexOf(' ', start));
    if (end < 0)
        end = static_cast<int>(shown.size());
    for (int k = start; k < end; ++k)
        shown[k] = '*';
    return shown;
}

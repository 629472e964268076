/*
 * Two timer steps share the alert levels in State.Alert. BeepTick runs a three-phase beep pattern
 * and then checks for a silent head. SoundTick plays one file per level. When the head is silent,
 * showNoData sets every condition code to unknown. It sets both levels to 1 only if some
 * alert-condition box is ticked.
 */
#include "Alerts.h"

#include "Beeper.h"
#include "Conditions.h"
#include "MonitorState.h"
#include "SoundPlayer.h"

namespace {

constexpr int NoDataTicks = 480;
constexpr int AlertForBoxes = 12;
constexpr int BeeperType = 1;
constexpr int SoundType = 2;

bool anyAlertFor(const StatusDisplay& display)
{
    for (int i = 0; i < AlertForBoxes; ++i)
        if (display.AlertFor(i))
            return true;
    return false;
}

// The head has gone silent: every condition becomes unknown. The daylight
// box and its alert boxes are treated like the other three categories.
void showNoData(StatusDisplay& display)
{
    const QString noMsgs = QStringLiteral("No Msg's");
    const bool alerted = anyAlertFor(display);
    // Level 1 gives the short 2000 Hz beep and notify.WAV on the following ticks.
    State.Alert.BeepLevel = alerted ? 1 : 0;
    State.Alert.SoundLevel = State.Alert.BeepLevel;
    if (alerted)
        ShowConditionWarning(display, noMsgs, 2);
    else
        ShowCondition(display, noMsgs, 2);
    // The rain box 2 carries the message, and the other three boxes are blanked.
    for (int16_t box : {0, 1, 3})
        ShowCondition(display, QString(), box);

    HeadReadings& r = State.Readings;
    r.CloudCondCode = cloudUnknown;
    r.WindCondCode = windUnknown;
    r.RainCondCode = rainUnknown;
    r.SkyCondCode = skyUnknown;
    r.DayCondCode = dayUnknown;
    display.ClearRainWetShapes();
}

} // namespace

void BeepTick(StatusDisplay& display, Beeper& beeper)
{
    AlertState& a = State.Alert;
    // The phase runs 1, 2, 0, 1, and so on, so each three ticks give two beeps and one rest.
    a.BeepPhase = (a.BeepPhase + 1) % 3;
    if (a.BeepPhase != 2 && display.AlertType(BeeperType)) {
        if (a.BeepLevel == 2)
            beeper.beep(500, 450);
        else if (a.BeepLevel == 1)
            beeper.beep(2000, 250);
    }
    // The check waits until the start-up count-down reaches 0, so the gap before the first record
    // never shows "No Msg's".
    if (State.Link.StartupCountdown == 0 && State.Link.TicksSinceData > NoDataTicks)
        showNoData(display);
}

void SoundTick(const StatusDisplay& display, SoundPlayer& player)
{
    if (!display.AlertType(SoundType))
        return;
    if (State.Alert.SoundLevel == 1)
        player.play(QStringLiteral("notify.WAV"));
    else if (State.Alert.SoundLevel == 2)
        player.play(QStringLiteral("wet.WAV"));
}

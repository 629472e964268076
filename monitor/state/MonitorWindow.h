#pragma once
// What the modules below the user interface need of the main window. The main
// window implements it and start-up hands it to the shared state, so that the
// logs, the link and start-up can reach the window without depending on it.

#include <QString>

#include <array>
#include <cstdint>

// The choices that the settings store takes from the window itself.
struct WindowChoices {
    bool OnScreen = false;  // false for a minimized window
    int32_t TopTwips = 0;
    int32_t LeftTwips = 0;
    int16_t OnTop = 0;                     // chkOnTop
    std::array<int16_t, 9> AlertFor{};     // chkAlertFor 0 to 8
    std::array<int16_t, 3> AlertType{};    // chkAlertType 0 to 2
};

class MonitorWindow {
public:
    virtual ~MonitorWindow() = default;

    // Loads the window on its first use: runs its load handler once.
    virtual void EnsureLoaded() = 0;
    // Applies the loaded settings to the window (after the settings load).
    virtual void InstallReg() = 0;
    // The window's part of every poll tick.
    virtual void tmrTic() = 0;
    // Gives the window the height of the chosen size.
    virtual void ApplyWindowSize() = 0;
    // The bodies of the beep (700 ms) and sound (1400 ms) timers.
    virtual void BeepTick() = 0;
    virtual void SoundTick() = 0;
    // The error line, the fifth status box; colour is &HBBGGRR.
    virtual void SetErrorLine(const QString& text, uint32_t colour, int fontSize) = 0;
    // The box that shows the time of the last error.
    virtual void SetLastError(const QString& timeStamp) = 0;
    // Shows the replay box and the button that removes the recorded log.
    virtual void ShowSimulating() = 0;
    // Unloads every window at shut-down.
    virtual void UnloadAll() = 0;
    // Position, on-top and alert boxes as they stand, for the settings store.
    virtual WindowChoices SavedChoices() const = 0;
    // The service box txtDebug (the link empties it when a memory dump comes).
    virtual void SetDebugText(const QString&) {}

    // What a calibration shows: the phase and count boxes txtCalibratePhase
    // and txtCalibrateCount, the emptied serial-number box at its end, and its
    // notice in a condition box (0 to 3), green as a good condition.
    virtual void SetCalibratePhase(const QString&) {}
    virtual void SetCalibrateCount(const QString&) {}
    virtual void ClearNewSerialNum() {}
    virtual void ShowConditionGoodAlert(const QString&, int16_t) {}

    // What the record parser drives after each data record.
    // Refreshes the reading boxes from the shared readings; limits the stored
    // humidity to 0..100.
    virtual void showdata() = 0;
    // Condition words, colours and alert levels of the last good record.
    virtual void ReportConditions() = 0;
    // lblRoofClose: "Requesting Roof Close" or empty.
    virtual void SetRoofCloseLabel(const QString& text) = 0;
    // txtDMsg1 to txtDMsg4: raw slices of the last data record.
    virtual void SetDebugBoxes(const QString& m1, const QString& m2, const QString& m3, const QString& m4) = 0;
    // The window's background colour, &HBBGGRR.
    virtual uint32_t BackgroundColour() const = 0;
    // Fill colours (&HBBGGRR) of the rain and wet indicators shaRain and shaWet.
    virtual void SetRainShape(uint32_t colour) = 0;
    virtual void SetWetShape(uint32_t colour) = 0;
    // Starting: true from the window's load until the first good record.
    virtual void SetStarting(bool starting) = 0;
};

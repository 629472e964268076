#pragma once
// The monitor's firmware reload: the link steps off the port, the boot-loader
// dialogue runs in fast mode on a serial control of its own, and the link
// comes back on the same port with its protocol state as it was.

#include "SerialControl.h"

#include <QString>

#include <cstdint>

class clsComPort;

// What the reload shows and talks through; the setup dialog provides it.
class FirmwareLoadView {
public:
    virtual ~FirmwareLoadView() = default;
    virtual void ShowProgress(const QString& text) = 0;
    virtual void ShowBootLoaderVersion(const QString& text) = 0;
    // The boot loader's own serial control.
    virtual SerialControl& comBoot() = 0;
};

// A head whose boot loader never shows itself would keep the link off for
// good: the wait for it ends after this long.
inline constexpr int BootActiveWaitMs = 30000;

// Reloads the head's firmware from firmwpath through port portnum, with the
// link's serial port ComPort off the line meanwhile.
void LoadFirmware(const QString& firmwpath, clsComPort& ComPort, int16_t portnum, FirmwareLoadView& view);

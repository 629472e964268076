#pragma once
// Which device a COM port number means here.

#include <QString>

// COM port n is the device that $XDG_CONFIG_HOME/TarnwickSystems/ports/COM<n>
// links to (a link made by the user or by a test); without that link it is
// /dev/ttyUSB<n-1>.
QString PortDevicePath(int portnum);

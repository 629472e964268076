// The firmware loader program: its window, then the message loop until the
// window is closed.

#include "frmOrvaneII_Firmware_Loader.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    frmOrvaneII_Firmware_Loader window;
    window.show();
    return app.exec();
}

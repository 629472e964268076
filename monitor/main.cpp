// The monitor program: the main window, start-up, then the message loop.

#include "AutomationServer.h"
#include "MonitorState.h"
#include "Shutdown.h"
#include "TerminationSignals.h"
#include "XMain.h"
#include "frmSkyrene.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // The program ends only through EndProgram, never by its last window closing.
    app.setQuitOnLastWindowClosed(false);
    frmSkyrene window;
    State.Window = &window;
    InstallEndProgram(EndProgramSteps);
    // Ctrl-C and SIGTERM are ends the user chose.
    WatchTerminationSignals([] { EndProgram(EXIT_SUCCESS); });
    InstallServerStart(StartAutomationServer);
    Main();
    return app.exec();
}

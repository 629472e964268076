// The monitor started with a stored port, a choice changed in its window, the
// monitor ended through its shut-down and started again: the choice is kept.

#include "AudioFakes.h"
#include "Fakes.h"
#include "HeadMessages.h"
#include "HeadSim.h"
#include "MonitorState.h"
#include "Shutdown.h"
#include "StoredSettings.h"
#include "TempHome.h"
#include "XMain.h"
#include "clsProtocol.h"
#include "frmSkyrene.h"

#include <QCheckBox>
#include <QDir>

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// The first run takes place in a child process through EXPECT_EXIT. By googletest's convention, a
// suite named with the DeathTest suffix runs before other suites.
class RestartDeathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir(TestHome() + "/Documents/SkyreneII").removeRecursively();
        QMap<QString, QString> keys = FullStoredSettings();
        // Port 8 matches the simulated head, and cafd stored as 0 makes alert box 6 start
        // unchecked.
        keys.insert("usbport", "8");
        keys.insert("cafd", "0");  // Dry: box 6
        WriteStoredSettings(keys);
        ASSERT_TRUE(head.start());
    }

    RecordingBeeper beeper;
    RecordingSoundPlayer player;
    headsim::HeadSim head{8};
};

TEST_F(RestartDeathTest, AChoiceMadeInTheWindowIsKeptForTheNextRun)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    // The child exits with 3 if start-up left the link closed or the box checked, and with 4 if
    // close returns. Only an exit code of 0, reached during the shut-down, passes.
    EXPECT_EXIT(
        {
            frmSkyrene window;
            State.Window = &window;
            InstallEndProgram(EndProgramSteps);
            Main();
            if (!State.Link.ProtocolOpen || window.chkAlertFor[6]->isChecked())
                std::_Exit(3);
            window.chkAlertFor[6]->click();
            window.close();  // the unload handler shuts the monitor down
            std::_Exit(4);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_TRUE(head.observed().hasFrame("c")) << "the first run talked to the head on the stored port";
    EXPECT_EQ(StoredSetting("cafd"), "1");
    EXPECT_EQ(StoredSetting("usbport"), "8");
    const QString logs = TestHome() + "/Documents/SkyreneII/";
    QStringList debugLines;
    // The dated debug logs taken together, and the long-term log, must each hold exactly one
    // shut-down line.
    for (const QString& name : QDir(logs).entryList({"20*.txt"}, QDir::Files))
        debugLines += ReadLines(logs + name);
    for (const QStringList& lines : {debugLines, ReadLines(logs + "longtermlog.txt")})
        EXPECT_EQ(lines.filter("   SkyreneII Shut Down").size(), 1) << "closing the window shuts down once";

    // The second run takes place in the test process itself, so its timers, protocol and state are
    // released by hand at the end.
    frmSkyrene window;
    FreshState(&window);
    Main();
    EXPECT_TRUE(window.chkAlertFor[6]->isChecked());
    EXPECT_TRUE(State.Link.ProtocolOpen);
    for (int id : {State.Link.PollTimerId, State.Link.SoundTimerId, State.Link.BeepTimerId})
        Timers::current().KillTimer(id);
    State.Link.Proto->CloseProtocol();
    delete State.Link.Proto;
    ClearMonitorState();
}

} // namespace

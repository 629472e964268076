#include "frmSkyrene.h"

#include "ColourHelpers.h"
#include "DisplayTexts.h"
#include "MonitorState.h"
#include "Shutdown.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>

frmSkyrene::frmSkyrene()
{
    auto* grid = new QGridLayout(this);
    static const char* const tips[5] = {"cloud status messages", "wind status messages", "rain status messages",
                                        "daylight status messages", "error messages"};
    for (int i = 0; i < 5; ++i) {
        txtAlertAlarmError[i] = new QLineEdit(this);
        txtAlertAlarmError[i]->setReadOnly(true);
        txtAlertAlarmError[i]->setToolTip(QString::fromLatin1(tips[i]));
        grid->addWidget(txtAlertAlarmError[i], i, 0, 1, 2);
    }
    grid->addWidget(new QLabel(QStringLiteral("Last Error"), this), 5, 0);
    txtLastError = new QLineEdit(this);
    txtLastError->setReadOnly(true);
    grid->addWidget(txtLastError, 5, 1);
    txtSimulating = new QLineEdit(QStringLiteral("SIMULATING"), this);
    txtSimulating->setReadOnly(true);
    txtSimulating->setVisible(false);
    grid->addWidget(txtSimulating, 6, 0);
    cmdRemoveSim = new QPushButton(QStringLiteral("Remove Sim.File"), this);
    cmdRemoveSim->setVisible(false);
    grid->addWidget(cmdRemoveSim, 6, 1);
}

void frmSkyrene::EnsureLoaded()
{
    if (!loaded) {
        loaded = true;
        Form_Load();
    }
}

void frmSkyrene::Form_Load()
{
    State.Link.StartupCountdown = 80;
    State.Alert.ErrorLineCountdown = 0;
    State.Link.TicksSinceData = 160;
    State.Cal.CalPhase = 0;
    Starting = true;
    setWindowTitle(QStringLiteral("SkyreneII  V") + ProgramVersion);
    show();
}

void frmSkyrene::Form_Unload()
{
    if (!State.Link.ShuttingDown)
        EndProgram();
}

void frmSkyrene::closeEvent(QCloseEvent* event)
{
    Form_Unload();
    event->accept();
}

void frmSkyrene::InstallReg()
{
    EnsureLoaded();
}

void frmSkyrene::tmrTic()
{
}

void frmSkyrene::ApplyWindowSize()
{
}

void frmSkyrene::BeepTick()
{
}

void frmSkyrene::SoundTick()
{
}

void frmSkyrene::SetErrorLine(const QString& text, uint32_t colour, int fontSize)
{
    QLineEdit* box = txtAlertAlarmError[4];
    SetTextColour(box, colour);
    QFont font = box->font();
    font.setPointSize(fontSize);
    box->setFont(font);
    box->setText(text);
}

void frmSkyrene::SetLastError(const QString& timeStamp)
{
    txtLastError->setText(timeStamp);
}

void frmSkyrene::ShowSimulating()
{
    txtSimulating->setVisible(true);
    cmdRemoveSim->setVisible(true);
}

void frmSkyrene::UnloadAll()
{
    close();
}

void frmSkyrene::showdata()
{
    State.Readings.Humidity = LimitHumidity(State.Readings.Humidity);
}

void frmSkyrene::ReportConditions()
{
}

void frmSkyrene::SetRoofCloseLabel(const QString&)
{
}

void frmSkyrene::SetDebugBoxes(const QString&, const QString&, const QString&, const QString&)
{
}

uint32_t frmSkyrene::BackgroundColour() const
{
    const QColor c = palette().color(QPalette::Window);
    return static_cast<uint32_t>(c.red()) | static_cast<uint32_t>(c.green()) << 8 | static_cast<uint32_t>(c.blue()) << 16;
}

void frmSkyrene::SetRainShape(uint32_t)
{
}

void frmSkyrene::SetWetShape(uint32_t)
{
}

void frmSkyrene::SetStarting(bool starting)
{
    Starting = starting;
}

// The loader's window offscreen: its settings file from run to run, the file
// choice (browsed, dropped, typed), and the idle and busy states.

#include "Fakes.h"
#include "FlashFileBox.h"
#include "LoaderSettings.h"
#include "TempHome.h"
#include "frmOrvaneII_Firmware_Loader.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Each test builds its own loader windows against the settings file under TestHome, with message
// and file boxes answered by the dialogs member.
class LoaderWindow : public ::testing::Test {
protected:
    // Removing the settings folder makes every test a first run unless it writes the file itself.
    void SetUp() override { QDir(QFileInfo(settingsPath).absolutePath()).removeRecursively(); }

    void writeSettings(const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(settingsPath).absolutePath());
        QFile f(settingsPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray settingsBytes() const
    {
        QFile f(settingsPath);
        // An absent or unreadable file reads as empty, which the first-run test uses to show that
        // nothing was written yet.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString loadingMessage() const
    {
        return "An error occured while loading file " + settingsPath + ". The default settings will be loaded instead.";
    }

    const QString settingsPath = TestHome() + "/.config/TarnwickSystems/avrbl.txt";
    ScriptedDialogs dialogs;
};

TEST_F(LoaderWindow, StartsIdleWithItsControlsAndTheVersionInTheCaption)
{
    writeSettings("0\r\n\"\"\r\n");
    // Labels and the timer are checked on a window not yet shown; visibility is checked only after
    // show.
    frmOrvaneII_Firmware_Loader w;
    EXPECT_EQ(w.windowTitle(), "OrvaneII Firmware Loader - V 1.4");
    EXPECT_EQ(w.Frame1->title(), "Connection");
    EXPECT_EQ(w.Label4->text(), "Com Port Selection:");
    // Eight ports, Com 1 to Com 8, so a stored index runs from 0 to 7, with -1 for none.
    ASSERT_EQ(w.Combo1->count(), 8);
    EXPECT_EQ(w.Combo1->itemText(0), "Com 1");
    EXPECT_EQ(w.Combo1->itemText(7), "Com 8");
    EXPECT_EQ(w.cmdBrowse->text(), "&Browse");
    // In a button text "&&" shows a single ampersand, and a lone & marks the next letter as the
    // mnemonic.
    EXPECT_EQ(w.cmdDownload->text(), " Start Bootloader && &Download");
    EXPECT_EQ(w.cmdDownloadFast->text(), "Start Bootloader && &Fast Download");
    EXPECT_EQ(w.cmdCancelLoad->text(), "Cancel");
    EXPECT_EQ(w.cmdExit->text(), "E&xit");
    EXPECT_EQ(w.Label3->text(), "Status:");
    EXPECT_EQ(w.Label2->text(), "Idle");
    EXPECT_EQ(w.Label16->text(), "Sensor Head Loader Version: ");
    EXPECT_TRUE(w.Label14->text().isEmpty());
    EXPECT_EQ(w.Timer3->interval(), 1000);
    EXPECT_FALSE(w.Timer3->isActive());

    w.show();
    EXPECT_FALSE(w.cmdCancelLoad->isVisible());
    EXPECT_FALSE(w.Label16->isVisible());
    EXPECT_FALSE(w.Label14->isVisible());
    for (QWidget* c : {static_cast<QWidget*>(w.Combo1), static_cast<QWidget*>(w.txtFlashFile),
                       static_cast<QWidget*>(w.cmdBrowse), static_cast<QWidget*>(w.cmdDownload),
                       static_cast<QWidget*>(w.cmdDownloadFast), static_cast<QWidget*>(w.cmdExit)})
        EXPECT_TRUE(c->isVisible() && c->isEnabled()) << c->metaObject()->className();
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(LoaderWindow, AFirstRunWarnsOnceStartsOnComOneAndWritesTheFileWhenClosed)
{
    {
        // With no settings file the window warns once, under the title without the version, and
        // falls back to index 0 and an empty path.
        frmOrvaneII_Firmware_Loader w;
        EXPECT_EQ(dialogs.shown, QStringList{loadingMessage()});
        EXPECT_EQ(dialogs.titles, QStringList{"OrvaneII Firmware Loader"});
        EXPECT_EQ(dialogs.icons, std::vector{Dialogs::Icon::Warning});
        EXPECT_EQ(w.Combo1->currentIndex(), 0);
        EXPECT_TRUE(w.txtFlashFile->text().isEmpty());
        EXPECT_TRUE(settingsBytes().isEmpty()) << "the settings are written only when the window closes";
        w.show();
        w.cmdExit->click();
        EXPECT_FALSE(w.isVisible());
    }
    // The defaults are written on close in the usual form: the index, CR LF, the quoted path, CR
    // LF.
    EXPECT_EQ(settingsBytes(), QByteArray("0\r\n\"\"\r\n"));
    EXPECT_EQ(dialogs.shown.size(), 1);
}

TEST_F(LoaderWindow, ThePortAndPathChosenInOneRunAreTheNextRunsStart)
{
    // A comma and letters outside ASCII check that the path survives the write and the next read
    // unchanged.
    const QString path = TestHome() + "/fw, new/Prüfung Ωmega.hex";
    writeSettings("0\r\n\"\"\r\n");
    {
        frmOrvaneII_Firmware_Loader w;
        w.Combo1->setCurrentIndex(2);
        w.txtFlashFile->setText(path);
        w.close();
    }
    // The path is stored in the file system's encoding, QFile::encodeName, not as Latin-1.
    EXPECT_EQ(settingsBytes(), "2\r\n\"" + QFile::encodeName(path) + "\"\r\n");
    frmOrvaneII_Firmware_Loader next;
    EXPECT_EQ(next.Combo1->currentText(), "Com 3");
    EXPECT_EQ(next.txtFlashFile->text(), path);
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(LoaderWindow, ABadSettingsFileWarnsAndLoadsTheDefaults)
{
    // Each file is refused as a whole: even the good path in the first three is dropped for the
    // defaults.
    const char* bad[] = {
        "8\r\n\"/fw/a.hex\"\r\n",   // no "Com 9"
        "-2\r\n\"/fw/a.hex\"\r\n",
        "x\r\n\"/fw/a.hex\"\r\n",   // no number
        "3\r\n",                    // ends before the path
    };
    for (const char* bytes : bad) {
        writeSettings(bytes);
        // shown is cleared each round, so each window must warn exactly once.
        dialogs.shown.clear();
        frmOrvaneII_Firmware_Loader w;
        EXPECT_EQ(dialogs.shown, QStringList{loadingMessage()}) << bytes;
        EXPECT_EQ(w.Combo1->currentIndex(), 0) << bytes;
        EXPECT_TRUE(w.txtFlashFile->text().isEmpty()) << bytes;
    }
}

TEST_F(LoaderWindow, IndexMinusOneIsTakenAndSelectsNoPort)
{
    writeSettings("-1\r\n\"/fw/a.hex\"\r\n");
    frmOrvaneII_Firmware_Loader w;
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_EQ(w.Combo1->currentIndex(), -1);
    EXPECT_EQ(w.txtFlashFile->text(), "/fw/a.hex");
    w.close();
    // -1 is written back just as it was read.
    EXPECT_EQ(settingsBytes(), QByteArray("-1\r\n\"/fw/a.hex\"\r\n"));
}

TEST_F(LoaderWindow, ASettingsFileThatCannotBeWrittenIsReportedAndTheWindowStillCloses)
{
    // A folder at the file's path makes the save fail, while the load falls back to the defaults.
    QDir().mkpath(settingsPath);  // a folder where the file should be
    frmOrvaneII_Firmware_Loader w;
    w.show();
    // The load warning from construction is cleared so that only the save's box is checked.
    dialogs.shown.clear();
    dialogs.icons.clear();
    w.close();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(dialogs.shown, QStringList{"An error occured while saving file " + settingsPath});
    EXPECT_EQ(dialogs.icons, std::vector{Dialogs::Icon::Warning});
    // titles still holds the load warning's title, so only the last one is checked.
    EXPECT_EQ(dialogs.titles.last(), "OrvaneII Firmware Loader");
}

TEST_F(LoaderWindow, BrowseOffersHexAndBinFilesAndCancelLeavesTheBox)
{
    writeSettings("0\r\n\"/fw/old.hex\"\r\n");
    frmOrvaneII_Firmware_Loader w;
    // The first browse answers with no file, which leaves the box as it was; the second picks a
    // .bin file.
    dialogs.files = {std::nullopt, QString("/fw/new.bin")};

    w.cmdBrowse->click();
    EXPECT_EQ(w.txtFlashFile->text(), "/fw/old.hex");
    w.cmdBrowse->click();
    EXPECT_EQ(w.txtFlashFile->text(), "/fw/new.bin");

    ASSERT_EQ(dialogs.fileDialogs.size(), 2u);
    const Dialogs::FileChoice& c = dialogs.fileDialogs[0];
    EXPECT_EQ(c.title, "Select File to Download");
    EXPECT_EQ(c.filter, "Hex Files (*.hex);;Binary Files (*.bin)");
    EXPECT_EQ(c.defaultSuffix, "hex");
    // The dialog opens at the path that is in the box at that moment.
    EXPECT_EQ(c.startPath, "/fw/old.hex");
}

// Drops the mime data on the box as a window system would: enter, then drop.
bool drop(FlashFileBox* box, QMimeData* data)
{
    // The drop lands in the middle of the box; the enter event takes an integer point and the drop
    // a floating one.
    const QPointF at(box->width() / 2.0, box->height() / 2.0);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &enter);
    QDropEvent dropped(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &dropped);
    // True only when the box accepts both the enter and the drop.
    return enter.isAccepted() && dropped.isAccepted();
}

TEST_F(LoaderWindow, ADropLeavesTheLastDroppedFileAndIgnoresOtherData)
{
    writeSettings("0\r\n\"/fw/old.hex\"\r\n");
    frmOrvaneII_Firmware_Loader w;
    w.show();

    // Plain text and a remote URL are both refused and leave the path as it was.
    QMimeData text;
    text.setText("inserted");
    EXPECT_FALSE(drop(w.txtFlashFile, &text));
    QMimeData remote;
    remote.setUrls({QUrl("https://example.org/fw.hex")});
    EXPECT_FALSE(drop(w.txtFlashFile, &remote));
    EXPECT_EQ(w.txtFlashFile->text(), "/fw/old.hex");

    QMimeData files;
    // Of the three local files the last is taken; the remote URL and the text that come with them
    // are ignored.
    files.setUrls({QUrl::fromLocalFile("/fw/one.hex"), QUrl::fromLocalFile("/fw/two.hex"),
                   QUrl::fromLocalFile("/fw/three.hex"), QUrl("https://example.org/four.hex")});
    files.setText("also text");
    EXPECT_TRUE(drop(w.txtFlashFile, &files));
    EXPECT_EQ(w.txtFlashFile->text(), "/fw/three.hex");
}

TEST_F(LoaderWindow, ThePathBoxSelectsItsWholeTextWhenItGetsTheFocus)
{
    writeSettings("0\r\n\"/fw/old.hex\"\r\n");
    frmOrvaneII_Firmware_Loader w;
    // Qt selects on a Tab of its own; the box does it for every way in.
    for (const Qt::FocusReason reason : {Qt::TabFocusReason, Qt::ActiveWindowFocusReason, Qt::OtherFocusReason}) {
        // Deselecting first makes each focus reason select the text afresh.
        w.txtFlashFile->deselect();
        QFocusEvent in(QEvent::FocusIn, reason);
        QCoreApplication::sendEvent(w.txtFlashFile, &in);
        EXPECT_EQ(w.txtFlashFile->selectedText(), "/fw/old.hex") << reason;
    }
}

TEST_F(LoaderWindow, BusyLeavesOnlyCancelAndBrowseAndIdleGivesTheWindowBack)
{
    writeSettings("0\r\n\"/fw/a.hex\"\r\n");
    frmOrvaneII_Firmware_Loader w;
    w.show();
    // A count shown before the busy state stays visible through it, and the idle state must then
    // both hide and clear it.
    w.Label14->setText("12");
    w.Label14->show();

    // Busy leaves Browse enabled while the path box and the port list are locked.
    w.SetBusyState();
    EXPECT_TRUE(w.cmdCancelLoad->isVisible() && w.cmdCancelLoad->isEnabled());
    EXPECT_FALSE(w.cmdDownload->isVisible());
    EXPECT_FALSE(w.cmdDownloadFast->isVisible());
    EXPECT_FALSE(w.cmdExit->isEnabled());
    EXPECT_FALSE(w.txtFlashFile->isEnabled());
    EXPECT_FALSE(w.Combo1->isEnabled());
    EXPECT_TRUE(w.cmdBrowse->isEnabled());
    // The busy state clears the status, and the idle state sets it back to "Idle".
    EXPECT_TRUE(w.Label2->text().isEmpty());
    EXPECT_TRUE(w.Label14->isVisible()) << "a download shows the lines remaining";

    w.SetIdleState();
    EXPECT_FALSE(w.cmdCancelLoad->isVisible());
    for (QWidget* c : {static_cast<QWidget*>(w.cmdDownload), static_cast<QWidget*>(w.cmdDownloadFast),
                       static_cast<QWidget*>(w.cmdExit), static_cast<QWidget*>(w.txtFlashFile),
                       static_cast<QWidget*>(w.Combo1), static_cast<QWidget*>(w.cmdBrowse)})
        EXPECT_TRUE(c->isVisible() && c->isEnabled()) << c->metaObject()->className();
    EXPECT_EQ(w.Label2->text(), "Idle");
    EXPECT_FALSE(w.Label14->isVisible());
    EXPECT_TRUE(w.Label14->text().isEmpty());
}

} // namespace

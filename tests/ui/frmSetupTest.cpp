// The setup dialog on the offscreen platform.

#include "Fakes.h"
#include "MonitorState.h"
#include "frmSetup.h"

#include <QFontDatabase>
#include <QGroupBox>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

// The top edge of a control in the dialog's coordinates.
int topOf(const frmSetup& dialog, const QWidget* control)
{
    return control->mapTo(&dialog, QPoint(0, 0)).y();
}

TEST(SetupLayout, RowsStandInTheirOrderWithTheFirmwareSectionLast)
{
    frmSetup dialog;
    dialog.layout()->activate();
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "SkyreneII Setup");

    const QWidget* rows[] = {dialog.txtCloudyThresh, dialog.fraTUnits,        dialog.txtWindyThresh,
                             dialog.Frame1,          dialog.txtDayThresh,     dialog.txtRainThresh,
                             dialog.txtSensorHeadInfo, dialog.txtComPort,     dialog.Frame2,
                             dialog.cmdOK,           dialog.cmdFirmwFile,     dialog.txtBootLVers,
                             dialog.txtProgress,     dialog.cmdLoadF};
    for (size_t i = 1; i < std::size(rows); ++i)
        EXPECT_LT(topOf(dialog, rows[i - 1]), topOf(dialog, rows[i])) << i;
    // Side by side in their rows.
    const std::pair<const QWidget*, const QWidget*> pairs[] = {
        {dialog.txtCloudyThresh, dialog.txtVCloudyThresh}, {dialog.txtWindyThresh, dialog.txtVwindythresh},
        {dialog.txtDayThresh, dialog.txtVDayThresh},       {dialog.txtRainThresh, dialog.txtWetThresh},
        {dialog.txtSensorHeadInfo, dialog.txtFirmWVersion}, {dialog.txtComPort, dialog.cmdDataFile},
        {dialog.cmdOK, dialog.cmdCancel},                  {dialog.cmdLoadF, dialog.cmdYes},
        {dialog.cmdYes, dialog.cmdNo}};
    for (const auto& [left, right] : pairs) {
        EXPECT_EQ(topOf(dialog, left) + left->height() / 2, topOf(dialog, right) + right->height() / 2);
        EXPECT_LT(left->mapTo(&dialog, QPoint()).x(), right->mapTo(&dialog, QPoint()).x());
    }

    EXPECT_TRUE(dialog.cmdOK->isDefault());
    EXPECT_FALSE(dialog.cmdYes->isEnabled());
    EXPECT_FALSE(dialog.cmdNo->isEnabled());
    const QString fixedFamily = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    for (const QLineEdit* box : {dialog.txtCloudyThresh, dialog.txtWetThresh, dialog.txtComPort, dialog.txtFirmWVersion})
        EXPECT_EQ(box->font().family(), fixedFamily);
    EXPECT_EQ(dialog.optTUnits[1]->text(), "°F");
    EXPECT_EQ(dialog.optWUnits[2]->text(), "m/s");
    EXPECT_EQ(dialog.optDataFileType[1]->toolTip(), "use the old format in the data file");
}

} // namespace

/*
 * Gathers the window's choices for saving: on screen when not minimized, the frame's top-left
 * corner in twips, and each check box as 1 or 0.
 */
#include "frmSkyrene.h"

#include "Screen.h"

#include <QCheckBox>

WindowChoices frmSkyrene::SavedChoices() const
{
    WindowChoices c;
    c.OnScreen = !isMinimized();
    const QPoint topLeft = frameGeometry().topLeft();
    c.TopTwips = PixelsToTwips(topLeft.y());
    c.LeftTwips = PixelsToTwips(topLeft.x());
    c.OnTop = chkOnTop->isChecked() ? 1 : 0;
    for (size_t i = 0; i < c.AlertFor.size(); ++i)
        c.AlertFor[i] = chkAlertFor[i]->isChecked() ? 1 : 0;
    for (size_t i = 0; i < c.AlertType.size(); ++i)
        c.AlertType[i] = chkAlertType[i]->isChecked() ? 1 : 0;
    return c;
}

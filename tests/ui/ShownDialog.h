#pragma once
// Runs test steps while the setup dialog is shown: its modal loop is entered
// by `open` (start() by default), the steps run inside it and must close it.

#include "frmSetup.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

inline void whileShown(frmSetup& dialog, const std::function<void()>& inside,
                       const std::function<void()>& open = {})
{
    bool ran = false;
    QTimer::singleShot(0, &dialog, [&] {
        ran = true;
        EXPECT_TRUE(dialog.isVisible());
        inside();
        if (dialog.isVisible()) {
            ADD_FAILURE() << "the dialog is still shown";
            dialog.hide();
        }
    });
    if (open)
        open();
    else
        dialog.start();
    EXPECT_TRUE(ran);
}

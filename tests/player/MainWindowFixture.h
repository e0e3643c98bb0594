// The main window under test: built on default settings (no settings file, default branding),
// with menus and modal dialogs handed to the test instead of waiting for a user.
#pragma once

#include "CConfiguration.h"
#include "TestEnvironment.h"
#include "Vantor.h"
#include "WaitFor.h"
#include "ui_Vantor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <functional>
#include <memory>

namespace playertest {


inline void resetSettings(int oemCode = 0)
{
    QFile::remove(CConfiguration::settingsFilePath());
    configuration.oemCode = oemCode;
    configuration.styleSheetText.clear();
    configuration.skinInEffect = -1;
    configuration.loadSettings();
}

class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetSettings();
        build();
    }
    void TearDown() override
    {
        window.reset();
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        resetSettings();
    }
    // A new window on the settings and branding in effect now.
    void build()
    {
        window.reset();
        window = std::make_unique<Vantor>();
        f = window->form();
        window->setMenuRunner([this](QMenu* menu, QPoint at) {
            lastMenu = menu;
            lastMenuAt = at;
            if (onMenu)
                onMenu(menu);
        });
        window->setDialogRunner([this](QDialog* dialog) {
            dialogs.push_back(dialog->metaObject()->className());
            return dialogAnswer;
        });
    }

    std::unique_ptr<Vantor> window;
    Ui::Vantor* f = nullptr;
    QMenu* lastMenu = nullptr;
    QPoint lastMenuAt;
    std::function<void(QMenu*)> onMenu;
    std::vector<QByteArray> dialogs;
    int dialogAnswer = 0; // QDialog::Rejected
};

} // namespace playertest

// The backup tool's window as its start makes it, for the tests on a real X server: settings with
// no automatic start and a schedule folder of the test's own, the start's window flags; not shown.
#pragma once

#include "Brellin.h"
#include "CBackupStartUp.h"
#include "CConfiguration.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>

#include <memory>

inline std::unique_ptr<Brellin> makeStartWindow()
{
    configuration.loadSettings();
    configuration.AUTO_START = false;
    configuration.SCHEDULEPATH = TestEnvironment::makeTempDir("backup");
    configuration.saveSettings();
    auto window = std::make_unique<Brellin>();
    QObject::disconnect(window.get(), &Brellin::signalFinished, qApp, nullptr);
    window->setWindowFlags(CBackupStartUp::mainWindowFlags());
    return window;
}

// Closes the window as its close button does and waits for the engine to stop.
inline void expectClosed(Brellin* window)
{
    QSignalSpy finished(window, &Brellin::signalFinished);
    window->slotClose();
    EXPECT_TRUE(finished.count() > 0 || finished.wait(20000));
}

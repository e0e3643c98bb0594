// The backup tool's window on a window manager that tells each new window it stands at the
// screen's corner before mapping it (CornerWindowManager), on an X server of the program's own:
// once shown, the window's own idea of its place is the server's, so its messages open over it.
#include "Brellin.h"
#include "CBackupStartUp.h"
#include "CConfiguration.h"
#include "CornerScreen.h"
#include "HomeSiteDB.h"
#include "TestEnvironment.h"
#include "UCMsgBox.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <memory>

namespace {

[[maybe_unused]] ::testing::Environment* const g_screen =
    ::testing::AddGlobalTestEnvironment(new CornerScreen("1366x768"));

} // namespace

TEST(BackupWindowPlacement, TheWindowKnowsItsPlaceAndItsMessagesOpenOverIt)
{
    if (!CornerScreen::missing().empty()) {
        if (TestEnvironment::strict())
            FAIL() << "no X server of the test's own: " << CornerScreen::missing();
        GTEST_SKIP() << CornerScreen::missing();
    }
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    HomeSiteDB home;
    configuration.loadSettings();
    configuration.AUTO_START = false;
    configuration.SCHEDULEPATH = TestEnvironment::makeTempDir("backup");
    configuration.saveSettings();
    auto window = std::make_unique<Brellin>();
    QObject::disconnect(window.get(), &Brellin::signalFinished, qApp, nullptr);
    window->setWindowFlags(CBackupStartUp::mainWindowFlags());
    window->move(120, 60);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QRect real = CornerWindowManager::onServer(window.get());
    ASSERT_TRUE(real.isValid());
    const QPoint believed = window->mapToGlobal(QPoint());
    EXPECT_EQ(believed, real.topLeft()) << "the window is at " << real.x() << "," << real.y() << ", Qt believes "
                                        << believed.x() << "," << believed.y();

    // A message is centred on where the window believes it stands.
    window->slotShowMessageBox(QStringLiteral("Backup"), QStringLiteral("Saved."), 10, QStringLiteral("OK"));
    UCMsgBox* box = window->messageBox();
    ASSERT_TRUE(waitFor([&] { return box->isVisible() && box->windowHandle()->isExposed(); }, 10000));
    const QPoint shown = CornerWindowManager::onServer(box).center();
    EXPECT_LE((shown - real.center()).manhattanLength(), 4)
        << "message centred at " << shown.x() << "," << shown.y() << ", window at " << real.center().x() << ","
        << real.center().y();
    box->hide();

    QSignalSpy finished(window.get(), &Brellin::signalFinished);
    window->slotClose();
    EXPECT_TRUE(finished.count() > 0 || finished.wait(20000));
}

// The backup tool's window on a window manager that tells each new window it stands at the
// screen's corner before mapping it (CornerWindowManager), on an X server of the program's own:
// once shown, the window's own idea of its place is the server's, so its messages open over it.
#include "BackupStartWindow.h"
#include "CornerScreen.h"
#include "HomeSiteDB.h"
#include "UCMsgBox.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QWindow>

#include <memory>

namespace {

[[maybe_unused]] ::testing::Environment* const g_screen =
    ::testing::AddGlobalTestEnvironment(new CornerScreen("1366x768"));

} // namespace

TEST(BackupWindowPlacement, TheWindowKnowsItsPlaceAndItsMessagesOpenOverIt)
{
    if (!CornerScreen::ready())
        return;
    HomeSiteDB home;
    const std::unique_ptr<Brellin> window = makeStartWindow();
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

    expectClosed(window.get());
}

// The main window on a screen lower than its form (1366 x 768, 1280 x 800: VANTOR_TEST_SCREEN),
// on an X server and window manager of this program's own: opened by the start-up, maximized and
// restored by its button, every control of the bars lies on the screen and none under another bar.
#include "CConfiguration.h"
#include "CPlayerStartUp.h"
#include "CTimeoutMsg.h"
#include "TestEnvironment.h"
#include "UCTimeTableWidget.h"
#include "UCUtility.h"
#include "Vantor.h"
#include "WaitFor.h"
#include "XvfbServer.h"
#include "ui_Vantor.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <cstdlib>
#include <string>

namespace {

std::string screenSize()
{
    const char* size = std::getenv("VANTOR_TEST_SCREEN");
    return size && *size ? size : "1366x768";
}

std::string g_missing;

// Before Qt connects: the program's own X server with the screen under test.
class SmallScreen : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (XvfbServer::start(screenSize(), &g_missing))
            setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
    void TearDown() override { XvfbServer::stop(); }
};

[[maybe_unused]] ::testing::Environment* const g_screen = ::testing::AddGlobalTestEnvironment(new SmallScreen);

struct Control {
    std::string name;
    QWidget* widget;
};

// The controls a user reaches on the bars: top bar, file browser, play controls and time table,
// and the right bar's toggle.
QList<Control> controls(Ui::Vantor* f)
{
    QList<Control> all;
    for (QWidget* w : std::initializer_list<QWidget*>{
             f->tabbar, f->pbTabAdd, f->pbConfig, f->pbHelp, f->pbMinimize, f->pbMaximize, f->pbClose,
             f->trDriveList, f->cbFileFormat, f->pbCreateInxFile, f->pbSSFPassword, f->leSSFPassword,
             f->pbFileOneChannel, f->pbFileMultiChannel, f->trFileList, f->pbShowHideLeftBar,
             f->pbShowHideRightBar, f->tbPBFirst, f->tbPBLast, f->lbDate, f->lbTime, f->hsPBSpeed, f->labelSpeed,
             f->tbPBRW, f->tbPBBackFrame, f->tbPBPauseContinue, f->tbPBForwordFrame, f->tbPBFW, f->wgTimeTable,
             f->timetableView})
        all.append({w->objectName().toStdString(), w});
    return all;
}

QRect onScreen(QWidget* w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

void expectReachable(Vantor& window, const char* state)
{
    SCOPED_TRACE(state);
    Ui::Vantor* f = window.form();
    const QRect area = window.screen()->availableGeometry();
    const QRect bottomBar = onScreen(f->wgBottomBar);
    for (const Control& c : controls(f)) {
        const QRect r = onScreen(c.widget);
        EXPECT_TRUE(area.contains(r)) << c.name << " at " << r.x() << "," << r.y() << " " << r.width() << " x "
                                      << r.height() << " off the screen's " << area.width() << " x " << area.height();
        EXPECT_GE(r.height(), 10) << c.name << " squeezed";
        // The file browser ends above the play controls.
        if (f->wgLeftBar->isAncestorOf(c.widget)) {
            EXPECT_LT(r.bottom(), bottomBar.top()) << c.name << " under the bottom bar";
        }
    }
}

} // namespace

TEST(MainWindowSmallScreen, EveryControlOfTheBarsLiesOnTheScreenMaximizedOrNot)
{
    if (!g_missing.empty()) {
        if (TestEnvironment::strict())
            FAIL() << "no X server of the test's own: " << g_missing;
        GTEST_SKIP() << g_missing;
    }
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    ASSERT_EQ(std::to_string(screen.width()) + "x" + std::to_string(screen.height()), screenSize());

    const QString appDir = TestEnvironment::makeTempDir(QStringLiteral("player"));
    {
        QFile brand(appDir + "/ostrel.dat");
        ASSERT_TRUE(brand.open(QIODevice::WriteOnly));
        brand.write(UCUtility::crypt_encode(QStringLiteral("oem_0")).toUtf8());
    }
    QFile::remove(CConfiguration::settingsFilePath());
    configuration.loadSettings();
    CPlayerStartUp startUp(appDir);
    startUp.setSplashMs(50);
    ASSERT_TRUE(startUp.prepare());
    {
        Vantor window;
        Ui::Vantor* f = window.form();
        startUp.showWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_TRUE(waitFor([&] { return !window.waitDialog()->isVisible(); }, 20000));
        const QRect area = window.screen()->availableGeometry();

        // The play controls and the time table come up with the bottom bar's toggle.
        QTest::mouseClick(f->pbShowHideBottomBar, Qt::LeftButton);
        auto settled = [&] {
            return window.slotBottomBarVisible() && f->wgBottomBar->geometry().bottom() == window.height() - 1
                   && f->wgLeftBar->geometry().bottom() < f->wgBottomBar->y();
        };
        ASSERT_TRUE(waitFor(settled, 10000));
        EXPECT_TRUE(area.contains(window.frameGeometry())) << "opened " << window.width() << " x " << window.height()
                                                           << " at " << window.x() << "," << window.y();
        expectReachable(window, "as opened");

        QTest::mouseClick(f->pbMaximize, Qt::LeftButton);
        // A window manager cannot shrink a window below its minimum: the wait ends with the state.
        waitFor([&] { return window.isMaximized() && window.frameGeometry() == area && settled(); }, 10000);
        ASSERT_TRUE(window.isMaximized());
        ASSERT_TRUE(waitFor(settled, 10000));
        EXPECT_EQ(window.frameGeometry(), area);
        expectReachable(window, "maximized");

        QTest::mouseClick(f->pbMaximize, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return !window.isMaximized(); }, 10000));
        ASSERT_TRUE(waitFor(settled, 10000));
        EXPECT_TRUE(area.contains(window.frameGeometry()));
        expectReachable(window, "restored");
        window.close();
    }
    QFile::remove(CConfiguration::settingsFilePath());
    QCoreApplication::removeTranslator(startUp.translator());
}

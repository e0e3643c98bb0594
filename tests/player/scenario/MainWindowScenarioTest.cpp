// The player as a user meets it on a real X server: the start-up shows the main window, a
// recording opened in its first tab plays, and what the screen shows of the window and of that
// tab is a drawn picture, not one flat colour.
#include "CConfiguration.h"
#include "CPlayerStartUp.h"
#include "CTimeoutMsg.h"
#include "PlayerRecording.h"
#include "UCUtility.h"
#include "Vantor.h"
#include "XcbDisplay.h"
#include "ui_Vantor.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>

#include <cstdlib>
#include <string>
#include <unordered_set>

namespace {

__attribute__((constructor(102))) void checkDisplay()
{
    XcbDisplay::fallBackWhenMissing();
}

int colours(const QImage& image, int enough)
{
    std::unordered_set<QRgb> seen;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            seen.insert(row[x] | 0xff000000u);
            if (int(seen.size()) >= enough)
                return int(seen.size());
        }
    }
    return int(seen.size());
}

QImage onScreen(QWidget& window, const QRect& area)
{
    return window.screen()->grabWindow(window.winId(), area.x(), area.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

} // namespace

TEST(MainWindowScenario, TheShownWindowAndItsFirstTabAreDrawn)
{
    if (XcbDisplay::missing()) {
        if (TestEnvironment::strict())
            FAIL() << "no X display for the scenario (QT_QPA_PLATFORM=xcb, DISPLAY unset or unreachable)";
        GTEST_SKIP() << "no X display";
    }
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    ASSERT_FALSE(playertest::recording().isEmpty());

    // The flat layout beside a program of the test's own.
    const QString appDir = TestEnvironment::makeTempDir(QStringLiteral("player"));
    {
        QFile brand(appDir + "/ostrel.dat");
        ASSERT_TRUE(brand.open(QIODevice::WriteOnly));
        brand.write(UCUtility::crypt_encode(QStringLiteral("oem_0")).toUtf8());
    }
    playertest::resetSettings();
    CPlayerStartUp startUp(appDir);
    startUp.setSplashMs(50);
    ASSERT_TRUE(startUp.prepare());

    {
        Vantor window;
        startUp.showWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_FALSE(window.displayFrames().isEmpty());
        UCDisplayFrame* tab = window.displayFrames().first();
        const QList<IDPWidget*> views = playertest::openRecording(tab);
        ASSERT_EQ(views.size(), 2);
        // The start-up progress goes by itself after about two seconds.
        EXPECT_TRUE(playertest::waitUntil([&] { return !window.waitDialog()->isVisible(); }, 10000));

        // What the screen shows of the window, and of each view the first tab holds (the part
        // no bar floats over): drawn pictures, not one colour.
        Ui::Vantor* f = window.form();
        QImage whole;
        QList<QImage> pictures;
        // The grid animates its views into their cells; they are looked at once grown.
        auto inSight = [&] {
            QList<QRect> areas;
            for (IDPWidget* view : views) {
                auto* w = dynamic_cast<QWidget*>(view);
                QRect r(w->mapTo(&window, QPoint(0, 0)), w->size());
                r.setLeft(std::max(r.left(), f->wgLeftBar->geometry().right() + 1));
                r.setBottom(std::min(r.bottom(), f->wgBottomBar->y() - 1));
                if (r.width() >= 100 && r.height() >= 60)
                    areas << r;
            }
            return areas;
        };
        auto drawn = [&] {
            const QList<QRect> areas = inSight();
            if (areas.isEmpty())
                return false;
            whole = onScreen(window, window.rect());
            if (colours(whole, 64) < 64)
                return false;
            pictures.clear();
            for (const QRect& r : areas) {
                pictures << onScreen(window, r);
                if (colours(pictures.last(), 16) < 16)
                    return false;
            }
            return true;
        };
        const bool ok = playertest::waitUntil(drawn, 20000);
        if (const char* shot = std::getenv("VANTOR_SCENARIO_SHOT"))
            whole.save(QString::fromLocal8Bit(shot));
        EXPECT_TRUE(ok) << "window colours " << colours(whole, 64) << ", first view's colours "
                        << (pictures.isEmpty() ? 0 : colours(pictures.first(), 16));
        EXPECT_EQ(whole.size(), window.size());
        window.close();
    }
    playertest::resetSettings();
    QCoreApplication::removeTranslator(startUp.translator());
}

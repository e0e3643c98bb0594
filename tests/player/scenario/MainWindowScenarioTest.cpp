// The player as a user meets it on a real X server: the start-up shows the main window, a
// recording opened in its first tab plays, and what the screen shows of the window and of that
// tab is a drawn picture, not one flat colour.
#include "CConfiguration.h"
#include "CPlayerStartUp.h"
#include "CTimeoutMsg.h"
#include "PlayerRecording.h"
#include "UCUtility.h"
#include "Vantor.h"
#include "ui_Vantor.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <string>
#include <unordered_set>

namespace {

// Set before Qt starts when the run asks for an X server that is not there: the application is
// then made offscreen, so that the test can fail (or skip) instead of the process aborting.
bool g_noDisplay = false;

bool displayReachable(const char* display)
{
    if (!display || !*display)
        return false;
    const std::string name(display);
    const size_t colon = name.find(':');
    if (colon == std::string::npos)
        return false;
    // A local display ":n" or ":n.s" listens on its socket; a remote one is taken on trust.
    if (colon > 0)
        return true;
    const std::string number = name.substr(colon + 1, name.find('.', colon) - colon - 1);
    return QFileInfo::exists(QString::fromStdString("/tmp/.X11-unix/X" + number));
}

__attribute__((constructor(102))) void checkDisplay()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && std::string(platform).rfind("xcb", 0) == 0 && !displayReachable(std::getenv("DISPLAY"))) {
        g_noDisplay = true;
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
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

// Every scenario needs its X server; without one it fails in CI and is skipped elsewhere.
class MainWindowScenario : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (g_noDisplay) {
            if (TestEnvironment::strict())
                FAIL() << "no X display for the scenario (QT_QPA_PLATFORM=xcb, DISPLAY unset or unreachable)";
            GTEST_SKIP() << "no X display";
        }
    }

    // The flat layout beside a program of the test's own, with the default branding.
    static QString flatAppDir(const QString& prefix)
    {
        const QString appDir = TestEnvironment::makeTempDir(prefix);
        QDir().mkpath(appDir + "/css");
        QFile brand(appDir + "/ostrel.dat");
        if (!brand.open(QIODevice::WriteOnly))
            ADD_FAILURE() << "cannot write " << brand.fileName().toStdString();
        brand.write(UCUtility::crypt_encode(QStringLiteral("oem_0")).toUtf8());
        return appDir;
    }
};

TEST_F(MainWindowScenario, TheShownWindowAndItsFirstTabAreDrawn)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    ASSERT_FALSE(playertest::recording().isEmpty());

    const QString appDir = flatAppDir(QStringLiteral("player"));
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

namespace {

// The background colour a rule of the style sheet gives a widget by its object name.
QColor sheetBackground(QString sheet, const QString& name)
{
    sheet.remove(QRegularExpression(QStringLiteral("/\\*.*?\\*/"), QRegularExpression::DotMatchesEverythingOption));
    const QRegularExpression rule(QStringLiteral("(?:^|[,}])\\s*QWidget#%1\\s*(?=[,{])[^{]*\\{([^}]*)\\}").arg(name));
    const QRegularExpression colour(QStringLiteral("background-color:\\s*(#[0-9a-fA-F]{6})"));
    const QRegularExpressionMatch body = rule.match(sheet);
    if (!body.hasMatch())
        return QColor();
    const QRegularExpressionMatch c = colour.match(body.captured(1));
    return c.hasMatch() ? QColor(c.captured(1)) : QColor();
}

bool near(QRgb a, const QColor& b)
{
    return std::abs(qRed(a) - b.red()) <= 2 && std::abs(qGreen(a) - b.green()) <= 2 && std::abs(qBlue(a) - b.blue()) <= 2;
}

} // namespace

TEST_F(MainWindowScenario, EachSkinPaintsTheBarsInTheColoursOfItsStyleSheet)
{
    struct Look {
        int skin;
        const char* sheet;
    };
    const Look looks[] = {{0, "style.css"}, {1, "style_light.css"}, {2, "style_gray.css"}};
    QList<QRgb> topBars;
    for (const Look& look : looks) {
        SCOPED_TRACE(look.sheet);
        const QString appDir = flatAppDir(QStringLiteral("look"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(VANTOR_SHEETS_DIR "/") + look.sheet, appDir + "/css/" + look.sheet));
        playertest::resetSettings();
        configuration.SKIN = look.skin;
        configuration.saveSettings();
        CPlayerStartUp startUp(appDir);
        startUp.setSplashMs(50);
        ASSERT_TRUE(startUp.prepare());
        {
            Vantor window;
            startUp.showWindow(window);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            Ui::Vantor* f = window.form();
            const QString sheet = configuration.styleSheetText;
            ASSERT_FALSE(sheet.isEmpty());
            // Points where nothing but the bar's own background shows.
            const int W = window.width();
            const int H = window.height();
            const struct {
                const char* bar;
                const char* rule;
                QPoint at;
            } points[] = {
                {"top bar", "wgTopBar", f->wgMoveArea->mapTo(&window, f->wgMoveArea->rect().center())},
                {"left bar", "wgFileTree", f->wgFileTree->mapTo(&window, QPoint(3, f->wgFileTree->height() / 2))},
                {"right bar's handle", "wgRightBar", QPoint(W - 6, f->wgRightBar->y() + 200)},
                {"bottom bar's handle", "wgBottomBar", QPoint(100, H - 8)},
            };
            QImage shot;
            auto painted = [&] {
                shot = onScreen(window, window.rect());
                for (const auto& p : points)
                    if (!near(shot.pixel(p.at), sheetBackground(sheet, QLatin1String(p.rule))))
                        return false;
                return true;
            };
            const bool ok = playertest::waitUntil(painted, 10000);
            if (const char* dir = std::getenv("VANTOR_SCENARIO_SHOT_DIR"))
                shot.save(QString::fromLocal8Bit(dir) + "/" + look.sheet + ".png");
            for (const auto& p : points) {
                const QColor expected = sheetBackground(sheet, QLatin1String(p.rule));
                ASSERT_TRUE(expected.isValid()) << p.rule;
                EXPECT_TRUE(near(shot.pixel(p.at), expected))
                    << p.bar << " at " << p.at.x() << "," << p.at.y() << ": "
                    << QColor(shot.pixel(p.at)).name().toStdString() << " instead of " << expected.name().toStdString();
            }
            EXPECT_TRUE(ok);
            topBars << shot.pixel(points[0].at);
            window.close();
        }
        QCoreApplication::removeTranslator(startUp.translator());
    }
    // Three looks, three top bars.
    ASSERT_EQ(topBars.size(), 3);
    EXPECT_NE(topBars[0], topBars[1]);
    EXPECT_NE(topBars[1], topBars[2]);
    playertest::resetSettings();
}

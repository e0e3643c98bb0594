// The player as a user meets it on a real X server: the start-up shows the main window, a
// recording opened in its first tab plays, and what the screen shows of the window and of that
// tab is a drawn picture, not one flat colour. Then the user's road: folders listed, built and
// opened through the file browser, and the play controls and the time table on what plays.
#include "BackupFileStatusPack.h"
#include "BrowserFolders.h"
#include "CConfiguration.h"
#include "CPlayerStartUp.h"
#include "CThreadLedger.h"
#include "KESWIN_STRUCTURE.h"
#include "CTimeoutMsg.h"
#include "PlayerRecording.h"
#include "UCDisplayFrame.h"
#include "UCMsgBox.h"
#include "UCTimeTableGraphicsView.h"
#include "UCTimeTableWidget.h"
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
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <thread>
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
        EXPECT_TRUE(waitFor([&] { return !window.waitDialog()->isVisible(); }, 10000));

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
        const bool ok = waitFor(drawn, 20000);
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

// ---- The user's road: from the file browser to playing pictures, and the controls on them ----

namespace {

class RoadScenario : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (XcbDisplay::missing()) {
            if (TestEnvironment::strict())
                FAIL() << "no X display for the scenario (QT_QPA_PLATFORM=xcb, DISPLAY unset or unreachable)";
            GTEST_SKIP() << "no X display";
        }
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        appDir = TestEnvironment::makeTempDir(QStringLiteral("player"));
        QFile brand(appDir + "/ostrel.dat");
        ASSERT_TRUE(brand.open(QIODevice::WriteOnly));
        brand.write(UCUtility::crypt_encode(QStringLiteral("oem_0")).toUtf8());
        brand.close();
        playertest::resetSettings();
        startUp = std::make_unique<CPlayerStartUp>(appDir);
        startUp->setSplashMs(50);
        ASSERT_TRUE(startUp->prepare());
        window = std::make_unique<Vantor>();
        f = window->form();
        startUp->showWindow(*window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override
    {
        if (window)
            window->close();
        window.reset();
        EXPECT_EQ(CThreadLedger::running(), 0);
        playertest::resetSettings();
        if (startUp)
            QCoreApplication::removeTranslator(startUp->translator());
    }

    UCDisplayFrame* tab() const { return window->currentDisplay(); }
    QList<IDPWidget*> views() const
    {
        QList<IDPWidget*> out;
        if (tab())
            for (QObject* child : tab()->children())
                if (auto* v = dynamic_cast<IDPWidget*>(child))
                    out << v;
        return out;
    }

    // A double click of the user on the folder in the drive tree.
    void listInTree(const QString& folder)
    {
        ASSERT_TRUE(window->showFolder(folder));
        QTreeView* tree = f->trDriveList;
        QRect cell;
        ASSERT_TRUE(waitFor([&] {
            tree->scrollTo(tree->currentIndex());
            cell = tree->visualRect(tree->currentIndex());
            return cell.isValid() && tree->viewport()->rect().contains(cell.center());
        }, 10000));
        // On the item's text, clear of its branch mark and of the viewport's edge.
        const QPoint at(std::min(cell.left() + 12, tree->viewport()->width() - 4), cell.center().y());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
    void pickMode(bool whole) { QTest::mouseClick(whole ? f->pbFileMultiChannel : f->pbFileOneChannel, Qt::LeftButton); }
    // A click on the list's item, then a double click.
    void openItem(int i)
    {
        QTreeWidget* list = f->trFileList;
        const QRect cell = list->visualItemRect(list->topLevelItem(i));
        const QPoint at(std::min(cell.left() + 12, list->viewport()->width() - 4), cell.center().y());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
    bool waitForItems(int n, int ms = 60000)
    {
        return waitFor([&] { return f->trFileList->topLevelItemCount() >= n; }, ms);
    }

    // The part of a view the screen shows (no bar floats over it), in window coordinates.
    QRect visiblePart(IDPWidget* view) const
    {
        auto* w = dynamic_cast<QWidget*>(view);
        QRect r(w->mapTo(window.get(), QPoint(0, 0)), w->size());
        r.setLeft(std::max(r.left(), f->wgLeftBar->geometry().right() + 1));
        r.setBottom(std::min(r.bottom(), f->wgBottomBar->y() - 1));
        return r;
    }
    QImage tile(IDPWidget* view) const
    {
        const QRect r = visiblePart(view);
        return r.width() >= 40 && r.height() >= 30 ? onScreen(*window, r) : QImage();
    }
    // Every view of a recorded channel shows a decoded picture on the screen.
    bool allPictured(int recorded)
    {
        const QList<IDPWidget*> vs = views();
        if (vs.size() < recorded)
            return false;
        for (int i = 0; i < recorded; ++i) {
            const QImage image = tile(vs[i]);
            if (image.isNull() || colours(image, 16) < 16)
                return false;
        }
        return true;
    }
    QDateTime playTime() const
    {
        QDateTime t;
        return tab() && tab()->getFocusedPlayTime(t) ? t : QDateTime();
    }
    QDateTime validPlayTime() const
    {
        QDateTime t;
        waitFor([&] { return (t = playTime()).isValid(); }, 20000);
        return t;
    }
    bool playsNear(const QDateTime& t, int slack, int ms = 20000) const
    {
        return waitFor([&] {
            const QDateTime p = playTime();
            return p.isValid() && std::abs(p.secsTo(t)) <= slack;
        }, ms);
    }
    // The first view's picture changes on the screen.
    bool pictureChanges(int ms = 10000)
    {
        const QImage before = tile(views().first());
        return waitFor([&] { return tile(views().first()) != before; }, ms);
    }
    // The window's time label follows the play time within a clock tick or two.
    bool labelFollows()
    {
        return waitFor([&] {
            const QDateTime p = playTime();
            return p.isValid() && f->lbTime->text() == p.time().toString("hh:mm:ss");
        }, 10000);
    }
    int speed() const
    {
        int index = -1;
        tab()->getPlaySpeed(index);
        return index;
    }
    // The bottom bar in sight, with the time table on the focused recording.
    void showBottomBar()
    {
        QTest::mouseClick(f->pbShowHideBottomBar, Qt::LeftButton);
        if (!window->slotBottomBarVisible()) {
            // The bar's toggle is not there yet: put the bar where it goes when shown.
            f->wgBottomBar->setGeometry(0, window->height() - f->wgBottomBar->height(), window->width(),
                                        f->wgBottomBar->height());
            f->wgBottomBar->raise();
            window->slotAfterFocusChanged();
        }
        ASSERT_TRUE(waitFor([&] {
            return f->wgBottomBar->geometry().bottom() <= window->height() && f->wgTimeTable->width() > 300;
        }, 10000));
    }
    // A click on the time table where it shows t, after zooming in there by double clicks.
    void clickTimeTable(const QDateTime& t, QSignalSpy& moved)
    {
        UCTimeTableWidget* table = f->wgTimeTable;
        UCTimeTableGraphicsView* view = f->timetableView;
        auto at = [&](QPoint& p) {
            QPoint v;
            if (!view->getPosByTime(t, v))
                return false;
            p = table->mapFromGlobal(view->viewport()->mapToGlobal(v));
            p.setY(table->height() / 2);
            return true;
        };
        QPoint p;
        for (int zoom = 0; zoom < 2; ++zoom) {
            ASSERT_TRUE(waitFor([&] { return at(p); }, 10000));
            QTest::mouseDClick(table, Qt::LeftButton, Qt::NoModifier, p);
        }
        // The zoom animates; the time's place settles.
        QPoint last(-1, -1);
        ASSERT_TRUE(waitFor([&] {
            const bool settled = at(p) && p == last;
            last = p;
            return settled;
        }, 10000));
        moved.clear();
        QTest::mouseClick(table, Qt::LeftButton, Qt::NoModifier, p);
    }

    QString appDir;
    std::unique_ptr<CPlayerStartUp> startUp;
    std::unique_ptr<Vantor> window;
    Ui::Vantor* f = nullptr;
};

const QDateTime kRoadStart(QDate(2024, 1, 15), QTime(9, 30, 0), Qt::LocalTime);

QDateTime roadTime(int minute, int second)
{
    return QDateTime(kRoadStart.date(), QTime(9, minute, second), Qt::LocalTime);
}

} // namespace

TEST_F(RoadScenario, AFolderPlaysThroughTheFileBrowserAndFollowsTheControls)
{
    playertest::BrowserFolder b;
    b.channels = 4;
    b.seconds = 120;
    b.fileSeconds = 60;
    const QString folder = playertest::writeFolder(b);
    ASSERT_FALSE(folder.isEmpty());

    listInTree(folder);
    ASSERT_TRUE(waitForItems(8));
    pickMode(true);
    openItem(0);
    ASSERT_EQ(views().size(), 4);
    ASSERT_TRUE(waitFor([&] { return allPictured(4); }, 30000)) << "not every tile shows a picture";
    ASSERT_TRUE(waitFor([&] { return playTime().isValid(); }));
    EXPECT_TRUE(labelFollows());
    EXPECT_EQ(f->labelSpeed->text(), "x1");
    showBottomBar();

    // Far enough in for a few seconds of reverse play.
    ASSERT_TRUE(waitFor([&] { return playTime().isValid() && playTime() >= roadTime(30, 6); }, 30000));

    // Pause: the play time and the picture hold over the next ticks of the play clock.
    QTest::mouseClick(f->tbPBPauseContinue, Qt::LeftButton);
    ASSERT_TRUE(tab()->getIsPBPaused());
    EXPECT_EQ(f->tbPBPauseContinue->toolTip(), "Play");
    const QDateTime held = playTime();
    EXPECT_TRUE(labelFollows());
    EXPECT_EQ(playTime(), held);

    // Reverse at normal speed: two steps down from x1 (x0 is the pause).
    for (int i = 0; i < 4 && speed() != 6; ++i)
        QTest::mouseClick(f->tbPBRW, Qt::LeftButton);
    ASSERT_EQ(speed(), 6);
    EXPECT_EQ(f->labelSpeed->text(), "x-1");
    // A change of speed restarts the site's clock: its play time comes back after a moment.
    const QDateTime reverseFrom = validPlayTime();
    EXPECT_TRUE(waitFor([&] { return playTime().isValid() && playTime().secsTo(reverseFrom) >= 2; }, 20000))
        << "reverse play did not go back from " << reverseFrom.toString().toStdString();
    EXPECT_TRUE(pictureChanges());
    EXPECT_TRUE(labelFollows());

    // One frame on from a pause: another picture, still held.
    QTest::mouseClick(f->tbPBPauseContinue, Qt::LeftButton);
    ASSERT_TRUE(tab()->getIsPBPaused());
    const QImage paused = tile(views().first());
    QTest::mouseClick(f->tbPBForwordFrame, Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return tile(views().first()) != paused; }, 10000));
    EXPECT_TRUE(tab()->getIsPBPaused());

    // On at double speed.
    QTest::mouseClick(f->tbPBPauseContinue, Qt::LeftButton);
    for (int i = 0; i < 6 && speed() != 9; ++i)
        QTest::mouseClick(speed() < 9 ? f->tbPBFW : f->tbPBRW, Qt::LeftButton);
    ASSERT_EQ(speed(), 9);
    EXPECT_EQ(f->labelSpeed->text(), "x2");
    const QDateTime fastFrom = validPlayTime();
    EXPECT_TRUE(waitFor([&] { return playTime().isValid() && fastFrom.secsTo(playTime()) >= 4; }, 20000));
    EXPECT_TRUE(labelFollows());

    // A click on the time table seeks every tile there.
    QSignalSpy moved(f->wgTimeTable, &UCTimeTableWidget::signalIndicatorMoved);
    clickTimeTable(roadTime(31, 0), moved);
    ASSERT_EQ(moved.size(), 1);
    EXPECT_EQ(moved[0][0].toInt(), 0);
    const QDateTime target = moved[0][1].toDateTime();
    EXPECT_LE(std::abs(target.secsTo(roadTime(31, 0))), 5) << target.toString().toStdString();
    EXPECT_TRUE(playsNear(target, 4)) << playTime().toString().toStdString();
    EXPECT_TRUE(waitFor([&] { return allPictured(4); }, 20000));
    EXPECT_TRUE(labelFollows());
    for (IDPWidget* v : views())
        EXPECT_TRUE(waitFor([&] {
            return v->getBottomText(UCScreenBottomMenu::DATETIME).startsWith("2024/01/15 09:31");
        }, 20000)) << v->getBottomText(UCScreenBottomMenu::DATETIME).toStdString();
}

TEST_F(RoadScenario, AFolderWithoutIndexesIsBuiltWithProgressThenPlays)
{
    playertest::BrowserFolder b;
    b.channels = 2;
    b.seconds = 60;
    b.fileSeconds = 20;
    b.indexes = false;
    const QString folder = playertest::writeFolder(b);
    ASSERT_FALSE(folder.isEmpty());
    std::vector<int> progress;
    QObject::connect(f->progTTX, &QProgressBar::valueChanged, [&](int v) { progress.push_back(v); });
    listInTree(folder);
    ASSERT_TRUE(waitForItems(6));
    EXPECT_EQ(f->progTTX->maximum(), 6);
    EXPECT_EQ(progress, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    pickMode(true);
    openItem(0);
    EXPECT_TRUE(waitFor([&] { return allPictured(2); }, 30000));
}

TEST_F(RoadScenario, ACancelledBuildLeavesWholeIndexesOnly)
{
    playertest::BrowserFolder b;
    b.channels = 3;
    b.seconds = 40;
    b.fileSeconds = 10;
    b.indexes = false;
    const QString folder = playertest::writeFolder(b);
    ASSERT_FALSE(folder.isEmpty());
    // The build is held on its thread after its fifth file until the Cancel click asks it to stop.
    std::atomic<int> built{0};
    std::atomic<bool> held{false};
    Vantor* w = window.get();
    window->backupFileStatusPack()->setAfterFileHook([&, w] {
        if (++built != 5)
            return;
        held.store(true);
        waitFor([w] { return w->isBuildCancelRequested(); }, 60000, WaitEvents::Held);
    });
    listInTree(folder);
    ASSERT_TRUE(waitFor([&] { return held.load(); }, 30000));
    ASSERT_TRUE(waitFor([&] { return f->progTTX->value() == 5; }, 10000));
    QTest::mouseClick(f->pbCancelInxFile, Qt::LeftButton);
    EXPECT_FALSE(window->isBuilding());
    EXPECT_EQ(built.load(), 5);
    const QStringList indexes = QDir(folder).entryList({"*.ttx"}, QDir::Files);
    EXPECT_EQ(indexes.size(), 5);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 12 + 5);
    for (const QString& name : indexes) {
        KESWIN_STRUCTURE::OSTREL_TTXFILE index;
        EXPECT_TRUE(index.readFile(folder + "/" + name)) << name.toStdString();
    }
    // What was built is listed and plays.
    ASSERT_TRUE(waitForItems(5));
    window->backupFileStatusPack()->setAfterFileHook(nullptr);
    openItem(0);
    EXPECT_TRUE(waitFor([&] { return allPictured(1); }, 30000));
}

TEST_F(RoadScenario, AProtectedFolderPlaysWithTheRightPasswordOnly)
{
    playertest::BrowserFolder b;
    b.channels = 2;
    b.seconds = 30;
    b.fileSeconds = 30;
    b.password = QStringLiteral("7x!pass");
    const QString folder = playertest::writeFolder(b);
    ASSERT_FALSE(folder.isEmpty());
    listInTree(folder);
    ASSERT_TRUE(waitForItems(2));
    pickMode(true);
    QTest::mouseClick(f->pbSSFPassword, Qt::LeftButton);
    ASSERT_TRUE(f->leSSFPassword->isEnabled());
    QTest::keyClicks(f->leSSFPassword, QStringLiteral("wrong"));
    openItem(0);
    // A clear message on the screen, and views that say why they show no picture.
    ASSERT_TRUE(waitFor([&] { return window->messageBox()->isVisible(); }, 20000));
    EXPECT_TRUE(window->messageBox()->lbMsg->text().startsWith("File password not matched.")) << window->messageBox()->lbMsg->text().toStdString();
    const QString refused = QCoreApplication::translate("UCDisplayFrame", "Password incorrect");
    ASSERT_FALSE(views().isEmpty());
    for (IDPWidget* v : views())
        EXPECT_EQ(v->getBottomText(UCScreenBottomMenu::MODE), refused);

    f->leSSFPassword->clear();
    QTest::keyClicks(f->leSSFPassword, b.password);
    openItem(0);
    EXPECT_TRUE(waitFor([&] { return allPictured(2); }, 30000));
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

// Each look on its X server; without one it fails in CI and is skipped elsewhere.
class LookScenario : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (XcbDisplay::missing()) {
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

TEST_F(LookScenario, EachSkinPaintsTheBarsInTheColoursOfItsStyleSheet)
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
            const bool ok = waitFor(painted, 10000);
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

// The schedule editor as the tool shows it: in its main window with the style sheet of the
// start-up, in English and in Korean, at a few window sizes. Every hour of both grids is there
// whole and a click lands on its own hour, the weekend headers read on the header's colour, and
// the date range reads and edits as the schedule means it.
#include "Brellin.h"
#include "CBackupStartUp.h"
#include "CConfiguration.h"
#include "HomeSiteDB.h"
#include "SettingsGuard.h"
#include "UScheduleBackup.h"
#include "UScheduleIndex.h"
#include "WcagContrast.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTranslator>
#include <QTreeWidget>

#include <memory>

namespace {

using WcagContrast::contrast;

// Each test runs once per language, with the parameter used directly as the LANGUAGE setting.
// SetUp builds the real main window on a fresh backup folder and one sixteen-channel site, then
// opens the schedule tab and selects that site, so a test starts with an editor ready to click and
// save. The tests drive the page's widgets and read the stored schedule back through home, so a
// wrong hour shows up in the database row as well as on screen.
class ScheduleEditorLook : public ::testing::TestWithParam<int>
{
protected:
    // Declared first, so the settings are put back once everything else of the test is gone.
    SettingsGuard settings;

    // Settings, site and translator all come before the window, because texts translated while it
    // is being built are looked up at that moment. A failed assertion returns early and leaves
    // window null, which TearDown allows for.
    void SetUp() override
    {
        settings.keep(configuration.AUTO_START, configuration.LANGUAGE, configuration.SKIN, configuration.SCHEDULEPATH);
        configuration.loadSettings();
        configuration.AUTO_START = false;
        configuration.LANGUAGE = GetParam();
        configuration.SKIN = 0;
        configuration.SCHEDULEPATH = TestEnvironment::makeTempDir("backup");
        configuration.saveSettings();
        site = home.addSite(home.addGroup("Group"), "Sixteen", 16);
        if (GetParam() == 1) {
            const QString name = CBackupStartUp::translationName(1);
            ASSERT_TRUE(translator.load(name, CBackupStartUp::translationFolder(QStringLiteral(VANTOR_BACKUP_DIR), name)));
            QCoreApplication::installTranslator(&translator);
        }
        ASSERT_TRUE(CBackupStartUp::loadStyleSheet(QStringLiteral(VANTOR_BACKUP_DIR "/css/style_schedule_backup.css"), &sheet));
        window = std::make_unique<Brellin>();
        // TearDown makes the window send this signal, and with the connection to qApp left in
        // place it would reach the application between tests.
        QObject::disconnect(window.get(), &Brellin::signalFinished, qApp, nullptr);
        window->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        window->setStyleSheet(sheet);
        window->form().tabWidget->setCurrentIndex(1);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        page = window->scheduleBackupPage();
        ASSERT_NE(page, nullptr);
        // The tree's top level holds groups and their children are sites. Exactly one child is
        // expected, so child(0) can only be the site added above.
        QTreeWidgetItem* g = page->form().siteListDB->topLevelItem(0);
        ASSERT_TRUE(g && g->childCount() == 1);
        page->form().siteListDB->setCurrentItem(g->child(0));
    }

    // The window is destroyed only after its finished signal or a 20 second wait, and before the
    // translator is taken out. The settings guard is destroyed after this, so its values replace
    // the LANGUAGE saved here.
    void TearDown() override
    {
        if (window) {
            window->scheduleIndexPage()->stopManager();
            QSignalSpy finished(window.get(), &Brellin::signalFinished);
            EXPECT_TRUE(finished.count() > 0 || finished.wait(20000));
            window.reset();
        }
        QCoreApplication::removeTranslator(&translator);
        configuration.LANGUAGE = 1;
        configuration.saveSettings();
    }

    static void click(QTableWidget* grid, int row, int column)
    {
        // visualRect answers in viewport coordinates, so the click has to go to the viewport and
        // not to the grid itself.
        const QRect cell = grid->visualRect(grid->model()->index(row, column));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    }

    HomeSiteDB home;
    QTranslator translator;
    QString sheet;
    long long site = 0;
    std::unique_ptr<Brellin> window;
    // Owned by window, so it dangles once TearDown has reset that.
    UScheduleBackup* page = nullptr;
};

} // namespace

TEST_P(ScheduleEditorLook, EveryHourIsWholeAndAClickLandsOnItsHour)
{
    for (const QSize size : {QSize(800, 600), QSize(1024, 768), QSize(1920, 1040)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        window->resize(size);
        QTest::qWait(50);
        // The same window serves all three sizes. Clearing both grids makes the saved masks depend
        // on this round's clicks alone.
        page->form().twServerSchedule->clearSelection();
        page->form().twRuntime->clearSelection();
        for (QTableWidget* grid : {page->form().twServerSchedule, page->form().twRuntime}) {
            SCOPED_TRACE(grid->objectName().toStdString());
            QHeaderView* hours = grid->horizontalHeader();
            ASSERT_EQ(grid->columnCount(), 24);
            const QFontMetrics metrics(hours->font());
            for (int h = 0; h < 24; ++h) {
                SCOPED_TRACE(h);
                // The position is relative to the viewport and turns negative when the grid is
                // scrolled, so the two bounds together prove that the whole column is visible.
                const int left = hours->sectionViewportPosition(h);
                EXPECT_GE(left, 0);
                EXPECT_LE(left + hours->sectionSize(h), grid->viewport()->width()) << "cut at the right edge";
                EXPECT_GE(hours->sectionSize(h), metrics.horizontalAdvance(QString::number(h)) + 2);
            }
            QHeaderView* rows = grid->verticalHeader();
            // Checking the last row is enough, since the rows above it end higher up.
            const int last = grid->rowCount() - 1;
            EXPECT_LE(rows->sectionViewportPosition(last) + rows->sectionSize(last), grid->viewport()->height())
                << "the last row is cut";
            // The last hour first: a click that scrolled the grid would move every later click.
            click(grid, 0, 23);
            click(grid, 0, 10);
            EXPECT_EQ(grid->horizontalScrollBar()->value(), 0);
        }
        page->slotSaveScheduleData();
        SCHEDULE_DB_ITEM row;
        ASSERT_TRUE(home.schedule(site, &row));
        // Column h of the first row is bit h of Monday's mask, so hours 10 and 23 give 1024 +
        // 8388608 = 8389632. Comparing the whole mask also catches a click that landed on a
        // neighbouring hour.
        EXPECT_EQ(row.monmask, (1u << 10) | (1u << 23));
        EXPECT_EQ(row.runtimemask, (1u << 10) | (1u << 23));
        // Saving switches the window to the schedule list, so the editor has to be brought back
        // before the next size is measured.
        window->form().tabWidget->setCurrentIndex(1);
    }
}

TEST_P(ScheduleEditorLook, WeekendReadsOnTheHeaderAndTheDateRangeReadsAlike)
{
    QTableWidget* days = page->form().twServerSchedule;
    QHeaderView* weekdays = days->verticalHeader();
    const QImage shot = weekdays->grab().toImage();
    const int top = weekdays->sectionViewportPosition(5);
    // One pixel inside the corner of row 5, the first weekend row, avoids both the border and the
    // text. This colour stands for the background of all seven rows.
    const QColor background = shot.pixelColor(1, top + 1);
    for (int r = 0; r < 7; ++r) {
        SCOPED_TRACE(r);
        const QColor text = days->verticalHeaderItem(r)->foreground().color();
        // 4.5 to 1 is the WCAG AA minimum for text of normal size.
        EXPECT_GE(contrast(text, background), 4.5) << text.name().toStdString() << " on "
                                                    << background.name().toStdString();
        // As drawn: the thin strokes of a small glyph never reach the full colour.
        QColor drawn = background;
        const int rowTop = weekdays->sectionViewportPosition(r);
        for (int y = rowTop + 1; y < rowTop + weekdays->sectionSize(r) - 1; ++y)
            for (int x = 1; x < shot.width() - 1; ++x)
                if (contrast(shot.pixelColor(x, y), background) > contrast(drawn, background))
                    drawn = shot.pixelColor(x, y);
        EXPECT_GE(contrast(drawn, background), 4.5) << "drawn at best " << drawn.name().toStdString() << " on "
                                                     << background.name().toStdString();
    }

    QDateEdit* start = page->form().deStartDate;
    QDateEdit* end = page->form().deEndDate;
    start->setDate(QDate(2024, 5, 20));
    end->setDate(QDate(2024, 6, 3));
    EXPECT_EQ(start->text(), "2024-05-20");
    EXPECT_EQ(end->text(), "2024-06-03");

    QCheckBox* continues = page->form().cbContinue;
    EXPECT_TRUE(end->isEnabled());
    // x = 8 aims at the box at the left end, because the middle of a wide check box can lie beyond
    // its label, where a click does nothing.
    QTest::mouseClick(continues, Qt::LeftButton, Qt::NoModifier, QPoint(8, continues->height() / 2));
    ASSERT_TRUE(continues->isChecked());
    EXPECT_FALSE(end->isEnabled()) << "a continuing schedule has no end to edit";
    QTest::mouseClick(continues, Qt::LeftButton, Qt::NoModifier, QPoint(8, continues->height() / 2));
    EXPECT_TRUE(end->isEnabled());

    // A saved continuing schedule shows its end disabled when it is shown again.
    continues->setChecked(true);
    page->slotSaveScheduleData();
    window->form().tabWidget->setCurrentIndex(1);
    // Selecting the group leaves the site and enables the end date again. The disabled state
    // checked after selectSiteid must then come from the saved schedule, not from what the widgets
    // showed before.
    page->form().siteListDB->setCurrentItem(page->form().siteListDB->topLevelItem(0));
    EXPECT_TRUE(end->isEnabled());
    page->selectSiteid(int(site));
    EXPECT_TRUE(continues->isChecked());
    EXPECT_FALSE(end->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Languages, ScheduleEditorLook, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // The name becomes part of the test's name, so a failure reports the
                             // language instead of an index.
                             return info.param == 1 ? std::string("Korean") : std::string("English");
                         });

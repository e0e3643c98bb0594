// The schedule list page: the table it shows, the hourly run check that adds and removes units
// of the schedule engine, Stop / Run, Delete, Edit and double click, the overwrite switch, and
// the engine's stop when the tool closes.
#include "HomeSiteDB.h"
#include "CBackupPaths.h"
#include "CScheduleUnit.h"
#include "SettingsGuard.h"
#include "UScheduleIndex.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <memory>

namespace {

// Runs the schedule list page with its real engine over schedule rows saved directly in the
// database. The tests pass an hour to checkRunTime by hand; an enabled site whose runtimemask has
// that hour's bit gets a unit, and otherwise its unit is removed, so HOUR_13, bit 13, runs at 13
// and not at 14. Units come and go some time after the call, so the tests wait for them instead of
// looking once. TearDown stops the engine and waits for it to finish before destroying a page that
// is still there.
constexpr uint32_t HOUR_13 = 1u << 13;

// With both sites scheduled, the tests rely on Alpha being in table row 0 and Beta#1 in row 1
// until the table is sorted. The page is declared after the database and so is destroyed before
// it.
class ScheduleList : public ::testing::Test
{
protected:
    // Declared first, so the settings are put back once everything else of the test is gone.
    SettingsGuard settings;

    void SetUp() override
    {
        group = home.addGroup("G");
        HomeSiteDB::Site a;
        a.name = "Alpha";
        a.ip = "127.0.0.1";
        siteA = home.addSite(group, a);
        HomeSiteDB::Site b;
        b.name = "Beta#1";
        b.ip = "127.0.0.2";
        b.seq = 1;
        siteB = home.addSite(group, b);
        // Both values are taken before they are replaced. OVERWRITE is then set to false so that
        // the switch test starts from a known state, whatever the settings held.
        settings.keep(configuration.SCHEDULEPATH, configuration.OVERWRITE);
        configuration.SCHEDULEPATH = TestEnvironment::makeTempDir("backup");
        configuration.OVERWRITE = false;
        configuration.saveSettings();
    }

    void TearDown() override
    {
        // Null when the test has already destroyed its page or did not make one.
        if (page) {
            // The spy has to exist before the stop, since the signal may come before stopManager
            // returns. That is also why the count is looked at first: wait only notices a later
            // signal and would run its full 20 seconds and fail.
            QSignalSpy finished(page.get(), &UScheduleIndex::signalSchedulFinished);
            page->stopManager();
            EXPECT_TRUE(finished.count() > 0 || finished.wait(20000));
            page.reset();
        }
    }

    void makePage()
    {
        SCHEDULE_ENGINE_PARAM p;
        // Short intervals make the engine's own cycles quick enough to wait for in a test.
        p.downloadCheckMs = 50;
        p.keepAliveMs = 500;
        page = std::make_unique<UScheduleIndex>(nullptr, p, 3600 * 1000);
    }

    // Only builds the row; the caller saves it. Camera 1 is scheduled for all 24 hours of Monday,
    // as 0xFFFFFF is 24 set bits, while the hours in which the unit may run come from the caller:
    // 0 means it gets none.
    SCHEDULE_DB_ITEM row(long long site, uint32_t runtime, int enable = 1)
    {
        SCHEDULE_DB_ITEM s;
        s.siteid = int32_t(site);
        s.enable = enable;
        s.startdate = 20240105;
        s.enddate = 20241231;
        s.cammask32 = 1;
        s.monmask = 0xFFFFFF;
        s.runtimemask = runtime;
        return s;
    }

    QTableWidget* table() { return page->form()->listSchedule; }
    QString cell(int r, int c) { return table()->item(r, c) ? table()->item(r, c)->text() : QString("<none>"); }

    bool running(long long site) { return page->manager()->isScheduleList(int(site)); }

    HomeSiteDB home;
    long long group = 0, siteA = 0, siteB = 0;
    std::unique_ptr<UScheduleIndex> page;
};

} // namespace

TEST_F(ScheduleList, TableRowsShowScheduleAndSite)
{
    SCHEDULE_DB_ITEM a = row(siteA, HOUR_13);
    a.lastbackupdate = 20240107;
    // Times are stored as hour * 10000 + minute * 100 + second without a leading zero, so 91505
    // has to be shown as 09:15:05.
    a.lastbackuptime = 91505;
    home.saveSchedule(a);
    SCHEDULE_DB_ITEM b = row(siteB, HOUR_13, 0);
    // The row still has the end date 20241231, but a continuing schedule shows "Continue ~" in its
    // place.
    b.timecontinue = 1;
    home.saveSchedule(b);
    makePage();

    ASSERT_EQ(table()->rowCount(), 2);
    const QStringList rowA = {"RUN", "Alpha", "127.0.0.1", "2024/ 01/ 05", "2024/ 12/ 31", "2024/ 01/ 07 (09:15:05)"};
    // Beta#1 has no backup yet, so its zero date and time are formatted as they are.
    const QStringList rowB = {"STOP", "Beta#1", "127.0.0.2", "2024/ 01/ 05", "Continue ~", "0/ 00/ 00 (00:00:00)"};
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(cell(0, c), rowA[c]) << c;
        EXPECT_EQ(cell(1, c), rowB[c]) << c;
        EXPECT_EQ(table()->item(0, c)->textAlignment(), int(Qt::AlignCenter));
    }
    EXPECT_EQ(page->getSiteIdByListRow(0), int(siteA));
    EXPECT_EQ(page->getSiteIdByListRow(1), int(siteB));
    // Rows before the first and past the last give -1, which is also what an empty selection leads
    // to.
    EXPECT_EQ(page->getSiteIdByListRow(-1), -1);
    EXPECT_EQ(page->getSiteIdByListRow(7), -1);

    // Sorting by a column keeps every row whole.
    table()->sortByColumn(1, Qt::DescendingOrder);
    EXPECT_EQ(cell(0, 1), "Beta#1");
    EXPECT_EQ(cell(0, 4), "Continue ~");
    // The id has to follow the row as displayed; if it went by load order, Stop or Delete would
    // act on the other site after a sort.
    EXPECT_EQ(page->getSiteIdByListRow(0), int(siteB));
    // While sorting is on, QTableWidget can move a row as soon as its sorted cell is set, and
    // cells set afterwards would land in another row. Checking two columns after a reload shows
    // that the row stayed together and the order was kept.
    page->loadScheduleIndex();
    EXPECT_EQ(cell(0, 0), "STOP");
    EXPECT_EQ(cell(0, 1), "Beta#1");
}

TEST_F(ScheduleList, RunHoursAddAndRemoveUnits)
{
    home.saveSchedule(row(siteA, HOUR_13));
    home.saveSchedule(row(siteB, 0xFFFFFF, 0)); // stopped: never runs
    makePage();

    page->checkRunTime(13);
    ASSERT_TRUE(waitFor([&] { return running(siteA); }));
    page->checkRunTime(13); // repeated every tick: still one unit
    EXPECT_TRUE(waitFor([&] { return page->manager()->unitCount() == 1; }));
    // Its mask has hour 13 as well, so only the cleared enable flag keeps it from running.
    EXPECT_FALSE(running(siteB));

    // Bit 14 is not in HOUR_13, so this check has to take the unit away again.
    page->checkRunTime(14);
    EXPECT_TRUE(waitFor([&] { return !running(siteA); }));
    EXPECT_FALSE(running(siteB));
}

TEST_F(ScheduleList, StopRunAndDelete)
{
    home.saveSchedule(row(siteA, 0xFFFFFF));
    home.saveSchedule(row(siteB, 0xFFFFFF));
    makePage();
    page->checkRunTime(10);
    ASSERT_TRUE(waitFor([&] { return running(siteA) && running(siteB); }));

    table()->setCurrentCell(0, 2);
    // The slot is a toggle: this click turns enable from 1 to 0, and the same call further down
    // turns it back to 1.
    page->slotStopClicked();
    SCHEDULE_DB_ITEM s;
    ASSERT_TRUE(home.schedule(siteA, &s));
    EXPECT_EQ(s.enable, 0);
    EXPECT_EQ(cell(0, 0), "STOP");
    // After Stop the unit's end is awaited only once a run check was made; after Delete below no
    // check is called, so the deletion itself has to end the unit.
    page->checkRunTime(10);
    EXPECT_TRUE(waitFor([&] { return !running(siteA); }));

    table()->setCurrentCell(0, 0);
    page->slotStopClicked();
    ASSERT_TRUE(home.schedule(siteA, &s));
    EXPECT_EQ(s.enable, 1);
    EXPECT_EQ(cell(0, 0), "RUN");

    // Delete removes the rows and stops the site's unit at once.
    table()->setCurrentCell(1, 0);
    page->slotDeleteClicked();
    EXPECT_EQ(home.scheduleRows(siteB), 0);
    ASSERT_EQ(table()->rowCount(), 1);
    EXPECT_EQ(cell(0, 1), "Alpha");
    EXPECT_TRUE(waitFor([&] { return !running(siteB); }));

    // Nothing selected: nothing happens.
    table()->setCurrentCell(-1, -1);
    // With no current cell both slots have to return without touching the database or the table.
    page->slotDeleteClicked();
    page->slotStopClicked();
    EXPECT_EQ(table()->rowCount(), 1);
}

TEST_F(ScheduleList, RowsWithoutReadableSiteCanStillBeDeleted)
{
    // SQLite would refuse a schedule for a site that does not exist while foreign keys are
    // enforced. They are switched on again before the page is made, so the delete below runs under
    // enforcement.
    home.db->execDML("pragma foreign_keys=off;");
    home.saveSchedule(row(4711, 0xFFFFFF));
    home.db->execDML("pragma foreign_keys=on;");
    makePage();
    ASSERT_EQ(table()->rowCount(), 1);
    EXPECT_EQ(cell(0, 1), "");
    // The id comes from the schedule row itself and not from the site, which is what makes the row
    // deletable.
    EXPECT_EQ(page->getSiteIdByListRow(0), 4711);
    table()->setCurrentCell(0, 0);
    page->slotDeleteClicked();
    EXPECT_EQ(table()->rowCount(), 0);
    EXPECT_EQ(home.scheduleRows(4711), 0);
}

TEST_F(ScheduleList, EditAndDoubleClickAskForTheEditorAndOpenTheFolder)
{
    // With no run hours the sites get no unit, so no engine work creates a site folder during the
    // test.
    home.saveSchedule(row(siteA, 0));
    home.saveSchedule(row(siteB, 0));
    makePage();
    std::vector<QUrl> opened;
    // Collects the links instead of opening a file manager, and reports success to the page.
    page->setUrlOpener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    QSignalSpy tab(page.get(), &UScheduleIndex::signalSetTabBar);

    // No site folder yet: the backup folder.
    page->slotCellDoubleClicked(1, 3);
    ASSERT_EQ(tab.count(), 1);
    EXPECT_EQ(tab[0][0].toInt(), 1);
    EXPECT_EQ(tab[0][1].toInt(), int(siteB));
    ASSERT_EQ(opened.size(), 1u);
    // Compared as directories, so a difference in spelling such as a trailing slash does not
    // matter.
    EXPECT_EQ(QDir(opened[0].toLocalFile()), QDir(configuration.SCHEDULEPATH));

    // The folder its unit writes into, whose name holds a "#".
    const QString folder = CBackupPaths::siteBackupPath(configuration.SCHEDULEPATH, "Beta#1", "127.0.0.2");
    ASSERT_TRUE(QDir().mkpath(folder));
    page->slotCellDoubleClicked(1, 0);
    ASSERT_EQ(opened.size(), 2u);
    // In a link a "#" starts the fragment. Had the path been pasted in as text, everything from
    // "#1" on would be missing from toLocalFile.
    EXPECT_TRUE(opened[1].isLocalFile());
    EXPECT_EQ(opened[1].toLocalFile(), folder);

    table()->setCurrentCell(0, 1);
    page->slotEditClicked();
    ASSERT_EQ(tab.count(), 3);
    EXPECT_EQ(tab[2][1].toInt(), int(siteA));
    table()->setCurrentCell(-1, -1);
    page->slotEditClicked();
    // Still 3 after the two double clicks and one Edit: without a current row Edit sends nothing.
    EXPECT_EQ(tab.count(), 3);
}

TEST_F(ScheduleList, OverwriteSwitchAndStatusText)
{
    makePage();
    EXPECT_FALSE(page->form()->chkOverWrite->isChecked());
    page->form()->chkOverWrite->click();
    // A separate reader of the file shows that the click stored the switch at once, not only in
    // the configuration object.
    QSettings file(CConfiguration::settingsFilePath(), QSettings::IniFormat);
    EXPECT_TRUE(file.value("BACKUP/OVERWRITE").toBool());
    EXPECT_TRUE(configuration.OVERWRITE);

    page->slotStatusMessage("The disk is full. Please overwrite or delete old files.");
    EXPECT_EQ(page->form()->statusLabel->text(), "The disk is full. Please overwrite or delete old files.");
}

TEST_F(ScheduleList, EngineStopsWhenThePageGoesWithoutQuit)
{
    home.saveSchedule(row(siteA, 0xFFFFFF));
    makePage();
    page->checkRunTime(3);
    ASSERT_TRUE(waitFor([&] { return running(siteA); }));
    // As when the window closes without a tray: the page is destroyed with the engine running.
    page.reset();
    // Getting here is the whole check: the page's destructor came back with a unit running.
    // TearDown then finds no page and skips its own stop.
    SUCCEED();
}

// Shown with the tool's style sheet, the columns are as wide as their texts where the page has
// room: a site name like the demo's is not cut to "Demo ...".
TEST_F(ScheduleList, TextsAreWholeWhereThereIsRoom)
{
    HomeSiteDB::Site demo;
    demo.name = "Demo Recorder";
    demo.ip = "192.168.100.200";
    demo.seq = 2;
    SCHEDULE_DB_ITEM a = row(home.addSite(group, demo), HOUR_13);
    a.lastbackupdate = 20240520;
    a.lastbackuptime = 100200;
    home.saveSchedule(a);
    makePage();
    QString sheet;
    QFile file(QStringLiteral(VANTOR_BACKUP_DIR "/css/style_schedule_backup.css"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    page->setStyleSheet(QString::fromUtf8(file.readAll()));
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    // Loaded again after the style sheet is applied and the window is up, so the widths are
    // measured with the final font and room.
    page->loadScheduleIndex();

    int total = 0;
    for (int c = 0; c < 6; ++c) {
        SCOPED_TRACE(c);
        const QFontMetrics metrics(table()->font());
        int widest = metrics.horizontalAdvance(table()->horizontalHeaderItem(c)->text());
        // The first column needs 16 pixels beyond its text. If its widest text takes 100 pixels
        // and the header less, widest becomes 116 and the column must be at least 120 wide.
        for (int r = 0; r < table()->rowCount(); ++r)
            widest = std::max(widest, metrics.horizontalAdvance(cell(r, c)) + (c == 0 ? 16 : 0));
        EXPECT_GE(table()->columnWidth(c), widest + 4) << cell(0, c).toStdString();
        total += table()->columnWidth(c);
    }
    // Keeps the width check honest: columns that ran past the visible area would satisfy it too.
    EXPECT_LE(total, table()->viewport()->width()) << "the texts would have had room";
}

// The status column fills the width to the table's right edge before and after the engine's
// failure texts come and go.
TEST_F(ScheduleList, StatusColumnKeepsFillingTheWidth)
{
    home.saveSchedule(row(siteA, HOUR_13));
    home.saveSchedule(row(siteB, HOUR_13));
    makePage();
    page->resize(1100, 500);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    page->loadScheduleIndex();
    QHeaderView* header = table()->horizontalHeader();
    // Adds the last column's left edge in the viewport and its width: a column starting at 800 and
    // 300 wide reaches the edge of a viewport up to 1100 wide.
    auto reachesTheEdge = [&] {
        const int last = UScheduleIndex::STATUS_COLUMN;
        return header->sectionViewportPosition(last) + header->sectionSize(last) >= table()->viewport()->width();
    };
    EXPECT_TRUE(reachesTheEdge());
    const QDateTime since(QDate(2024, 5, 20), QTime(10, 2));
    // The order matters: two failures put texts into the column, then NO_FAILURE takes them away,
    // and the width is checked after each step.
    for (const int failure : {int(CScheduleUnit::LOGIN_REFUSED), int(CScheduleUnit::CONNECTION_LOST),
                              int(CScheduleUnit::NO_FAILURE)}) {
        SCOPED_TRACE(failure);
        page->slotSiteFailure(int(siteA), failure, since);
        // Lets posted layout work run, so that the settled width is measured.
        QCoreApplication::processEvents();
        EXPECT_TRUE(reachesTheEdge()) << "status ends at " << header->sectionViewportPosition(UScheduleIndex::STATUS_COLUMN)
                                                                  + header->sectionSize(UScheduleIndex::STATUS_COLUMN)
                                      << " of " << table()->viewport()->width();
        page->loadScheduleIndex();
        EXPECT_TRUE(reachesTheEdge()) << "after a reload";
    }
}

// The engine's long notices (a file too large for the disk names its whole path) are read whole
// in the status line below the list at the window's width, not cut at both ends.
TEST_F(ScheduleList, LongEngineNoticeIsReadWholeInTheStatusLine)
{
    makePage();
    page->resize(990, 600);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    const QString notice = QStringLiteral(
        "/media/backup disk/Demo Recorder_192.168.100.200/20240520/10050000D.ssf (14 MB) does not fit on the disk, "
        "even with all old backups of the site removed (7 MB): it is skipped and no backup was removed.");
    page->slotStatusMessage(notice);
    QLabel* label = page->form()->statusLabel;
    // The label gets its new size only when layout events are handled, so they are processed on
    // each try. Without word wrap the text must fit on one line; with it, the height needed at the
    // present width must not exceed the label's height.
    ASSERT_TRUE(waitFor([&] {
        QCoreApplication::processEvents();
        if (!label->wordWrap())
            return label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width();
        return label->heightForWidth(label->width()) <= label->height();
    })) << "the status line is " << label->width() << "x" << label->height() << " for "
        << label->fontMetrics().horizontalAdvance(notice) << " px of text";
    EXPECT_EQ(label->toolTip(), notice);
    // The label must keep the full text: one shortened with an ellipsis could pass the size check
    // above.
    EXPECT_EQ(label->text(), notice);
}

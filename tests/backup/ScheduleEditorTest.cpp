// The schedule editor page: what it shows for a site, the channel boxes and ALL Channel, the
// row it saves (masks, dates, reset progress), refused devices, and the backup folder choice.
#include "HomeSiteDB.h"
#include "SettingsGuard.h"
#include "UScheduleBackup.h"

#include <QCheckBox>
#include <QSettings>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Builds a real UScheduleBackup page over a site database and checks both its widgets and the
// schedule rows it stores. SetUp fills the database with one group holding a 16 camera and a 64
// camera site and moves the backup folder to a temporary directory; a test then calls makePage,
// selects tree items, clicks channel boxes, selects grid cells, saves, and reads the row back
// through home. The page is the last member, so it is destroyed before the database and the
// settings it works with.
class ScheduleEditor : public ::testing::Test
{
protected:
    // Declared first, so the settings are put back once everything else of the test is gone.
    SettingsGuard settings;

    void SetUp() override
    {
        group = home.addGroup("Group");
        site16 = home.addSite(group, "Sixteen", 16);
        HomeSiteDB::Site big;
        big.name = "Big";
        big.cameras = 64;
        big.seq = 1;
        site64 = home.addSite(group, big);
        // The guard has to take the folder before the next line replaces it. Saving afterwards
        // puts the temporary folder into the settings file too, so a later loadSettings does not
        // bring the old one back.
        settings.keep(configuration.SCHEDULEPATH);
        configuration.SCHEDULEPATH = TestEnvironment::makeTempDir("backup");
        configuration.saveSettings();
    }

    // Left to each test instead of SetUp, so that a test can add sites of its own first and find
    // them in the tree.
    void makePage()
    {
        page = std::make_unique<UScheduleBackup>();
    }

    Ui_UScheduleBackup& ui() { return page->form(); }

    // Looks only under the first top level item, which is enough while the fixture has a single
    // group. Gives null when the tree is empty or the id is not in it; the item found still
    // belongs to the tree.
    QTreeWidgetItem* siteItem(long long id)
    {
        QTreeWidgetItem* g = ui().siteListDB->topLevelItem(0);
        for (int i = 0; g && i < g->childCount(); ++i)
            if (SITE_DB_ITEM* s = CSiteTree::siteOf(g->child(i)); s && s->id == id)
                return g->child(i);
        return nullptr;
    }

    // The ASSERT leaves only this helper: a missing site is recorded as a fatal failure, but the
    // calling test runs on with its old selection.
    void pick(long long id)
    {
        QTreeWidgetItem* item = siteItem(id);
        ASSERT_NE(item, nullptr);
        ui().siteListDB->setCurrentItem(item);
    }

    // Shows the site afresh, by way of its group.
    void reselect(long long id)
    {
        // Making the current item current again sends no change signal, so a site already shown
        // would not be loaded anew. Passing through the group forces a change.
        ui().siteListDB->setCurrentItem(ui().siteListDB->topLevelItem(0));
        pick(id);
    }

    static void selectCell(QTableWidget* grid, int row, int column)
    {
        // Select without Clear adds the cell to those already selected, so repeated calls build up
        // a selection.
        grid->selectionModel()->select(grid->model()->index(row, column), QItemSelectionModel::Select);
    }

    static int selectedCount(QTableWidget* grid) { return grid->selectionModel()->selectedIndexes().size(); }

    // Counts hidden boxes as well, so a check mark left on a channel the site does not have shows
    // up as too high a number. Channel numbers start at 1.
    int checkedBoxes()
    {
        int n = 0;
        for (int k = 1; k <= 64; ++k)
            n += page->channelBox(k)->isChecked();
        return n;
    }

    HomeSiteDB home;
    long long group = 0, site16 = 0, site64 = 0;
    std::unique_ptr<UScheduleBackup> page;
};

} // namespace

TEST_F(ScheduleEditor, StartsOnTheFirstGroupWithSaveDisabled)
{
    // Nothing is picked here: the page has to make the group current by itself, and reports site
    // id 0 while no site is chosen.
    makePage();
    EXPECT_EQ(ui().siteListDB->currentItem(), ui().siteListDB->topLevelItem(0));
    EXPECT_FALSE(ui().pbSave->isEnabled());
    EXPECT_EQ(page->getCurrentSiteId(), 0);
    EXPECT_TRUE(ui().leDeviceName->text().isEmpty());
}

TEST_F(ScheduleEditor, ChannelBoxesFollowTheSiteAndAllChannel)
{
    makePage();
    pick(site16);
    EXPECT_TRUE(ui().pbSave->isEnabled());
    EXPECT_EQ(ui().leDeviceName->text(), "Sixteen");
    EXPECT_EQ(ui().leIPAddress->text(), "127.0.0.1");
    EXPECT_EQ(ui().leMaxCH->text(), "1 ~ 16");
    EXPECT_EQ(ui().lePath->text(), configuration.SCHEDULEPATH);
    for (int k = 1; k <= 64; ++k) {
        // The page is not shown in this test, so isVisible would be false for each box. isHidden
        // tells whether the box itself was hidden, whatever its parent's state.
        EXPECT_EQ(!page->channelBox(k)->isHidden(), k <= 16) << k;
        EXPECT_EQ(page->channelBox(k)->isEnabled(), k <= 16) << k;
    }
    EXPECT_FALSE(ui().cbAllCH->isChecked());

    // Checking every box by hand checks ALL Channel; unchecking one unchecks it.
    for (int k = 1; k <= 16; ++k)
        QTest::mouseClick(page->channelBox(k), Qt::LeftButton);
    EXPECT_TRUE(ui().cbAllCH->isChecked());
    // Box 7 was checked by the loop, so this click clears it and leaves 15 of the 16.
    QTest::mouseClick(page->channelBox(7), Qt::LeftButton);
    EXPECT_FALSE(ui().cbAllCH->isChecked());
    EXPECT_EQ(checkedBoxes(), 15);

    // ALL Channel checks the visible boxes only.
    ui().cbAllCH->setChecked(true);
    EXPECT_EQ(checkedBoxes(), 16);
    // Sixteen checked boxes give bits 0 to 15, which is 0xFFFF, in the lower half of the mask. The
    // upper half, asked for with true, stays 0 because it starts at channel 33.
    EXPECT_EQ(page->channelMaskCheck(false), 0xFFFFu);
    EXPECT_EQ(page->channelMaskCheck(true), 0u);
    ui().cbAllCH->setChecked(false);
    EXPECT_EQ(checkedBoxes(), 0);
}

TEST_F(ScheduleEditor, SavedRowsHoldTheChosenMasks)
{
    // Channels in boxes count from 1. A day cell is a row from 0 for Monday to 6 for Sunday with
    // the hour as its column. In masks, entries 0 to 6 are the days and entry 7 holds the run
    // hours.
    struct Case
    {
        const char* what;
        bool big;
        std::vector<int> boxes;
        std::vector<std::pair<int, int>> dayCells;
        std::vector<int> runCells;
        uint32_t cam32, cam64;
        uint32_t masks[8];
    };
    // Channel k is bit (k - 1) % 32, in cam32 up to channel 32 and in cam64 above it: 33 gives bit
    // 0 of cam64, while 32 and 64 both give bit 31, 0x80000000. Hour h is bit h, so Sunday 23 is 1
    // << 23 = 8388608 in masks[6].
    const Case cases[] = {
        {"channel 33 of 64", true, {33}, {}, {}, 0, 1, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"all 16 channels", false, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, {}, {}, 0xFFFF, 0,
         {0, 0, 0, 0, 0, 0, 0, 0}},
        {"channels 32 and 64", true, {32, 64}, {}, {}, 0x80000000u, 0x80000000u, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"Monday 0 and Sunday 23", false, {1}, {{0, 0}, {6, 23}}, {}, 1, 0, {1, 0, 0, 0, 0, 0, 8388608, 0}},
        {"Saturday 12, run hours 0 and 23", false, {2}, {{5, 12}}, {0, 23}, 2, 0,
         {0, 0, 0, 0, 0, 1u << 12, 0, (1u << 23) | 1u}},
    };
    makePage();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const long long id = c.big ? site64 : site16;
        // The case before deleted its row, so the site comes up with nothing chosen. That matters
        // because the clicks below toggle: a box still checked would be cleared.
        reselect(id);
        for (int k : c.boxes)
            QTest::mouseClick(page->channelBox(k), Qt::LeftButton);
        for (auto [r, h] : c.dayCells)
            selectCell(ui().twServerSchedule, r, h);
        for (int h : c.runCells)
            selectCell(ui().twRuntime, 0, h);
        ui().cbContinue->setChecked(true);
        ui().deStartDate->setDate(QDate(2024, 3, 9));
        ui().deEndDate->setDate(QDate(2024, 2, 1)); // before the start: saved as it is
        // A new spy for each case, made just before the click, so the count covers this save
        // alone.
        QSignalSpy tab(page.get(), &UScheduleBackup::signalSetTabBar);
        QTest::mouseClick(ui().pbSave, Qt::LeftButton);
        // Has to be an ASSERT, as tab[0] below does not exist when no signal came.
        ASSERT_EQ(tab.count(), 1);
        EXPECT_EQ(tab[0][0].toInt(), 2);
        EXPECT_EQ(tab[0][1].toInt(), int(id));

        SCHEDULE_DB_ITEM row;
        ASSERT_TRUE(home.schedule(id, &row));
        EXPECT_EQ(row.cammask32, c.cam32);
        EXPECT_EQ(row.cammask64, c.cam64);
        for (int m = 0; m < 8; ++m)
            EXPECT_EQ(row.mask(m), c.masks[m]) << m;
        // Dates are stored as one decimal number, year * 10000 + month * 100 + day: 9 March 2024
        // becomes 20240309.
        EXPECT_EQ(row.startdate, 20240309);
        EXPECT_EQ(row.enddate, 20240201);
        EXPECT_EQ(row.timecontinue, 1);
        // The test sets no such choice on the page: a newly saved schedule is enabled.
        EXPECT_EQ(row.enable, 1);
        EXPECT_EQ(home.scheduleRows(id), 1);
        if (c.boxes.size() == 16) {
            EXPECT_TRUE(ui().cbAllCH->isChecked());
        }

        // Shown again, the page shows what was saved.
        reselect(id);
        int checked = 0;
        for (int k = 1; k <= 64; ++k) {
            const bool expected = std::find(c.boxes.begin(), c.boxes.end(), k) != c.boxes.end();
            EXPECT_EQ(page->channelBox(k)->isChecked(), expected) << k;
            checked += expected;
        }
        EXPECT_EQ(checkedBoxes(), checked);
        // Counting the cells is enough to show they were loaded again; which cells they stand for
        // was checked through the masks above.
        EXPECT_EQ(selectedCount(ui().twServerSchedule), int(c.dayCells.size()));
        EXPECT_EQ(selectedCount(ui().twRuntime), int(c.runCells.size()));
        EXPECT_TRUE(ui().cbContinue->isChecked());
        EXPECT_EQ(ui().deStartDate->date(), QDate(2024, 3, 9));
        EXPECT_TRUE(siteItem(id)->isSelected());
        // Without this the next case on the same site would load these choices and update the row
        // instead of inserting one.
        home.db->execDML("delete from schedule;");
    }
}

TEST_F(ScheduleEditor, SiteWithoutRowInsertsOnceAndSavingResetsProgress)
{
    makePage();
    pick(site16);
    EXPECT_EQ(ui().deStartDate->date(), QDate::currentDate());
    EXPECT_EQ(selectedCount(ui().twServerSchedule), 0);
    EXPECT_EQ(selectedCount(ui().twRuntime), 0);
    EXPECT_EQ(home.scheduleRows(site16), 0);
    // The first save inserts the row. The second one below must find and update it, hence the
    // count of 1 after both.
    page->slotSaveScheduleData();
    EXPECT_EQ(home.scheduleRows(site16), 1);

    SCHEDULE_DB_ITEM row;
    ASSERT_TRUE(home.schedule(site16, &row));
    // Progress is written past the page, straight into the database. The values are not zero or
    // empty, so finding them so after the next save proves that saving reset them.
    row.lastbackupdate = 20240105;
    row.lastbackuptime = 101500;
    std::strcpy(row.lastfilename, "/somewhere/file.ssf");
    home.saveSchedule(row);
    page->slotSaveScheduleData();
    EXPECT_EQ(home.scheduleRows(site16), 1);
    ASSERT_TRUE(home.schedule(site16, &row));
    EXPECT_EQ(row.lastbackupdate, 0);
    EXPECT_EQ(row.lastbackuptime, 0);
    EXPECT_STREQ(row.lastfilename, "");
}

TEST_F(ScheduleEditor, PickingAGroupEmptiesTheEditor)
{
    makePage();
    pick(site16);
    // One box and one cell are chosen first, otherwise an editor that cleared nothing would pass
    // as well.
    QTest::mouseClick(page->channelBox(3), Qt::LeftButton);
    selectCell(ui().twServerSchedule, 2, 4);
    ui().siteListDB->setCurrentItem(ui().siteListDB->topLevelItem(0));
    EXPECT_FALSE(ui().pbSave->isEnabled());
    EXPECT_TRUE(ui().leDeviceName->text().isEmpty());
    EXPECT_TRUE(ui().lePath->text().isEmpty());
    EXPECT_EQ(page->getMaxChannel(), 0);
    EXPECT_FALSE(page->channelBox(16)->isHidden()); // the previous site's boxes stay
    EXPECT_EQ(checkedBoxes(), 0);
    EXPECT_TRUE(ui().cbAllCH->isChecked()); // no channels
    EXPECT_EQ(selectedCount(ui().twServerSchedule), 0);
}

TEST_F(ScheduleEditor, RefusedDevicesAndSitesThatAreGone)
{
    HomeSiteDB::Site refused;
    refused.name = "Refused";
    refused.modelgroup = UScheduleBackup::UNSUPPORTED_MODEL_GROUP;
    refused.seq = 5;
    const long long refusedId = home.addSite(group, refused);
    makePage();
    // Connected before the pick, because the message is sent while the selection changes and is
    // counted right after it.
    QSignalSpy message(page.get(), &UScheduleBackup::signalAutoCloseMessage);
    pick(refusedId);
    ASSERT_EQ(message.count(), 1);
    EXPECT_EQ(message[0][0].toString(), "Schedule Backup");
    EXPECT_EQ(message[0][1].toString(), "The selected device does not support the current function.");
    EXPECT_EQ(message[0][2].toInt(), 180);
    EXPECT_TRUE(message[0][3].toString().isEmpty());
    EXPECT_FALSE(ui().pbSave->isEnabled());

    // Asked by id (the list page's Edit), as from the tree; a site with a schedule is marked.
    SCHEDULE_DB_ITEM s;
    s.siteid = int32_t(site64);
    s.startdate = 20240101;
    home.saveSchedule(s);
    page->selectSiteid(int(site64));
    EXPECT_TRUE(ui().pbSave->isEnabled());
    EXPECT_EQ(page->getCurrentSiteId(), int(site64));
    EXPECT_EQ(ui().leMaxCH->text(), "1 ~ 64");
    // selectSiteid marks the item as selected but does not make it current, so the refused site
    // stays the tree's current item. The site being edited is therefore told by getCurrentSiteId,
    // not by currentItem.
    EXPECT_TRUE(siteItem(site64)->isSelected());
    EXPECT_FALSE(siteItem(refusedId)->isSelected());
    EXPECT_EQ(ui().siteListDB->currentItem(), siteItem(refusedId)); // unchanged

    // A site that no longer exists is not offered for editing.
    page->selectSiteid(987654);
    // The 64 camera site was open with Save enabled, so this shows that an unknown id closes the
    // old site instead of leaving it open to be saved.
    EXPECT_FALSE(ui().pbSave->isEnabled());
    EXPECT_TRUE(ui().leDeviceName->text().isEmpty());
}

TEST_F(ScheduleEditor, BackupFolderChoice)
{
    makePage();
    pick(site16);
    const QString before = configuration.SCHEDULEPATH;
    const QString chosen = TestEnvironment::makeTempDir("chosen");
    QString offered;
    bool accept = true;
    // Takes the place of the folder dialog: false means cancelled and leaves the output untouched.
    // It holds references to locals of this test, so it must not be called after the body ends.
    page->setFolderChooser([&](QWidget*, const QString& start, QString* out) {
        offered = start;
        if (accept)
            *out = chosen;
        return accept;
    });

    // Cancelled after a group emptied the field: the stored folder stays.
    ui().siteListDB->setCurrentItem(ui().siteListDB->topLevelItem(0));
    accept = false;
    page->slotExportPath();
    // The path field is empty now, so the start folder has to come from the configuration.
    EXPECT_EQ(offered, before);
    // Reading the file again checks what was stored, not just the value in memory.
    configuration.loadSettings();
    EXPECT_EQ(configuration.SCHEDULEPATH, before);

    accept = true;
    page->slotExportPath();
    EXPECT_EQ(ui().lePath->text(), chosen);
    configuration.loadSettings();
    EXPECT_EQ(configuration.SCHEDULEPATH, chosen);
    QSettings file(CConfiguration::settingsFilePath(), QSettings::IniFormat);
    EXPECT_EQ(file.value("PATH/SCHEDULEPATH").toString(), chosen);

    // Each time the page is shown it shows the stored folder.
    ui().lePath->setText("stale");
    // The show event is delivered before show returns, so the field can be compared without
    // running the event loop.
    page->show();
    EXPECT_EQ(ui().lePath->text(), chosen);
    page->hide();
}

// Texts and functions of the display tab's views, the tab's small queries, what the views report
// besides the pointer (end of data, analysis events, selection areas) and the operations the
// player's own roads do not take (one-channel mode, placing a given view, PTZ, auto close).
#include "LayoutFrameFixture.h"

#include "CppSQLite3DB.h"
#include "DBItems.h"
#include "EVENTDATA.h"
#include "IDP_AI_DATA.h"
#include "UCInfoPanel.h"

#include <QDir>
#include <QSignalSpy>

using namespace DisplayFrameFixtures;

namespace {

using Bottom = UCScreenBottomMenu;
using Top = UCScreenMenu;

// A site that records what the tab asks of it beyond showing pictures.
class AskedSite : public ShownSite
{
public:
    explicit AskedSite(unsigned long long id) : ShownSite(id) {}
    // One answer for whichever permission is asked about. A test sets it to false to make this
    // site refuse.
    bool ptzAllowed = true;
    std::vector<std::pair<int, int>> ptz; // (channel, command)
    std::vector<std::tuple<int, std::string, int, int>> areas;
    bool checkPermission(ISite::PERMISSION, long long&) override { return ptzAllowed; }
    // Notes the channel the command arrives with, which need not be the one its view shows. The
    // command is kept as a plain int, so expected values have to be cast to compare, and the
    // remaining arguments are dropped.
    bool requestPTZ(int channel, PTZCMD::CMD command, int, int, bool) override
    {
        ptz.emplace_back(channel, command);
        return true;
    }
    void setDetectionArea(int channel, std::string area, int rows, int columns) override
    {
        areas.emplace_back(channel, area, rows, columns);
    }
};

} // namespace

TEST_F(LayoutTest, TheSettingsTextsReachEveryViewAndTheSwitchesOnlyTheSelectedOnes)
{
    // A tab without views keeps its frame-rate flag.
    configuration.SHOW_TEXT_FPS = true;
    tab->changeShowTexts(true);
    EXPECT_FALSE(tab->isShowFps());
    // Nothing selected: every question answers false.
    EXPECT_FALSE(tab->isBottomTextVisible(Bottom::MODE));
    EXPECT_FALSE(tab->isTopTextVisible(Top::SITE_NAME));
    EXPECT_FALSE(tab->isFunctionStatus(Top::FUNC_DZOOM));

    const QList<IDPWidget*> views = placeViews(3);
    struct Setting {
        // A pointer to a member, so that one table row ties a settings switch to the text it
        // governs and the loops below can set and check them alike.
        bool CConfiguration::*key;
        bool bottom;
        int position;
    };
    const Setting settings[] = {
        {&CConfiguration::SHOW_TEXT_MODE, true, Bottom::MODE},
        {&CConfiguration::SHOW_TEXT_PTZ, true, Bottom::PTZ},
        {&CConfiguration::SHOW_TEXT_DZOOM, true, Bottom::DZOOM},
        {&CConfiguration::SHOW_TEXT_DATETIME, true, Bottom::DATETIME},
        {&CConfiguration::SHOW_TEXT_RESOLUTION, true, Bottom::RESOLUTION},
        {&CConfiguration::SHOW_TEXT_SITENAME, false, Top::SITE_NAME},
        {&CConfiguration::SHOW_TEXT_CHANNEL_TITLE, false, Top::CHANNEL_TITLE},
    };
    // Top and bottom positions are separate enums, so the plain number in the table has to be
    // turned back into the right one before a view is asked.
    auto shown = [](IDPWidget* view, const Setting& s) {
        return s.bottom ? view->isBottomTextVisible(Bottom::POSITION(s.position))
                        : view->isTopTextVisible(Top::POSITION(s.position));
    };
    // Ends with true on purpose: the checks on single views further down need every text in the
    // table to be visible first.
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        for (const Setting& s : settings)
            configuration.*s.key = on;
        configuration.SHOW_TEXT_FPS = on;
        // The argument is the opposite of what the settings say, and the views still follow the
        // settings. The argument therefore does not decide what is shown.
        tab->changeShowTexts(!on);
        for (IDPWidget* view : views)
            for (const Setting& s : settings)
                EXPECT_EQ(shown(view, s), on) << views.indexOf(view) << " position " << s.position;
        EXPECT_EQ(tab->isShowFps(), on);
    }

    tab->clearSelectedWidgets();
    // From here one view of three is selected. The switches must change this one and leave views 0
    // and 2 as the settings left them.
    tab->setWidgetSelected(views[1]);
    tab->setBottomTextVisible(Bottom::RESOLUTION, false);
    tab->setTopTextVisible(Top::CHANNEL_TITLE, false);
    tab->setFunctionStatus(Top::FUNC_DZOOM, true);
    EXPECT_FALSE(tab->isBottomTextVisible(Bottom::RESOLUTION));
    EXPECT_FALSE(tab->isTopTextVisible(Top::CHANNEL_TITLE));
    // The view turned its digital zoom on; the tab answers what the view's bar says.
    EXPECT_TRUE(views[1]->isDigitalZoom());
    EXPECT_EQ(tab->isFunctionStatus(Top::FUNC_DZOOM), views[1]->isFunctionSelected(Top::FUNC_DZOOM));
    for (int i : {0, 2}) {
        EXPECT_TRUE(views[i]->isBottomTextVisible(Bottom::RESOLUTION)) << i;
        EXPECT_TRUE(views[i]->isTopTextVisible(Top::CHANNEL_TITLE)) << i;
        EXPECT_FALSE(views[i]->isDigitalZoom()) << i;
    }
    // Bottom position 2 is no switch of the settings.
    configuration.SHOW_TEXT_BACKGROUND = false;
    // This switch is not part of the table above, as the background has its own call. Like the
    // settings' texts, it reaches all the views and not just the selected one.
    tab->changeBackgroundColor();
    for (IDPWidget* view : views)
        EXPECT_FALSE(view->isBottomTextVisible(Bottom::BACKGROUND));
}

TEST_F(LayoutTest, ATextHiddenByChoiceStaysHiddenWhenItsViewHasRoomAgain)
{
    // 36 views of 1080p in a 1600 x 1000 tab: a tile has no room for its resolution text.
    tab->resize(1600, 1000);
    // Qt holds back resize events for a widget that is not shown, and the room for a text depends
    // on the size of its view.
    tab->show();
    const QList<IDPWidget*> views = placeViews(36);
    tab->fitDisplay(nullptr, QEasingCurve::OutCubic);
    // The tiles must have their final size before the texts are printed, as whether a text has
    // room is judged against it.
    finish();
    QCoreApplication::processEvents();
    IDPWidget* view = views[0];
    tab->slotPrintBottomText(view, Bottom::MODE, QStringLiteral("PLAY"));
    tab->slotPrintBottomText(view, Bottom::RESOLUTION, QStringLiteral("1920 x 1080"));
    tab->slotPrintBottomText(view, Bottom::DATETIME, QStringLiteral("2024/01/15 09:30:00"));
    // The starting point of the test: the resolution text is already hidden for want of room.
    // Without that, the choice below would hide a visible text and the two reasons would not meet.
    ASSERT_TRUE(tab->mBottomTexts.hiddenForRoom(view).contains(Bottom::RESOLUTION));
    tab->clearSelectedWidgets();
    tab->setWidgetSelected(view);
    // The text is now hidden for two reasons at once. The tab has to remember them apart, or the
    // larger size would bring the text back.
    tab->setBottomTextVisible(Bottom::RESOLUTION, false);
    // Made large again, the view shows what it hid for want of room, not what the user hid.
    dynamic_cast<QWidget*>(view)->resize(1200, 800);
    EXPECT_FALSE(view->isBottomTextVisible(Bottom::RESOLUTION));
    EXPECT_TRUE(view->isBottomTextVisible(Bottom::MODE));
    // Taking the choice back shows the text at once, because the view now has room for it.
    tab->setBottomTextVisible(Bottom::RESOLUTION, true);
    EXPECT_TRUE(view->isBottomTextVisible(Bottom::RESOLUTION));
}

TEST_F(LayoutTest, InfoPanelsCloseTogetherAndNeverOpenTogether)
{
    const QList<IDPWidget*> views = placeViews(2);
    views[0]->slotInfoClicked(true);
    auto* tile = dynamic_cast<NDWidget*>(views[0]);
    // A panel has to be open at this point, or finding none at the end would prove nothing.
    ASSERT_NE(tile->infoPanel(), nullptr);
    // Asking for all panels to open leaves the second view without one. The same call with false
    // does work, and closes the panel opened through the view's own slot.
    tab->setAllInfoOpen(true);
    EXPECT_EQ(dynamic_cast<NDWidget*>(views[1])->infoPanel(), nullptr);
    tab->setAllInfoOpen(false);
    EXPECT_EQ(tile->infoPanel(), nullptr);
}

TEST_F(LayoutTest, TheFocusedModelComesFromTheSitesTable)
{
    tab->mDBManager.db.execDML("delete from sites;");
    tab->mDBManager.db.execDML("insert into sites(id, name, modelgroup) values(21, 'Gate', 2);");
    // No view exists yet, so nothing is selected and the answer is 0.
    EXPECT_EQ(tab->getFocusedModel(), 0);
    IDPWidget* known = addView(new ShownSite(21, OPENSITEPARAM::OPEN_LIVE), 0);
    IDPWidget* folder = addView(new ShownSite(99), 0);
    IDPWidget* none = addView(nullptr, 0);
    const struct {
        IDPWidget* view;
        // The model group is looked up by the selected view's site id: 21 has a row with group 2.
        // Id 99 has no row, and the last view has no site to ask, so both give 0.
        int model;
    } cases[] = {{known, 2}, {folder, 0}, {none, 0}};
    for (const auto& c : cases) {
        tab->clearSelectedWidgets();
        tab->setWidgetSelected(c.view);
        EXPECT_EQ(tab->getFocusedModel(), c.model);
    }
    tab->mDBManager.db.execDML("delete from sites;");
}

TEST_F(LayoutTest, SiteCountsAndIdsOfTheTabsSiteList)
{
    // Both sites live on the stack and the list holds their addresses, so the list must not
    // outlive the test with them in it.
    AskedSite a(7);
    AskedSite b(8);
    {
        // The list is filled under its mutex, and the inner block gives the lock back before the
        // tab is asked about the list.
        QMutexLocker lock(&frame->mSiteIdMutex);
        frame->mSiteIdList = {&a, &b};
    }
    EXPECT_EQ(tab->getISiteCount(), 2);
    const struct {
        int index;
        // Two entries make 0 and 1 the valid indexes. One step outside on either side gives -1 and
        // not a read past the list.
        long long id;
    } cases[] = {{-1, -1}, {0, 7}, {1, 8}, {2, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(tab->getISiteId(c.index), c.id) << c.index;
    tab->removeSiteIdList(nullptr);
}

TEST_F(LayoutTest, PtzCommandsGoToTheSelectedSitesThatAllowThem)
{
    auto* allowed = new AskedSite(1);
    auto* refused = new AskedSite(2);
    refused->ptzAllowed = false;
    IDPWidget* first = addView(allowed, 3);
    IDPWidget* second = addView(refused, 5);
    // A second site that refuses is needed to tell one message per command from one message per
    // refusing site.
    auto* refusedToo = new AskedSite(4);
    refusedToo->ptzAllowed = false;
    IDPWidget* third = addView(refusedToo, 6);
    tab->setWidgetSelected(first);
    tab->setWidgetSelected(second);
    tab->setWidgetSelected(third);
    // Two refusals, one message.
    BoxAnswerer answerer(QMessageBox::Ok);
    tab->setPtzControl(-1, PTZCMD::LEFT, 1, 2, false);
    // -1 takes the channel of the first view visited for every view.
    ASSERT_EQ(allowed->ptz.size(), 1u);
    // Channel 3 belongs to the view selected first. The refusing views show channels 5 and 6, so
    // either number here would mean that the channel came from the wrong view.
    EXPECT_EQ(allowed->ptz[0], std::make_pair(3, int(PTZCMD::LEFT)));
    EXPECT_TRUE(refused->ptz.empty());
    EXPECT_TRUE(refusedToo->ptz.empty());
    EXPECT_EQ(answerer.answers, 1);
    EXPECT_EQ(answerer.text, "Access is denied. You do not have permission.");
}

TEST_F(LayoutTest, ViewsWhoseSmartEventPopUpRanOutClose)
{
    configuration.EVENTPOPUP_AUTOCLOSE = 10;
    // View 0 gets a pop-up, view 1 gets one that is a second younger, and view 2 gets none, so it
    // has nothing that could run out.
    const QList<IDPWidget*> views = placeViews(3);
    // The time is passed in, so the test does not depend on the clock.
    const QDateTime now(QDate(2024, 5, 1), QTime(12, 0, 0));
    // Exactly at the limit: 10 minutes before 12:00:00 is 11:50:00, and this view closes. The next
    // one starts at 11:50:01, is 599 seconds old and stays.
    views[0]->setSmartEventPopup(now.addSecs(-10 * 60), QStringLiteral("person"), 1);
    views[1]->setSmartEventPopup(now.addSecs(-10 * 60 + 1), QStringLiteral("car"), 1);
    tab->clearSelectedWidgets();
    tab->setWidgetSelected(views[0]);
    tab->autoCloseWidget(now);
    EXPECT_EQ(tab->mWidgetList, (QList<IDPWidget*>{views[1], views[2]}));
    // The selected view was the one that closed, so the selection moves to the first view left.
    EXPECT_EQ(tab->mSelectedWidgetList, QList<IDPWidget*>{views[1]});
}

TEST_F(LayoutTest, TheEndOfAViewsDataTakesItsBusyCircleAway)
{
    SetGridCircleFactory([](QWidget* parent) { return new FakeCircle(parent); });
    // The counter is static and keeps its value between tests, so it starts from zero here.
    FakeCircle::live = 0;
    const QList<IDPWidget*> views = placeViews(1, true);
    views[0]->setPlaybackMode(false);
    grid()->setWidgetCircle(100, 0, true);
    ASSERT_EQ(FakeCircle::live, 1);
    tab->slotWidgetEndOfData(views[0], true);
    // With true the circle stays. The call with false is the one that takes it away.
    EXPECT_EQ(FakeCircle::live, 1);
    tab->slotWidgetEndOfData(views[0], false);
    EXPECT_EQ(FakeCircle::live, 0);
    // The factory is set through a free function and would otherwise still make fake circles after
    // this test.
    SetGridCircleFactory({});
}

TEST_F(LayoutTest, AnAnalysisResultIsStoredAndPassedOnAndItsBufferFreed)
{
    configuration.ENABLE_LIVE_META_DATA = true;
    auto* site = new AskedSite(5);
    site->param.siteUrl = "10.0.0.5";
    site->param.siteName = "Dock";
    site->param.port = 9000;
    addView(site, 2);
    CppSQLite3DB* db = frame->mDBAiLogManager.getDB(false);
    ASSERT_NE(db, nullptr);
    // The table may hold rows from before, so the checks below compare with this count.
    const int rows = db->execScalar("select count(*) from smart_detection;");
    // The events arrive as pointers that the receiver has to delete, which this test does with
    // qDeleteAll.
    QList<EVENTDATA*> passed;
    QObject::connect(tab.get(), &UCDisplayFrame::signalSendEvent, &context, [&](EVENTDATA* e) { passed << e; });

    IDP_AI_DATA data;
    data.kind = IDP_AI_DATA::ANALYSIS_RESULT;
    data.siteId = 5;
    data.channel = 2;
    data.value1 = 17;
    data.area[0] = 1;
    data.area[1] = 2;
    data.area[2] = 30;
    data.area[3] = 40;
    // The slot takes over this buffer and frees it, so the test does not delete it. It has to come
    // from new[].
    data.data = new unsigned char[64];
    tab->slotDPWidgetEvent(data);
    EXPECT_EQ(db->execScalar("select count(*) from smart_detection;"), rows + 1);
    EXPECT_EQ(db->execScalar("select det_object_id from smart_detection order by id desc limit 1;"), 17);
    // The newest row is the one just written. The fourth area value, 40, ends up as the height of
    // the box, and value1 as the object id.
    EXPECT_EQ(db->execScalar("select det_box_h from smart_detection order by id desc limit 1;"), 40);
    ASSERT_EQ(passed.size(), 1);
    EXPECT_EQ(passed[0]->siteId, 5u);
    EXPECT_EQ(passed[0]->channel, 2);
    EXPECT_EQ(passed[0]->siteName, "Dock");
    qDeleteAll(passed);
    // Clearing drops the pointers just deleted, so the next count of 1 stands for the motion event
    // alone.
    passed.clear();

    // A motion start is passed on but not stored; a site the tab does not hold gives nothing.
    data.kind = IDP_AI_DATA::MOTION_START;
    // The same struct is sent again, and its old buffer is already freed. Left in place, the
    // pointer would be freed a second time.
    data.data = nullptr;
    tab->slotDPWidgetEvent(data);
    EXPECT_EQ(db->execScalar("select count(*) from smart_detection;"), rows + 1);
    EXPECT_EQ(passed.size(), 1);
    // No view of the tab shows site 6, so there is no site to take a name from and no event is
    // sent. The count stays at 1.
    data.siteId = 6;
    tab->slotDPWidgetEvent(data);
    EXPECT_EQ(passed.size(), 1);
    qDeleteAll(passed);
}

TEST_F(LayoutTest, AChangedSelectionAreaGoesToTheSiteOfThatItem)
{
    auto* site = new AskedSite(5);
    IDPWidget* view = addView(site, 2);
    CHANNEL_DB_ITEM row;
    // Differs from the view's channel 2 on purpose. The site is told 3, so the channel of the area
    // comes from the row and not from the view.
    row.seq = 3;
    std::strcpy(row.select_area, "0011");
    view->setChannelDbItem(&row, 0);
    tab->slotChangeChannelDB(view, 0);
    ASSERT_EQ(site->areas.size(), 1u);
    EXPECT_EQ(site->areas[0], std::make_tuple(3, std::string("0011"), 12, 16));
    tab->slotChangeChannelDB(view, 1); // no such item
    // A view with a row but without a site: there is nobody to tell, and the call must cope with
    // the missing site.
    IDPWidget* bare = addView(nullptr, 0);
    bare->setChannelDbItem(&row, 0);
    tab->slotChangeChannelDB(bare, 0);
    EXPECT_EQ(site->areas.size(), 1u);

    QSignalSpy gate(tab.get(), &UCDisplayFrame::signalWidgetNBGateStatus);
    tab->slotWidgetNBGateStatus(QStringLiteral("open"));
    ASSERT_EQ(gate.size(), 1);
    EXPECT_EQ(gate[0][0].toString(), "open");
}

TEST_F(LayoutTest, AGivenViewTakesTheSideOfTheCellItIsPutAtOrTheFirstFreeCell)
{
    const QList<IDPWidget*> views = placeViews(2);
    // In this notation a view's index in the list is followed by its span, a slash starts a new
    // row and a dot is a free cell. The two views stand one above the other in a single column.
    ASSERT_EQ(cells(views), "0:1x1 / 1:1x1");
    IDPWidget* right = tab->createView(IDPWidget::DISPLAY_PAINTER);
    const QRect r = views[0]->geometry();
    // Two pixels inside the right edge of view 0, at half its height, which counts as its right
    // side. A column is added there, and the row below gets a free cell in it.
    tab->addWidgetItem(right, QString(), QPoint(r.right() - 2, r.center().y()));
    finish();
    QList<IDPWidget*> all = views;
    // The order of appending gives the numbers in the expected text: this view becomes 2 and the
    // next one 3.
    all << right;
    EXPECT_EQ(cells(all), "0:1x1 2:1x1 / 1:1x1 .");
    EXPECT_TRUE(tab->mWidgetList.contains(right));
    // Nowhere near a cell: a row is added and the view takes a free cell, not view 0's.
    IDPWidget* far = tab->createView(IDPWidget::DISPLAY_PAINTER);
    tab->addWidgetItem(far, QString(), QPoint(-5000, -5000));
    finish();
    all << far;
    // View 3 goes to the cell left free beside view 1, and the added third row stays empty.
    EXPECT_EQ(cells(all), "0:1x1 2:1x1 / 1:1x1 3:1x1 / . .");
    EXPECT_TRUE(gridConsistent(grid()));
}

TEST_F(LayoutTest, OneChannelModeOfAnOpenSiteShowsOneViewOverTheWholeTab)
{
    // A bar that would normally take room from the grid. Without it, the check of the full layout
    // size below would show nothing.
    bars.left = true;
    auto* open = new ShownSite(5);
    addView(open, 0);
    tab->relocateCells(nullptr);
    // No sites row and no open site of that id: nothing.
    tab->setOneChannel(true, 77, 1, UCDisplayFrame::PLAYMODE_FILE, QDateTime());
    EXPECT_EQ(tab->mWidgetList.size(), 1);
    // The mode is on even though no view could be added for the unknown id.
    EXPECT_TRUE(tab->isOneChannel());

    // Site 5 is already open, so the new view joins it on channel 1 and no second site is made.
    // The file play mode puts the view into playback.
    tab->setOneChannel(true, 5, 1, UCDisplayFrame::PLAYMODE_FILE, QDateTime());
    ASSERT_EQ(tab->mWidgetList.size(), 2);
    IDPWidget* alone = tab->mWidgetList.last();
    EXPECT_EQ(alone->getISitePtr(0), open);
    EXPECT_EQ(alone->getChannel(0), 1);
    EXPECT_TRUE(alone->isPlaybackMode());
    EXPECT_EQ(tab->mSelectedWidgetList.last(), alone);
    // The bars are not counted: the grid takes the whole tab.
    EXPECT_EQ(tab->getLayoutGeometry(), QRect(0, 0, 1000, 800));
    EXPECT_EQ(alone->getBottomText(UCScreenBottomMenu::MODE), "No Channel");

    tab->setOneChannel(false, 5, 1, UCDisplayFrame::PLAYMODE_FILE, QDateTime());
    EXPECT_FALSE(tab->isOneChannel());
    // Leaving the mode resets the flag but keeps the view that was added for it.
    EXPECT_EQ(tab->mWidgetList.size(), 2);
}

TEST_F(LayoutTest, OneChannelModeOfABackupFileOpensItOnceAndMovesItAfterwards)
{
    const QString folder = twoSizeFolder();
    // Sorted by name, so that every run picks the same file.
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.ssf")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty());
    // Taken before the file is opened, as the threads that opening starts must be gone again at
    // the end.
    const int before = CThreadLedger::running();
    const QDateTime start(QDate(2024, 1, 15), QTime(9, 30, 1));
    tab->setOneChannel(true, 3, QPoint(-1, -1), folder + "/" + files.first(), start, 0, QString());
    ASSERT_EQ(tab->mWidgetList.size(), 1);
    IDPWidget* view = tab->mWidgetList.first();
    EXPECT_EQ(tab->mSelectedWidgetList, QList<IDPWidget*>{view});
    ASSERT_NE(view->getISitePtr(0), nullptr);
    // The same id again: the open site is moved, no view added.
    tab->setOneChannel(true, 3, QPoint(-1, -1), folder + "/" + files.first(), start.addSecs(1), 0, QString());
    EXPECT_EQ(tab->mWidgetList.size(), 1);
    tab->closeAll();
    // Read straight after closeAll, so the threads have to be finished when that call returns and
    // not some time later.
    EXPECT_EQ(CThreadLedger::running(), before);
}

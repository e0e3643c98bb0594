// Recorder sites, channels and favourites opened into the display tab: what is left when no
// site can be made, the grid, the site's parameters and the connection rows of the log database
// when a test site stands in, reuse of an open site, limits, and whole favourites.
#include "RecorderTabFixture.h"

#include "DBItems.h"
#include "UCCell.h"

using namespace DisplayFrameFixtures;

namespace {

// Stands for a request that carries no drop position, so no cell decides where the views go.
const QPoint kNoPoint(-1, -1);

QString row(int type, int channel, const QString& mac = QString(), const QString& time = QString(),
            const QString& name = QStringLiteral("Roof"), const QString& ip = QStringLiteral("10.0.0.7"))
{
    return QStringLiteral("%1|operator|%2|%3|%4|%5|%6").arg(type).arg(name, ip).arg(channel).arg(mac, time);
}

const QString kMac = QStringLiteral("00:1A:2B:3C:4D:5E");

// Points in a cell of the grid (the views themselves may still be moving there).
QPoint middleOf(UCDisplayLayout* grid, int row, int col)
{
    return grid->getCell(row, col)->mRect.center();
}

// Two pixels inside the right edge: still within the cell, but near enough to its border to ask
// for a place beside it and not for the cell itself. For a cell covering x 0 to 399 this is x 397.
QPoint rightEdgeOf(UCDisplayLayout* grid, int row, int col)
{
    const QRect r = grid->getCell(row, col)->mRect;
    return QPoint(r.right() - 2, r.center().y());
}

} // namespace

TEST_F(RecorderTabTest, WithoutARecorderSiteEveryRoadTellsTheUserAndLeavesNothingBehind)
{
    tab->setSiteFactory(nullptr); // the program's own factory: no recorder sites
    SiteRows::addSiteWithChannels(7, "Roof", "10.0.0.7", 1, 4);
    SiteRows::addFavorite(3, "Lobby", 2, 2);
    SiteRows::addScene(3, SiteRows::channelScene(7, 701));
    SiteRows::addScene(3, SiteRows::panoramaScene(0, 0, 1, {700, 702}));

    const QDateTime when(QDate(2024, 2, 1), QTime(8, 0, 0));
    // Each road is a different way into the tab. The slots take date and time as plain numbers,
    // the open functions take a QDateTime.
    const struct {
        const char* name;
        std::function<void()> open;
    } roads[] = {
        {"site", [&] { tab->slotCreateSiteItem(7, kNoPoint); }},
        {"site playback", [&] { tab->slotCreateSiteItemPB(7, kNoPoint, 20240201, 80000); }},
        {"channel", [&] { tab->slotCreateChannelItem(7, 2, kNoPoint); }},
        {"channel playback", [&] { tab->slotCreateChannelItemPB(7, 2, kNoPoint, 20240201, 80000); }},
        {"whole favourite", [&] { tab->slotCreateFavoriteChannelItem(3, -1, kNoPoint); }},
        {"favourite channel", [&] { tab->slotCreateFavoriteChannelItem(7, 701, kNoPoint); }},
        {"mask", [&] { tab->openSiteItemMask(7, 0b101, kNoPoint, UCDisplayFrame::PLAYMODE_LIVE, when); }},
        {"site without direction", [&] { tab->openSiteItem(7, kNoPoint, UCDisplayFrame::PLAYMODE_LIVE, when); }},
        {"one favourite channel",
         [&] { tab->openFavoriteItem(7, 1, nullptr, 0, 0, 1, 1, kNoPoint, UCDisplayFrame::PLAYMODE_LIVE, when); }},
        {"unknown site", [&] { tab->slotCreateChannelItem(99, 0, kNoPoint); }},
    };
    // All roads run on the same tab, so a view, grid row or site that one of them left behind
    // would also fail the roads after it.
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        messages->clear();
        road.open();
        EXPECT_TRUE(tab->mWidgetList.isEmpty());
        EXPECT_EQ(tab->layout()->mRowCount, 0);
        EXPECT_EQ(tab->layout()->mColumnCount, 0);
        EXPECT_TRUE(tab->mSiteIdList.isEmpty());
        ASSERT_EQ(messages->size(), 1);
        EXPECT_EQ((*messages)[0][0].toString(), QStringLiteral("Site Connection"));
        // The name is compared through std::string because comparing two char pointers would
        // compare addresses. Site 99 has no database row, hence no name, and the message has to
        // fall back on its number.
        EXPECT_TRUE((*messages)[0][1].toString().contains(road.name == std::string("unknown site")
                                                              ? QStringLiteral("Site 99")
                                                              : QStringLiteral("Roof")));
    }
    // Checked once after the loop: a connection row written by any of the failed roads would still
    // be here.
    EXPECT_TRUE(logRows().isEmpty()) << logRows().join('\n').toStdString();
}

TEST_F(RecorderTabTest, AWholeSiteFillsTheGridOpensTheSiteFromItsRowAndLogsTheConnection)
{
    SiteRows::addSiteWithChannels(7, "Roof", "10.0.0.7", 1, 4);
    QSignalSpy toMain(tab.get(), &UCDisplayFrame::signalDisplayFrameToMain);

    tab->slotCreateSiteItem(7, kNoPoint);

    ASSERT_EQ(made.size(), 1u);
    RecorderSite* site = made[0];
    EXPECT_EQ(site->model, ISite::MODEL_RECORDER_0);
    ASSERT_EQ(tab->mWidgetList.size(), 4);
    // Four channels make a 2 x 2 grid filled row by row, so view i sits at row i / 2, column i %
    // 2; view 3 is at (1, 1).
    EXPECT_EQ(tab->layout()->mRowCount, 2);
    EXPECT_EQ(tab->layout()->mColumnCount, 2);
    for (int i = 0; i < 4; ++i) {
        IDPWidget* view = tab->mWidgetList[i];
        EXPECT_EQ(tab->layout()->getWidget(i / 2, i % 2), static_cast<IGridView*>(view));
        EXPECT_EQ(view->getISitePtr(0), site);
        EXPECT_EQ(view->getChannel(0), i);
        EXPECT_FALSE(view->isPlaybackMode());
        EXPECT_EQ(view->getTopText(UCScreenMenu::SITE_NAME), QStringLiteral("Roof:"));
        EXPECT_EQ(view->getBottomText(UCScreenBottomMenu::MODE), QStringLiteral("No Channel"));
        CHANNEL_DB_ITEM stored;
        ASSERT_TRUE(view->getChannelDbItem(&stored, 0));
        // Channel rows are numbered from the site's id times 100: site 7 has 700 to 703 for
        // channels 0 to 3. The scenes in the other tests name their channels by these ids.
        EXPECT_EQ(stored.id, 700 + i);
    }
    // A whole site leaves its first view selected, unlike a channel mask, which leaves the last
    // one selected.
    EXPECT_EQ(tab->mSelectedWidgetList, QList<IDPWidget*>{tab->mWidgetList[0]});

    const OPENSITEPARAM& p = site->param;
    EXPECT_EQ(p.siteId, 7u);
    EXPECT_EQ(p.siteName, "Roof");
    EXPECT_EQ(p.siteUrl, "10.0.0.7");
    EXPECT_EQ(p.port, 9000);
    EXPECT_EQ(p.userId, "admin");
    EXPECT_EQ(p.password, "secret");
    EXPECT_EQ(p.mac, kMac.toStdString());
    EXPECT_EQ(p.openMode, OPENSITEPARAM::OPEN_LIVE);
    // One bit for each channel, the lowest for channel 0: four channels give 0b1111.
    EXPECT_EQ(p.channelMask, 0b1111u);
    EXPECT_EQ(p.channelCount, 4);
    EXPECT_TRUE(p.videoCallback && p.errorCallback && p.eventCallback && p.channelErrorCallback);
    EXPECT_EQ(site->initializeCalls, 1);
    EXPECT_EQ(site->networkService, nullptr);
    EXPECT_EQ(site->openCalls, 1);
    EXPECT_EQ(site->audioChannels.front(), 0);
    EXPECT_EQ(site->liveStoragePath, L"/srv/live");
    EXPECT_TRUE(site->liveStorage);
    EXPECT_FALSE(site->liveStorageIFrame);
    ASSERT_EQ(site->areas.size(), 4u);
    EXPECT_EQ(site->areas[2].channel, 2);
    EXPECT_EQ(site->areas[2].area, "area-7-2");
    EXPECT_EQ(site->areas[2].rows, 12);
    EXPECT_EQ(site->areas[2].columns, 16);
    EXPECT_EQ(tab->mSiteIdList, QList<ISite*>{site});

    // One row of type 8 for the site comes first, then a row of type 10 for each channel in
    // channel order. These live rows carry the MAC and leave the time empty.
    EXPECT_EQ(logRows(), QStringList({row(8, -1), row(10, 1, kMac), row(10, 2, kMac), row(10, 3, kMac),
                                      row(10, 4, kMac)}));
    ASSERT_EQ(toMain.size(), 1);
    // Argument 1 tells what was opened, 1 for a site here and 3 for a whole favourite further
    // down; argument 2 is its id.
    EXPECT_EQ(toMain[0][1].toInt(), 1);
    EXPECT_EQ(toMain[0][2].toULongLong(), 7u);
    EXPECT_TRUE(messages->isEmpty());

    // A channel of the same site asks the open site for it: no second site, no connection row.
    site->areas.clear();
    tab->slotCreateChannelItem(7, 2, kNoPoint);
    EXPECT_EQ(made.size(), 1u);
    ASSERT_EQ(tab->mWidgetList.size(), 5);
    EXPECT_EQ(tab->mWidgetList[4]->getISitePtr(0), site);
    ASSERT_EQ(site->streams.size(), 1u);
    // Channel 2 is bit 2, so the mask is 1 << 2 = 0b100 and holds the new channel alone, not the
    // four already open.
    EXPECT_EQ(site->streams[0].mask, 0b100u);
    // The list was emptied before the request, so these are new calls: four areas are handed over
    // again although one channel was asked for.
    EXPECT_EQ(site->areas.size(), 4u);
    EXPECT_EQ(site->openCalls, 1);
    // Skips the five rows of the first open (one for the site, four for its channels). What
    // remains is the single channel row, with channel 2 logged as 3.
    EXPECT_EQ(logRows().mid(5), QStringList({row(10, 3, kMac)}));
    EXPECT_EQ(tab->mSiteIdList.size(), 1);
}

TEST_F(RecorderTabTest, WhereADroppedSiteGoesDependsOnTheCellUnderThePoint)
{
    SiteRows::addSiteWithChannels(7, "Roof", "10.0.0.7", 1, 1);
    SiteRows::addSiteWithChannels(8, "Gate", "10.0.0.8", 200, 5);
    tab->slotCreateChannelItem(7, 0, kNoPoint);
    ASSERT_EQ(tab->mWidgetList.size(), 1);
    IDPWidget* first = tab->mWidgetList[0];
    // The column count expected at the end starts from this single column: 1 + 3 added = 4.
    ASSERT_EQ(tab->layout()->mColumnCount, 1);

    // The middle of a taken cell opens nothing, and the main window still hears of it.
    QSignalSpy toMain(tab.get(), &UCDisplayFrame::signalDisplayFrameToMain);
    // A whole site does not replace the view under the point, whereas a single channel dropped on
    // the same spot does. No second site may be made for the request either.
    tab->slotCreateSiteItem(8, middleOf(tab->layout(), 0, 0));
    EXPECT_EQ(made.size(), 1u);
    EXPECT_EQ(tab->mWidgetList.size(), 1);
    ASSERT_EQ(toMain.size(), 1);
    EXPECT_EQ(toMain[0][1].toInt(), 1);

    // Five channels on the right edge: ceil(sqrt(5)) = 3 columns are added beside the cell
    // and the first three views fill them; the grid grows for the other two.
    tab->slotCreateSiteItem(8, rightEdgeOf(tab->layout(), 0, 0));
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[1]->model, ISite::MODEL_RECORDER_3);
    ASSERT_EQ(tab->mWidgetList.size(), 6);
    // The existing view must keep its cell: the new columns go to its right, which is why view i
    // of the list is expected in column i.
    EXPECT_EQ(tab->layout()->getWidget(0, 0), static_cast<IGridView*>(first));
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(tab->layout()->getWidget(0, i), static_cast<IGridView*>(tab->mWidgetList[i])) << i;
    // Only a lower bound, because the test leaves open how the grid grows for the last two views.
    EXPECT_GE(tab->layout()->mColumnCount, 4);
}

TEST_F(RecorderTabTest, AModelGroupWithoutAModelEndsTheRequestBeforeAnySiteIsAskedFor)
{
    // The number after the address is the model group, from which the site's model is chosen.
    // Groups 1, 2, 200 and 300 lead to a model in the other tests; group 5 leads to none, so the
    // request ends with one message and no log row.
    SiteRows::addSiteWithChannels(7, "Roof", "10.0.0.7", 5, 2);
    tab->slotCreateSiteItem(7, kNoPoint);
    EXPECT_TRUE(models.empty());
    EXPECT_TRUE(tab->mWidgetList.isEmpty());
    EXPECT_EQ(messages->size(), 1);
    EXPECT_TRUE(logRows().isEmpty());
}

// The limit of 144 counts the channels of other frames together with the new ones. Every refused
// case comes to exactly 145: 144 + 1, 141 + 4, 142 + 3 and 144 + 1.
TEST_F(RecorderTabTest, RequestsBeyondTheChannelLimitAreRefused)
{
    SiteRows::addSiteWithChannels(7, "Roof", "10.0.0.7", 1, 4);
    SiteRows::addFavorite(3, "Lobby", 1, 3);
    for (int i = 0; i < 3; ++i)
        SiteRows::addScene(3, SiteRows::channelScene(7, 700 + i, 0, i));
    QSignalSpy closed(tab.get(), &UCDisplayFrame::signalLoadingDialogClose);
    const struct {
        const char* name;
        int others;
        std::function<void()> open;
        // Whether a site is already made when the limit is checked. That holds only for the
        // whole-site road, which must then free it again; the other roads are refused before that.
        bool asksForSite;
        // The two favourite roads must also close the loading dialog, once, when they are refused;
        // otherwise it would stay open over the message.
        int dialogCloses;
    } cases[] = {
        {"a channel with 144 open", 144, [&] { tab->slotCreateChannelItem(7, 0, kNoPoint); }, false, 0},
        {"a whole site of 4 with 141 open", 141, [&] { tab->slotCreateSiteItem(7, kNoPoint); }, true, 0},
        {"a favourite of 3 with 142 open", 142, [&] { tab->slotCreateFavoriteChannelItem(3, -1, kNoPoint); }, false,
         1},
        {"a favourite channel with 144 open", 144, [&] { tab->slotCreateFavoriteChannelItem(7, 701, kNoPoint); },
         false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages->clear();
        closed.clear();
        // Forgets the site of the case before, so that made[0] below belongs to this case.
        made.clear();
        tab->setOtherFrameChannel(c.others);
        c.open();
        EXPECT_TRUE(tab->mWidgetList.isEmpty());
        ASSERT_EQ(messages->size(), 1);
        EXPECT_EQ((*messages)[0][0].toString(), QStringLiteral("Maximum Channel"));
        EXPECT_EQ((*messages)[0][1].toString(), QStringLiteral("Supports up to 144 channels only."));
        EXPECT_EQ((*messages)[0][2].toInt(), 5);
        EXPECT_EQ(closed.size(), c.dialogCloses);
        ASSERT_EQ(made.size(), c.asksForSite ? 1u : 0u);
        if (c.asksForSite) {
            // The pointer may already dangle here, so it is only looked up through alive() and
            // never dereferenced.
            EXPECT_FALSE(RecorderSite::alive(made[0])) << "the site made for the refused request is freed";
        }
    }
    // 143 + 1 = 144 reaches the limit without passing it, which pins the comparison from the other
    // side.
    tab->setOtherFrameChannel(143);
    tab->slotCreateChannelItem(7, 0, kNoPoint);
    EXPECT_EQ(tab->mWidgetList.size(), 1) << "one below the limit is accepted";
}

TEST_F(RecorderTabTest, PlaybackRequestsOpenAtTheDroppedTimeAndLogIt)
{
    SiteRows::addSiteWithChannels(7, "Roof", "10.0.0.7", 2, 2);
    // The date reads as year, month, day and the time as hour, minute, second without a leading
    // zero: 73015 is 07:30:15.
    tab->slotCreateSiteItemPB(7, kNoPoint, 20231105, 73015);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->model, ISite::MODEL_RECORDER_1);
    EXPECT_EQ(made[0]->param.openMode, OPENSITEPARAM::OPEN_PLAYBACK);
    EXPECT_EQ(made[0]->param.startDate, 20231105);
    EXPECT_EQ(made[0]->param.startTime, 73015);
    ASSERT_EQ(tab->mWidgetList.size(), 2);
    EXPECT_TRUE(tab->mWidgetList[0]->isPlaybackMode());
    const QString at = QStringLiteral("2023-11-05 07:30:15");
    // Playback rows have type 12 and carry the requested time where live rows carry the MAC. The
    // site's own row of type 8 has neither.
    EXPECT_EQ(logRows(), QStringList({row(8, -1), row(12, 1, QString(), at), row(12, 2, QString(), at)}));

    // A live request of the same site is another site: the modes do not share one.
    tab->slotCreateChannelItem(7, 1, kNoPoint);
    EXPECT_EQ(made.size(), 2u);
}

TEST_F(RecorderTabTest, AChannelDroppedOnTheMiddleOfAViewTakesItsPlace)
{
    SiteRows::addSiteWithChannels(7, "Roof", "10.0.0.7", 1, 2);
    tab->slotCreateChannelItem(7, 0, kNoPoint);
    tab->slotCreateChannelItem(7, 1, kNoPoint);
    ASSERT_EQ(tab->mWidgetList.size(), 2);
    IDPWidget* kept = tab->mWidgetList[1];
    // Taken before the drop, while cell (0, 0) still belongs to the view of channel 0.
    const QPoint where = middleOf(tab->layout(), 0, 0);
    ASSERT_EQ(made.size(), 1u);
    RecorderSite* site = made[0];

    // Channel 1 is already shown by the other view, so afterwards two views share it and channel 0
    // has none.
    tab->slotCreateChannelItem(7, 1, where);

    ASSERT_EQ(tab->mWidgetList.size(), 2);
    IDPWidget* added = tab->mWidgetList[1];
    // The replaced view leaves the list and the new one is appended, so the kept view moves from
    // index 1 to 0 even though its cell does not change.
    EXPECT_EQ(tab->mWidgetList[0], kept);
    EXPECT_EQ(tab->layout()->getWidget(0, 0), static_cast<IGridView*>(added));
    EXPECT_EQ(added->getChannel(0), 1);
    EXPECT_EQ(site->closedChannels, std::vector<int>{0}) << "channel 0 lost its only view";
    EXPECT_TRUE(RecorderSite::alive(site)) << "channel 1 is still shown";
    EXPECT_EQ(tab->mSelectedWidgetList, QList<IDPWidget*>{added});
}

TEST_F(RecorderTabTest, TheChannelsOfAMaskGetAViewAndALogRowEach)
{
    SiteRows::addSiteWithChannels(7, "Roof", "10.0.0.7", 1, 4);
    // Bits 1 and 3 are set, so channels 1 and 3 open in ascending order and are logged as 2 and 4.
    // Channels outside the mask get neither a view nor a row.
    tab->openSiteItemMask(7, 0b1010, kNoPoint, UCDisplayFrame::PLAYMODE_LIVE, QDateTime::currentDateTime());
    ASSERT_EQ(tab->mWidgetList.size(), 2);
    EXPECT_EQ(tab->mWidgetList[0]->getChannel(0), 1);
    EXPECT_EQ(tab->mWidgetList[1]->getChannel(0), 3);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->param.channelMask, 0b1010u);
    EXPECT_EQ(logRows(), QStringList({row(8, -1), row(10, 2, kMac), row(10, 4, kMac)}));
    EXPECT_EQ(tab->mSelectedWidgetList, QList<IDPWidget*>{tab->mWidgetList[1]});
}

TEST_F(RecorderTabTest, AWholeFavouriteOpensItsScenesAndBindsEachPanoramaChannel)
{
    SiteRows::addSiteWithChannels(7, "Roof", "10.0.0.7", 1, 4);
    SiteRows::addSiteWithChannels(8, "Gate", "10.0.0.8", 300, 2);
    SiteRows::addFavorite(3, "Lobby", 2, 2);
    SiteRows::addScene(3, SiteRows::channelScene(7, 701));
    // The four channels come from two sites: 700 and 703 belong to site 7, 800 and 801 to site 8.
    // Each texture of the one view must therefore keep its own site and channel.
    SiteRows::addScene(3, SiteRows::panoramaScene(2, 0, 1, {700, 703, 800, 801}));
    // Site 7 has channel rows 700 to 703 only, so 999 cannot be found. The scene is left out
    // without stopping the rest of the favourite.
    SiteRows::addScene(3, SiteRows::channelScene(7, 999, 1, 0));
    QSignalSpy toMain(tab.get(), &UCDisplayFrame::signalDisplayFrameToMain);

    tab->slotCreateFavoriteChannelItem(3, -1, kNoPoint);

    ASSERT_EQ(tab->mWidgetList.size(), 2) << "the scene without its channel row is skipped";
    IDPWidget* view = tab->mWidgetList[0];
    IDPWidget* pano = tab->mWidgetList[1];
    EXPECT_EQ(tab->layout()->getWidget(0, 0), static_cast<IGridView*>(view));
    EXPECT_EQ(tab->layout()->getWidget(0, 1), static_cast<IGridView*>(pano));
    EXPECT_EQ(view->getChannel(0), 1);
    ASSERT_EQ(pano->getWidgetType(), IDPWidget::WIDGET_PANORAMA);
    ASSERT_EQ(pano->getTextureItemNum(), 4);
    // Sites are made in the order the scenes need them, site 7 for the first scene and site 8 for
    // the panorama, and each is made once however many channels use it.
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[1]->model, ISite::MODEL_RECORDER_6);
    const struct {
        ISite* site;
        int channel;
    } bound[] = {{made[0], 0}, {made[0], 3}, {made[1], 0}, {made[1], 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(pano->getISitePtr(i), bound[i].site) << i;
        EXPECT_EQ(pano->getChannel(i), bound[i].channel) << i;
        CHANNEL_DB_ITEM stored;
        EXPECT_TRUE(pano->getChannelDbItem(&stored, i)) << i;
    }
    // Site 7 was opened for the first scene and asked for its panorama channels afterwards.
    EXPECT_EQ(made[0]->param.channelMask, 0b10u);
    ASSERT_EQ(made[0]->streams.size(), 2u);
    // The panorama asks for its channels one at a time: 1 << 0 = 0b1 and then 1 << 3 = 0b1000, not
    // one request with 0b1001.
    EXPECT_EQ(made[0]->streams[0].mask, 0b1u);
    EXPECT_EQ(made[0]->streams[1].mask, 0b1000u);
    // A favourite is logged as a single row of type 15 under its own name, with "Favorite" in
    // place of the address and -1 for the channel. The sites and channels it opens add no rows.
    EXPECT_EQ(logRows(), QStringList({QStringLiteral("15|operator|Lobby|Favorite|-1||")}));
    ASSERT_EQ(toMain.size(), 1);
    EXPECT_EQ(toMain[0][1].toInt(), 3);
    EXPECT_EQ(toMain[0][2].toULongLong(), 3u);
}

TEST_F(RecorderTabTest, DropRequestsAreOpenedOnlyOnceTheEventLoopRuns)
{
    SiteRows::addSiteWithChannels(7, "Roof", "10.0.0.7", 1, 2);
    // The signals are emitted here instead of calling the slots, because the delay lies in their
    // queued connection.
    emit tab->signalCreateSiteItem(7, kNoPoint);
    emit tab->signalCreateChannelItemPB(7, 1, kNoPoint, 20240101, 120000);
    EXPECT_TRUE(tab->mWidgetList.isEmpty()) << "queued, so a drop handler returns first";
    settle();
    // The queue keeps its order: the live site's two views come first, then the playback view at
    // index 2.
    ASSERT_EQ(tab->mWidgetList.size(), 3);
    EXPECT_FALSE(tab->mWidgetList[0]->isPlaybackMode());
    EXPECT_TRUE(tab->mWidgetList[2]->isPlaybackMode());
}

TEST_F(RecorderTabTest, VideoInAsksTheOpenSiteForTheChannelAndVideoLossClosesIt)
{
    SiteRows::addSiteWithChannels(7, "Roof", "10.0.0.7", 1, 2);
    tab->slotCreateSiteItem(7, kNoPoint);
    RecorderSite* site = last();
    tab->openVideoIn(7, 1);
    ASSERT_EQ(site->streams.size(), 1u);
    // Only channel 1 is asked for again (1 << 1 = 0b10), on the site that is already open.
    EXPECT_EQ(site->streams[0].mask, 0b10u);
    EXPECT_EQ(tab->mWidgetList.size(), 2) << "the view that shows the channel is used";
    tab->openVideoIn(8, 1); // not open: nothing
    tab->closeVideoLoss(7, 1);
    EXPECT_EQ(site->closedChannels, std::vector<int>{1});
    // Neither the request for site 8, which is not open, nor the loss of channel 1 led to another
    // site being made.
    EXPECT_EQ(made.size(), 1u);
}

// Switching views between the live and the playback site of one recorder, the sync command that
// drives it, and the channel titles and channel rows of a site's views.
#include "DisplayFrameFixture.h"

#include "CppSQLite3DB.h"
#include "CppSQLite3Query.h"
#include "CppSQLite3Statement.h"
#include "DBItems.h"
#include "ViewTexts.h"

#include <QApplication>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTimer>

using namespace DisplayFrameFixtures;

namespace {

// A recorder site of one mode that records what a switch asks of it.
class RecorderSite : public ShownSite
{
public:
    RecorderSite(unsigned long long id, int mode, unsigned long long mask) : ShownSite(id, mode)
    {
        // The mask holds one bit per channel, counted from zero: 0b110 stands for channels 1 and
        // 2. The name is the one that later turns up in the views' titles, as in "Gate : 2.".
        param.channelMask = mask;
        param.siteName = "Gate";
        param.siteUrl = "10.0.0.9";
    }
    // One list for the different kinds of call, so a test can compare their order as well as their
    // content. It goes away with the site, so it must not be read once a switch has freed the
    // site.
    std::vector<std::string> calls;
    void requestStream(unsigned long long mask, unsigned long long, int date, int time) override
    {
        // Date and time are written as plain numbers, so a leading zero is lost: 09:30:30 becomes
        // 93030. A live stream shows up with 0 for both. The second mask is not recorded.
        calls.push_back("stream " + std::to_string(mask) + " " + std::to_string(date) + " " + std::to_string(time));
    }
    void closeChannelMask(unsigned long long mask) override
    {
        calls.push_back("close mask " + std::to_string(mask));
        // The base method is not called, so the closed channels are added to the mask here.
        closedMask |= mask;
    }
    void closeChannel(int channel) override
    {
        calls.push_back("close " + std::to_string(channel));
        // Passed on after it is recorded, so that the base class also learns that the channel is
        // closed.
        ShownSite::closeChannel(channel);
    }
    void setDetectionArea(int channel, std::string area, int rows, int columns) override
    {
        calls.push_back("area " + std::to_string(channel) + " " + area + " " + std::to_string(rows) + "x"
                        + std::to_string(columns));
    }
    // Every channel reports the same play time, 2024-01-15 09:30:30. A switch that takes its time
    // from here asks for date 20240115 and time 9 * 10000 + 30 * 100 + 30 = 93030.
    bool getPlayTimeByChannel(int, int* y, int* mo, int* d, int* h, int* mi, int* s) override
    {
        *y = 2024, *mo = 1, *d = 15, *h = 9, *mi = 30, *s = 30;
        return true;
    }
};

class DisplayFrameSwitchTest : public DisplayFrameTest
{
protected:
    void SetUp() override
    {
        DisplayFrameTest::SetUp();
        // Both rights are granted, so that a switch in these tests cannot fail for want of one.
        // The test of the refusal overwrites the mask after this.
        settings.set(configuration.permissionMask, CConfiguration::PERM_LIVE | CConfiguration::PERM_PLAYBACK);
        // The tests insert their rows with fixed ids, and one case depends on there being no row
        // at all, so the table has to start empty.
        tab->mDBManager.db.execDML("delete from sites;");
    }

    // Adds a site with a single channel row of seq 1. Its selection area "1,0,1" is what a switch
    // later hands to the new site, whichever channels the moved views show. That is why the tests
    // expect "area 1 1,0,1 12x16" even when channel 0 moves.
    void addSiteRow(long long id, int modelgroup)
    {
        CppSQLite3Statement s =
            tab->mDBManager.db.compileStatement("insert into sites(id, name, modelgroup) values(?, 'Gate', ?);");
        s.bind(1, id);
        s.bind(2, modelgroup);
        s.execDML();
        CppSQLite3Statement c = tab->mDBManager.db.compileStatement(
            "insert into channels(siteid, seq, select_area) values(?, 1, '1,0,1');");
        c.bind(1, id);
        c.execDML();
    }

    // The log may already hold rows, so callers take a count before the action and compare the
    // difference.
    int logRows(int type)
    {
        return tab->mDBLogManager.db.execScalar(
            QStringLiteral("select count(*) from ostrellog where log_type = %1;").arg(type).toUtf8().constData());
    }
};

} // namespace

// Both sites carry the id 1, so a match by id alone would pair them. Neither may be moved or
// sought.
TEST_F(DisplayFrameSwitchTest, SyncLeavesBackupFileViewsAlone)
{
    auto* a = new ShownSite(1);
    auto* b = new ShownSite(1);
    IDPWidget* first = addView(a, 0);
    IDPWidget* second = addView(b, 0);
    // Each view is the reference once, so that the result does not depend on the direction of the
    // sync.
    for (IDPWidget* selected : {first, second}) {
        // Selecting a view adds to the selection, so the earlier reference has to be dropped
        // first.
        tab->clearSelectedWidgets();
        tab->setWidgetSelected(selected);
        tab->requestSync();
        EXPECT_EQ(first->getISitePtr(0), a);
        EXPECT_EQ(second->getISitePtr(0), b);
        EXPECT_TRUE(a->gotos.empty());
        EXPECT_TRUE(b->gotos.empty());
    }
    tab->clearSelectedWidgets();
    tab->requestSync(); // nothing selected: nothing happens
}

TEST_F(DisplayFrameSwitchTest, SyncMovesTheOtherModesViewsOfTheSameRecorderOnly)
{
    addSiteRow(4, 1);
    auto* live = new RecorderSite(4, OPENSITEPARAM::OPEN_LIVE, 0b1);
    auto* playback = new RecorderSite(4, OPENSITEPARAM::OPEN_PLAYBACK, 0b110);
    // The same mode as the site to be moved but another id, so a sync that looked at the mode
    // alone would be caught.
    auto* other = new RecorderSite(8, OPENSITEPARAM::OPEN_PLAYBACK, 0b1);
    IDPWidget* reference = addView(live, 0);
    IDPWidget* pb1 = addView(playback, 1);
    IDPWidget* pb2 = addView(playback, 2);
    IDPWidget* foreign = addView(other, 0);
    tab->setWidgetSelected(reference);

    tab->requestSync();
    // Both playback views went to the open live site in one move, which opened their channels.
    EXPECT_EQ(pb1->getISitePtr(0), live);
    EXPECT_EQ(pb2->getISitePtr(0), live);
    EXPECT_EQ(pb1->getBottomText(UCScreenBottomMenu::MODE), QStringLiteral("LIVE"));
    // Channel 1 is shown counted from one, hence the 2.
    EXPECT_EQ(pb1->getTopText(UCScreenMenu::SITE_NAME), QStringLiteral("Gate : 2."));
    EXPECT_FALSE(pb1->isPlaybackMode());
    // One stream request carries both channels, bits 1 and 2: 2 + 4 = 6. Two separate moves would
    // have given "stream 2" and "stream 4".
    EXPECT_EQ(live->calls, (std::vector<std::string>{"stream 6 0 0", "area 1 1,0,1 12x16"}));
    EXPECT_EQ(foreign->getISitePtr(0), other);
    // The old playback site gave up its channels; without a channel left it was ended and freed.
    EXPECT_EQ(tab->mWidgetList.size(), 4);
    // The playback site is freed by now. Its pointer may be compared but no longer followed.
    for (IDPWidget* v : tab->mWidgetList)
        EXPECT_NE(v->getISitePtr(0), static_cast<ISite*>(playback));
}

TEST_F(DisplayFrameSwitchTest, APlaybackReferenceBringsLiveViewsToItsPlayTime)
{
    addSiteRow(4, 1);
    auto* playback = new RecorderSite(4, OPENSITEPARAM::OPEN_PLAYBACK, 0b1);
    auto* live = new RecorderSite(4, OPENSITEPARAM::OPEN_LIVE, 0b10);
    IDPWidget* reference = addView(playback, 0);
    IDPWidget* liveView = addView(live, 1);
    tab->setWidgetSelected(reference);

    tab->requestSync();
    EXPECT_EQ(liveView->getISitePtr(0), playback);
    EXPECT_TRUE(liveView->isPlaybackMode());
    // Blanked: the view waits for its first playback picture.
    ASSERT_FALSE(playback->calls.empty());
    // The live view's channel 1 is bit 1, so the mask is 2. Date and time come from the
    // reference's getPlayTimeByChannel.
    EXPECT_EQ(playback->calls.front(), "stream 2 20240115 93030");
    // Extended, the playback site is sought to that time.
    ASSERT_FALSE(playback->gotos.empty());
    EXPECT_EQ(playback->gotos.back().second, 30);
}

TEST_F(DisplayFrameSwitchTest, ASwitchWithNoSiteToGoToChangesNothing)
{
    struct Case {
        const char* name;
        int modelgroup; // -1: no row
    };
    // Model group 5 names no site kind; group 1 names one the player cannot build.
    const Case cases[] = {{"unknown model group", 5}, {"recorder site not built", 1}, {"no site row", -1}};
    // No live site of id 4 is open in these cases, so the switch would have to build one from the
    // sites row, and each case makes that fail in another way.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The id 4 is used again in the next case, and the last case needs the row of the one
        // before to be gone.
        tab->mDBManager.db.execDML("delete from sites;");
        if (c.modelgroup >= 0)
            addSiteRow(4, c.modelgroup);
        auto* playback = new RecorderSite(4, OPENSITEPARAM::OPEN_PLAYBACK, 0b11);
        IDPWidget* one = addView(playback, 0);
        IDPWidget* two = addView(playback, 1);
        tab->chageFromPBtoLive_Site(one);
        EXPECT_EQ(one->getISitePtr(0), playback);
        EXPECT_EQ(two->getISitePtr(0), playback);
        // An empty list shows that the old site was not asked to close anything before the new one
        // was found. Otherwise a failed switch would leave the views without pictures.
        EXPECT_TRUE(playback->calls.empty());
        tab->closeAll();
    }
}

TEST_F(DisplayFrameSwitchTest, OneViewAtATimeKeepsTheOldSiteUntilItsLastChannelGoes)
{
    addSiteRow(4, 1);
    // A live site that is already open on channel 2, so both switches find it and none has to be
    // built.
    auto* live = new RecorderSite(4, OPENSITEPARAM::OPEN_LIVE, 0b100);
    auto* playback = new RecorderSite(4, OPENSITEPARAM::OPEN_PLAYBACK, 0b11);
    addView(live, 2);
    IDPWidget* one = addView(playback, 0);
    IDPWidget* two = addView(playback, 1);
    const int liveRows = logRows(10);

    tab->chageFromPBtoLive(one);
    EXPECT_EQ(one->getISitePtr(0), live);
    EXPECT_EQ(two->getISitePtr(0), playback);
    // Channel 1 is still in use, so the site lives on and its list can be read. After the second
    // switch it no longer can.
    EXPECT_EQ(playback->calls, std::vector<std::string>{"close 0"});
    EXPECT_EQ(logRows(10), liveRows + 1);

    tab->chageFromPBtoLive(two);
    EXPECT_EQ(two->getISitePtr(0), live);
    // playback was ended and freed with its last channel; the live site took both channels.
    EXPECT_EQ(live->calls, (std::vector<std::string>{"stream 1 0 0", "area 1 1,0,1 12x16", "stream 2 0 0",
                                                     "area 1 1,0,1 12x16"}));
    // The log gets one row of type 10 for each view switched: the two single moves give two rows.
    EXPECT_EQ(logRows(10), liveRows + 2);
}

TEST_F(DisplayFrameSwitchTest, WithoutTheRightTheSwitchIsRefusedWithAMessage)
{
    addSiteRow(4, 1);
    // Set after SetUp granted both rights. The open live site below would be a valid target, so
    // the missing right is the one thing that stops the switch.
    configuration.permissionMask = CConfiguration::PERM_PLAYBACK;
    auto* live = new RecorderSite(4, OPENSITEPARAM::OPEN_LIVE, 0b1);
    auto* playback = new RecorderSite(4, OPENSITEPARAM::OPEN_PLAYBACK, 0b10);
    addView(live, 0);
    IDPWidget* view = addView(playback, 1);
    {
        // Answers the message box in place of a user, without whom the modal box would hold up the
        // test.
        BoxAnswerer answer(QMessageBox::Ok);
        tab->chageFromPBtoLive(view);
        EXPECT_EQ(answer.answers, 1);
        EXPECT_EQ(answer.text, QStringLiteral("Access is denied. You do not have permission."));
    }
    EXPECT_EQ(view->getISitePtr(0), playback);
}

TEST(DisplayFrameTitles, TitlesCarryTheSiteNumberAndTheChannelCountedFromOne)
{
    // The site number is printed as given, while the channel gets one added: 3 and 1 become
    // "[3-2]". A site number of -1 drops the bracket.
    EXPECT_EQ(viewTitle(3, QStringLiteral("Gate"), 1), QStringLiteral("[3-2] Gate : 2."));
    EXPECT_EQ(viewTitle(-1, QStringLiteral("Gate"), 1), QStringLiteral("Gate : 2."));
}

TEST_F(DisplayFrameTest, ChannelTitlesRenameEveryViewOfTheSite)
{
    auto* gate = new ShownSite(9);
    gate->param.siteName = "Gate";
    auto* other = new ShownSite(10);
    IDPWidget* c0 = addView(gate, 0);
    IDPWidget* c4 = addView(gate, 4);
    IDPWidget* elsewhere = addView(other, 0);
    const QString untouched = elsewhere->getTopText(UCScreenMenu::SITE_NAME);
    // The list is indexed by channel from zero, so channel 4 takes the fifth entry, "Yard".
    QList<QString> titles{QStringLiteral("Door"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                          QStringLiteral("Yard")};

    tab->setChannelTitle(9, &titles, -1);
    EXPECT_EQ(c0->getTopText(UCScreenMenu::SITE_NAME), QStringLiteral("Gate : 1."));
    EXPECT_EQ(c0->getTopText(UCScreenMenu::CHANNEL_TITLE), QStringLiteral("Door"));
    // Here the site number counts from zero, unlike in viewTitle: 2 is shown as 3, and channel 4
    // as 5, which gives "[3-5]". With -1 above there is no bracket.
    tab->setChannelTitle(9, &titles, 2);
    EXPECT_EQ(c4->getTopText(UCScreenMenu::SITE_NAME), QStringLiteral("[3-5] Gate : 5."));
    EXPECT_EQ(c4->getTopText(UCScreenMenu::CHANNEL_TITLE), QStringLiteral("Yard"));
    EXPECT_EQ(elsewhere->getTopText(UCScreenMenu::SITE_NAME), untouched);

    // A title list too short for a view's channel leaves that view as it is.
    QList<QString> short1{QStringLiteral("Only")};
    tab->setChannelTitle(9, &short1, -1);
    EXPECT_EQ(c4->getTopText(UCScreenMenu::CHANNEL_TITLE), QStringLiteral("Yard"));
}

TEST_F(DisplayFrameTest, ChannelAddressesAreStoredCutToTheirFieldsAndGivenToTheViews)
{
    tab->mDBManager.db.execDML("insert into sites(id, name) values(21, 'Gate');");
    tab->mDBManager.db.execDML("insert into channels(id, siteid, seq, name) values(77, 21, 3, 'Door');");
    IDPWidget* view = addView(new ShownSite(21), 3);
    CHANNEL_DB_ITEM row;
    ASSERT_TRUE(tab->mDBManager.getChannelItem(77, &row));
    view->setChannelDbItem(&row, 0);

    // Longer than the field it goes to. Of the 60 characters 39 are kept, and the text must still
    // end properly for the comparison below to hold.
    const QString mac(60, QLatin1Char('m'));
    tab->changeChannelInfo(3, QStringLiteral("192.0.2.7"), mac);
    CHANNEL_DB_ITEM stored;
    ASSERT_TRUE(tab->mDBManager.getChannelItem(77, &stored));
    EXPECT_STREQ(stored.channel_ip, "192.0.2.7");
    EXPECT_EQ(QString::fromUtf8(stored.channel_mac), QString(39, QLatin1Char('m')));
    EXPECT_STREQ(stored.name, "Door");
    // Read back from the view and not from the database, to show that the new address reached the
    // view without its row being set again.
    CHANNEL_DB_ITEM given;
    view->getChannelDbItem(&given, 0);
    EXPECT_STREQ(given.channel_ip, "192.0.2.7");
}

TEST_F(DisplayFrameTest, CloseButtonsAndTheDeleteKeyCloseViewsAndSelectWhatIsLeft)
{
    auto* a = new ShownSite(1);
    a->param.channelMask = 0b111;
    IDPWidget* v0 = addView(a, 0);
    IDPWidget* v1 = addView(a, 1);
    IDPWidget* v2 = addView(a, 2);
    QSignalSpy toMain(tab.get(), &UCDisplayFrame::signalDisplayFrameToMain);

    // Closing one of the views selects the first of the rest.
    tab->slotCloseClicked(v0);
    // The closed view was first in the list, so the selection passes to v1.
    EXPECT_EQ(tab->mSelectedWidgetList, QList<IDPWidget*>{v1});

    // The Delete key asks first; No closes nothing, Yes closes the selection.
    BoxAnswerer answer(QMessageBox::No);
    tab->slotShortkeyDelete();
    EXPECT_EQ(answer.answers, 1);
    EXPECT_EQ(tab->mWidgetList.size(), 2);
    answer.button = QMessageBox::Yes;
    // v1 is still selected from before, so this makes two selected views, and one Yes has to close
    // both.
    tab->setWidgetSelected(v2);
    // Drops what the earlier steps sent, so that the last signal checked below comes from this
    // deletion.
    toMain.clear();
    tab->slotShortkeyDelete();
    EXPECT_EQ(answer.answers, 2);
    EXPECT_TRUE(tab->mWidgetList.isEmpty());
    ASSERT_FALSE(toMain.isEmpty());
    // With the last view gone, the signal carries 0 as its second argument and a number with all
    // 64 bits set as its third.
    EXPECT_EQ(toMain.last()[1].toInt(), 0);
    EXPECT_EQ(toMain.last()[2].toULongLong(), ~0ull);

    // With nothing selected the key asks nothing.
    tab->slotShortkeyDelete();
    EXPECT_EQ(answer.answers, 2);
}

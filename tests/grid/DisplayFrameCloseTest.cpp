// Closing views, selections, sites and whole tabs: a site lives while a view shows one of its
// channels, is ended with its threads joined when the last goes, and leaves one log row.
#include "DisplayFrameFixture.h"

#include "CDBLogManager.h"
#include "CSSFFileSite.h"
#include "CVideoDecodeItem.h"
#include "CppSQLite3DB.h"
#include "CppSQLite3Exception.h"
#include "SiteRecords.h"
#include "UCDisplayLayout.h"

#include <QPointer>
#include <QSignalSpy>

#include <memory>

using namespace DisplayFrameFixtures;

namespace {

// Start time handed over when a folder or file is opened, and the base from which the mid-seek
// case counts its target.
const QDateTime kStart(QDate(2024, 1, 15), QTime(9, 30, 0));

// What happened to a site, kept beyond the site's own life.
struct SiteTrace {
    std::vector<int> closedChannels;
    std::vector<std::string> calls;
    bool deleted = false;
};

// A heap site the tab may destroy; it is open on the channels of its mask until they are closed.
class TracedSite : public FakeSite
{
public:
    // Bit n of the mask stands for channel n, so 0b11 is open on channels 0 and 1. The test keeps
    // its own share of the trace, to read after the tab has destroyed the site.
    TracedSite(unsigned long long id, unsigned long long mask, std::shared_ptr<SiteTrace> trace)
        : FakeSite(id), open(mask), trace(std::move(trace))
    {
        // The open mode makes the site's views count under PLAYMODE_FILE. The name and address set
        // here are what the log row is later compared with.
        param.openMode = OPENSITEPARAM::OPEN_BACKUP_FILE;
        param.channelMask = mask;
        param.siteName = "Lobby";
        param.siteUrl = "/backups/lobby";
    }
    // The destructor body runs before the members are destroyed, so trace is still valid here.
    ~TracedSite() override { trace->deleted = true; }

    void closeChannel(int channel) override
    {
        trace->closedChannels.push_back(channel);
        // The 1ull keeps the shift in 64 bits, as wide as the mask. Closing channel 0 of 0b11
        // leaves 0b10, and only when the last bit is cleared does isDisconnectedAll become true.
        open &= ~(1ull << channel);
    }
    bool isDisconnectedAll() override { return open == 0; }
    int EndRead() override
    {
        // EndRead, Destroy and the stop and resume calls go into one list, so a test can check
        // their order and not only that they happened.
        trace->calls.push_back("EndRead");
        return 0;
    }
    void Destroy() override { trace->calls.push_back("Destroy"); }
    void setStopReadStream(int channel, bool stop) override
    {
        // Entries read like "stop 0" or "resume 2"; the full screen test searches for these exact
        // texts.
        trace->calls.push_back((stop ? "stop " : "resume ") + std::to_string(channel));
    }

    unsigned long long open;
    std::shared_ptr<SiteTrace> trace;
};

QString logPath()
{
    return CDBLogManager::getDBPath(QDir::homePath(), QDate::currentDate());
}

// Disconnection rows written so far, with the user, name and address of the last one.
struct LogRows {
    int count = 0;
    QString user, name, address;
    int channel = 0;
};

// The log file may already hold rows from earlier tests, so callers take the count before and
// after and compare the difference, not the total.
LogRows disconnectRows()
{
    LogRows rows;
    CppSQLite3DB db;
    try {
    db.open(logPath().toUtf8().constData());
    rows.count = db.execScalar("select count(*) from ostrellog where log_type = 9;");
    // The highest id is the newest row, so the fields belong to the disconnection logged last.
    CppSQLite3Query q = db.execQuery("select * from ostrellog where log_type = 9 order by id desc limit 1;");
    // Without a matching row the strings stay empty and the channel stays 0, which differs from
    // the -1 of a site's row.
    if (!q.eof()) {
        rows.user = QString::fromUtf8(q.getStringField("log_user"));
        rows.name = QString::fromUtf8(q.getStringField("site_name"));
        rows.address = QString::fromUtf8(q.getStringField("site_ip"));
        rows.channel = q.getIntField("site_channel");
    }
    } catch (const CppSQLite3Exception& e) {
        // An exception is turned into a test failure that names the file, and the function goes on
        // to close the database and return what it has.
        ADD_FAILURE() << logPath().toStdString() << ": " << e.errorMessage();
    }
    db.close();
    return rows;
}

// An empty list gives true as well, so this says something about playback only when the number of
// views is known; several callers assert it first.
bool allShowTime(const QList<IDPWidget*>& views)
{
    for (IDPWidget* view : views)
        if (view->getBottomText(UCScreenBottomMenu::DATETIME).isEmpty())
            return false;
    return true;
}

class DisplayFrameCloseTest : public DisplayFrameTest
{
protected:
    void SetUp() override
    {
        DisplayFrameTest::SetUp();
        // The user name that the log rows are expected to carry.
        settings.set(configuration.LAST_EL1, QStringLiteral("inspector"));
    }

    // A site of the given mask in the tab with one view per listed channel.
    TracedSite* tracedSite(unsigned long long id, unsigned long long mask, std::shared_ptr<SiteTrace> trace,
                           std::initializer_list<int> viewChannels)
    {
        // The tab destroys the site when its last view goes, so the returned pointer is good only
        // until then; afterwards tests must read the trace. Views are added in the order of
        // viewChannels, which fixes their places in mWidgetList.
        auto* site = new TracedSite(id, mask, std::move(trace));
        for (int c : viewChannels)
            addView(site, c);
        return site;
    }
};

} // namespace

TEST_F(DisplayFrameCloseTest, AChannelStaysOpenWhileAnotherViewShowsIt)
{
    auto trace = std::make_shared<SiteTrace>();
    // The mask is 8, channel 3 alone, and both views show that channel.
    TracedSite* site = tracedSite(7, 1ull << 3, trace, {3, 3});
    IDPWidget* first = tab->mWidgetList[0];
    IDPWidget* second = tab->mWidgetList[1];
    // Focus and hover are pointed at the view by hand, to check that closing it clears both and
    // leaves no pointer to a destroyed view.
    tab->mFocusedWidget = first;
    tab->mHoverWidget = first;
    QSignalSpy toMain(tab.get(), &UCDisplayFrame::signalDisplayFrameToMain);
    const int rowsBefore = disconnectRows().count;

    // The second view still needs channel 3, so the site hears nothing of this close, no signal
    // goes out and no row is written.
    tab->closeWidget(first);
    EXPECT_TRUE(trace->closedChannels.empty());
    EXPECT_FALSE(trace->deleted);
    EXPECT_TRUE(toMain.isEmpty());
    ASSERT_EQ(tab->mWidgetList, QList<IDPWidget*>{second});
    EXPECT_EQ(tab->mFocusedWidget, nullptr);
    EXPECT_EQ(tab->mHoverWidget, nullptr);
    EXPECT_EQ(disconnectRows().count, rowsBefore);

    // Now no view shows channel 3. Closing it empties the mask, isDisconnectedAll turns true, and
    // the site goes through EndRead and Destroy, in that order, before it is deleted.
    tab->closeWidget(second);
    EXPECT_EQ(trace->closedChannels, std::vector<int>{3});
    EXPECT_EQ(trace->calls, (std::vector<std::string>{"EndRead", "Destroy"}));
    EXPECT_TRUE(trace->deleted);
    EXPECT_TRUE(tab->mWidgetList.isEmpty());
    // One signal for the channel, one for the site.
    ASSERT_EQ(toMain.size(), 2);
    // The third signal argument carries the channel, 3, in the first signal and the site's id, 7,
    // in the second.
    EXPECT_EQ(toMain[0][2].toULongLong(), 3u);
    EXPECT_EQ(toMain[1][2].toULongLong(), 7u);
    const LogRows rows = disconnectRows();
    EXPECT_EQ(rows.count, rowsBefore + 1);
    EXPECT_EQ(rows.user, QStringLiteral("inspector"));
    EXPECT_EQ(rows.name, QStringLiteral("Lobby"));
    EXPECT_EQ(rows.address, QStringLiteral("/backups/lobby"));
    // -1 marks a row for the site as a whole, although the last thing closed was channel 3.
    EXPECT_EQ(rows.channel, -1);
    (void)site;
}

TEST_F(DisplayFrameCloseTest, ASiteWithOtherOpenChannelsOutlivesOneClosedView)
{
    auto trace = std::make_shared<SiteTrace>();
    tracedSite(7, 0b11, trace, {0, 1});
    tab->closeWidget(tab->mWidgetList[0]);
    EXPECT_EQ(trace->closedChannels, std::vector<int>{0});
    EXPECT_FALSE(trace->deleted);
    // The list has moved up, so index 0 is now the view of channel 1. Closing it takes the mask
    // from 0b10 to 0, and the site goes.
    tab->closeWidget(tab->mWidgetList[0]);
    EXPECT_TRUE(trace->deleted);
}

TEST_F(DisplayFrameCloseTest, AViewNotInTheTabOnlyLeavesTheSelection)
{
    // Created by the tab but never put in mWidgetList, so closing it only takes it out of the
    // selection. The test still owns it and has to destroy it itself.
    IDPWidget* stray = tab->createView(IDPWidget::DISPLAY_PAINTER);
    tab->mSelectedWidgetList.append(stray);
    tab->closeWidget(stray);
    EXPECT_TRUE(tab->mSelectedWidgetList.isEmpty());
    DestroyDPWidget(&stray);
    // Null must be accepted by both calls; getting past them is the whole check.
    tab->closeSite(nullptr);
    tab->closeWidget(nullptr);
}

TEST_F(DisplayFrameCloseTest, ClosingTheFullScreenViewResumesTheOthers)
{
    auto trace = std::make_shared<SiteTrace>();
    tracedSite(7, 0b111, trace, {0, 1, 2});
    tab->show();
    for (IDPWidget* view : tab->mWidgetList)
        view->setShow();
    IDPWidget* full = tab->mWidgetList[0];
    // Full screen is set up by hand in three steps: the view's own state, the tab's pointer to it,
    // and stopping the display of the views other than this one.
    full->setFullScreen(true, QRect(0, 0, 1000, 800));
    tab->mFullScreenWidget = full;
    tab->setGlwidgetStopDisplay(true, full);
    EXPECT_TRUE(tab->mWidgetList[1]->isStopDisplay());
    EXPECT_FALSE(full->isStopDisplay());
    // Removes the stop calls made while going full screen, so what is found below comes from the
    // close.
    trace->calls.clear();

    tab->closeWidget(full);
    EXPECT_EQ(tab->mFullScreenWidget, nullptr);
    ASSERT_EQ(tab->mWidgetList.size(), 2);
    for (IDPWidget* view : tab->mWidgetList)
        EXPECT_FALSE(view->isStopDisplay());
    // Looked up by text and not by position, because closing channel 0 may record other calls and
    // the order of the two resumes is not part of the rule.
    EXPECT_NE(std::find(trace->calls.begin(), trace->calls.end(), "resume 1"), trace->calls.end());
    EXPECT_NE(std::find(trace->calls.begin(), trace->calls.end(), "resume 2"), trace->calls.end());
}

TEST_F(DisplayFrameCloseTest, AnotherViewCountsOnlyInTheSitesOwnMode)
{
    auto trace = std::make_shared<SiteTrace>();
    // Two views of channel 0, so for the first one the second is the other view. The calls below
    // each change one argument: the mode, then the channel, then the site, and each change must
    // turn the answer to false.
    TracedSite* site = tracedSite(7, 1, trace, {0, 0});
    IDPWidget* first = tab->mWidgetList[0];
    EXPECT_TRUE(tab->isExistOtherWidget(first, site, 0, UCDisplayFrame::PLAYMODE_FILE));
    EXPECT_FALSE(tab->isExistOtherWidget(first, site, 0, UCDisplayFrame::PLAYMODE_PLAYBACK));
    EXPECT_FALSE(tab->isExistOtherWidget(first, site, 1, UCDisplayFrame::PLAYMODE_FILE));
    EXPECT_FALSE(tab->isExistOtherWidget(first, nullptr, 0, UCDisplayFrame::PLAYMODE_FILE));
    // Closing the tab's views also frees the site, which the checks above left alive.
    tab->closeAll();
    EXPECT_TRUE(trace->deleted);
}

TEST_F(DisplayFrameCloseTest, SnapshotsAreFreedOneByOneOrAllAtOnce)
{
    // Builds a snapshot whose struct and image are both on the heap. Once in the list they belong
    // to the tab, and removing them there is what frees them.
    auto make = [] {
        auto* s = new SNAPSHOT;
        s->length = 16;
        s->image = new unsigned char[16];
        return s;
    };
    SNAPSHOT* a = make();
    SNAPSHOT* b = make();
    // Lives on the stack and never enters the list. Asking to remove it must leave both it and the
    // list alone, since deleting it would be an error.
    SNAPSHOT stranger;
    {
        // The list is filled under its own mutex, and the braces release it before removeSnapShot
        // is called.
        QMutexLocker lock(&tab->mSnapShotMutex);
        tab->mSnapShotList = {a, b, make()};
    }
    tab->removeSnapShot(b);
    EXPECT_EQ(tab->mSnapShotList.size(), 2);
    EXPECT_EQ(tab->mSnapShotList.first(), a);
    tab->removeSnapShot(&stranger);
    EXPECT_EQ(tab->mSnapShotList.size(), 2);
    // Null stands for the whole list: the two snapshots still in it, a and the unnamed third, go
    // together.
    tab->removeSnapShot(nullptr);
    EXPECT_TRUE(tab->mSnapShotList.isEmpty());
}

TEST_F(DisplayFrameCloseTest, ClosingSitesAndSelections)
{
    // closeSite keeps the other site's views and selects the first; closing the last ends in closeAll.
    auto traceA = std::make_shared<SiteTrace>();
    auto traceB = std::make_shared<SiteTrace>();
    TracedSite* a = tracedSite(1, 0b11, traceA, {0, 1});
    TracedSite* b = tracedSite(2, 0b1, traceB, {0});
    // Views 0 and 1 belong to the first site, so index 2 is the only view of the second. It is
    // fetched now because closing the first site shifts the indexes.
    IDPWidget* bView = tab->mWidgetList[2];
    tab->setWidgetSelected(tab->mWidgetList[0]);
    QSignalSpy toMain(tab.get(), &UCDisplayFrame::signalDisplayFrameToMain);

    // The selected view goes with its site, and the tab selects the remaining one without being
    // asked.
    tab->closeSite(a);
    EXPECT_TRUE(traceA->deleted);
    EXPECT_FALSE(traceB->deleted);
    EXPECT_EQ(tab->mWidgetList, QList<IDPWidget*>{bView});
    EXPECT_EQ(tab->mSelectedWidgetList, QList<IDPWidget*>{bView});
    // Only the site's own signal: closing a site names no channels.
    ASSERT_EQ(toMain.size(), 1);
    EXPECT_EQ(toMain[0][2].toULongLong(), 1u);

    toMain.clear();
    tab->closeSite(b);
    EXPECT_TRUE(traceB->deleted);
    EXPECT_TRUE(tab->mWidgetList.isEmpty());
    ASSERT_FALSE(toMain.isEmpty());
    // Id 0 names no single site; it is how the emptied tab is told apart from the close of site 2.
    EXPECT_EQ(toMain.last()[2].toULongLong(), 0u); // closeAll's own signal
}

TEST_F(DisplayFrameCloseTest, ClosingEverySelectedViewLeavesAnEmptyTab)
{
    auto trace = std::make_shared<SiteTrace>();
    tracedSite(1, 0b111, trace, {0, 1, 2});
    // Selecting adds to the selection, so the three views are selected together.
    for (IDPWidget* view : tab->mWidgetList)
        tab->setWidgetSelected(view);
    // Closing a view also takes it out of the selection, so the list shrinks while it is being
    // worked through. With three entries, a skipped one would remain and keep the site alive.
    tab->closeSelectedChannels();
    EXPECT_TRUE(tab->mWidgetList.isEmpty());
    EXPECT_TRUE(tab->mSelectedWidgetList.isEmpty());
    EXPECT_TRUE(trace->deleted);
}

TEST_F(DisplayFrameCloseTest, ClosingTheSelectedSiteSelectsWhatIsLeft)
{
    auto traceA = std::make_shared<SiteTrace>();
    auto traceB = std::make_shared<SiteTrace>();
    tracedSite(1, 0b1, traceA, {0});
    tracedSite(2, 0b1, traceB, {0});
    // Kept before the close, because afterwards this view moves from index 1 to index 0.
    IDPWidget* left = tab->mWidgetList[1];
    tab->setWidgetSelected(tab->mWidgetList[0]);
    tab->closeSelectedSites();
    EXPECT_TRUE(traceA->deleted);
    EXPECT_FALSE(traceB->deleted);
    EXPECT_EQ(tab->mSelectedWidgetList, QList<IDPWidget*>{left});
}

TEST_F(DisplayFrameCloseTest, ClosingOneOfTwoTilesKeepsTheFolderSiteAndTheLastEndsIt)
{
    const QString folder = twoSizeFolder();
    // Threads are counted against this number and not against zero, so the test does not depend on
    // what else is running.
    const int before = CThreadLedger::running();
    const int rowsBefore = disconnectRows().count;

    tab->openFolderItem(1, QPoint(-1, -1), folder, kStart, 2, QString());
    ASSERT_EQ(tab->mWidgetList.size(), 2);
    ASSERT_TRUE(waitFor([&] { return allShowTime(tab->mWidgetList); }));
    // Clock, audio, scan, pump and one decode thread per channel.
    EXPECT_EQ(CThreadLedger::running(CThreadLedger::Decode), 2);
    EXPECT_GT(CThreadLedger::running(), before);

    tab->closeWidget(tab->mWidgetList[0]);
    ASSERT_EQ(tab->mWidgetList.size(), 1);
    IDPWidget* left = tab->mWidgetList[0];
    ASSERT_NE(left->getISitePtr(0), nullptr);
    // No row yet: the site still has an open channel, and rows are written per site, not per view.
    EXPECT_EQ(disconnectRows().count, rowsBefore);
    // The remaining channel still plays.
    const QString shownBefore = left->getBottomText(UCScreenBottomMenu::DATETIME);
    // A changing time proves that the remaining channel still gets pictures, which the mere
    // existence of its view would not.
    EXPECT_TRUE(waitFor([&] { return left->getBottomText(UCScreenBottomMenu::DATETIME) != shownBefore; }));

    // One channel closed: its decode thread has ended, the site's others run on.
    EXPECT_EQ(CThreadLedger::running(CThreadLedger::Decode), 1);
    EXPECT_EQ(CThreadLedger::running(CThreadLedger::SiteClock), 1);

    tab->closeWidget(left);
    EXPECT_TRUE(tab->mWidgetList.isEmpty());
    // Checked at once, with no waiting: the threads must be joined before closeWidget returns.
    EXPECT_EQ(CThreadLedger::running(), before);
    const LogRows rows = disconnectRows();
    EXPECT_EQ(rows.count, rowsBefore + 1);
    EXPECT_EQ(rows.address, folder);
    EXPECT_EQ(rows.user, QStringLiteral("inspector"));
}

TEST_F(DisplayFrameCloseTest, CloseAllEndsEverySiteAndLeavesAUsableTab)
{
    const QString folder = twoSizeFolder();
    const int before = CThreadLedger::running();
    const int rowsBefore = disconnectRows().count;
    tab->openFolderItem(1, QPoint(-1, -1), folder, kStart, 2, QString());
    tab->openFileItem(2, QPoint(-1, -1), folder, kStart, 1, QString());
    // The folder brings two views and the single file one: three views on two sites. That is why
    // the progress below runs to 3 while the log grows by 2.
    ASSERT_EQ(tab->mWidgetList.size(), 3);
    ASSERT_TRUE(waitFor([&] { return allShowTime(tab->mWidgetList); }));
    QSignalSpy range(tab.get(), &UCDisplayFrame::signalLoadingSetRange);
    QSignalSpy value(tab.get(), &UCDisplayFrame::signalLoadingSetValue);
    QSignalSpy toMain(tab.get(), &UCDisplayFrame::signalDisplayFrameToMain);

    tab->closeAll();
    EXPECT_TRUE(tab->mWidgetList.isEmpty());
    EXPECT_TRUE(tab->mSelectedWidgetList.isEmpty());
    EXPECT_EQ(tab->layout()->mRowCount, 0);
    EXPECT_EQ(tab->layout()->mColumnCount, 0);
    EXPECT_EQ(disconnectRows().count, rowsBefore + 2);
    ASSERT_EQ(range.size(), 1);
    EXPECT_EQ(range[0][1].toInt(), 3);
    // Four values for three views, ending at the maximum of 3 so that a progress display is
    // complete.
    ASSERT_EQ(value.size(), 4);
    EXPECT_EQ(value.last()[0].toInt(), 3);
    // One signal with id 0 for the whole tab; closeAll does not announce the sites one by one.
    ASSERT_EQ(toMain.size(), 1);
    EXPECT_EQ(toMain[0][1].toInt(), 0);
    EXPECT_EQ(toMain[0][2].toULongLong(), 0u);
    EXPECT_EQ(CThreadLedger::running(), before);

    // The tab opens again after being emptied.
    tab->openFileItem(2, QPoint(-1, -1), folder, kStart, 1, QString());
    ASSERT_EQ(tab->mWidgetList.size(), 1);
    EXPECT_TRUE(waitFor([&] { return allShowTime(tab->mWidgetList); }));
}


TEST_F(DisplayFrameCloseTest, ClosingInEveryPlayStateEndsEveryThreadAndLeavesNoFrameBehind)
{
    const QString folder = longFolder();
    enum class State { Playing, Paused, Reverse, InASeek, QueuesFull, Stepping };
    enum class Way { ByView, BySite, Selected, All };
    struct Case {
        const char* name;
        State state;
        Way way;
    };
    // The play state matters because it decides what closing meets: running threads, paused ones,
    // a seek under way or full queues. The way of closing decides which path has to end them.
    const Case cases[] = {
        {"playing, by view", State::Playing, Way::ByView},
        {"playing, by site", State::Playing, Way::BySite},
        {"paused, by view", State::Paused, Way::ByView},
        {"paused, all", State::Paused, Way::All},
        {"reverse, by site", State::Reverse, Way::BySite},
        {"reverse, selected", State::Reverse, Way::Selected},
        {"mid-seek, by view", State::InASeek, Way::ByView},
        {"mid-seek, all", State::InASeek, Way::All},
        {"queues full with copies queued, all", State::QueuesFull, Way::All},
        {"queues full with copies queued, by site", State::QueuesFull, Way::BySite},
        {"stepping, selected", State::Stepping, Way::Selected},
    };
    // The cases share one tab, so each one also starts from whatever the close before it left
    // behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = CThreadLedger::running();
        const int rowsBefore = disconnectRows().count;
        tab->openFolderItem(1, QPoint(-1, -1), folder, kStart, 2, QString());
        ASSERT_EQ(tab->mWidgetList.size(), 2);
        ASSERT_TRUE(waitFor([&] { return allShowTime(tab->mWidgetList); }));
        ISite* site = tab->mWidgetList[0]->getISitePtr(0);
        // The queue counts and waitForControls are reached through the concrete file site, not
        // through ISite.
        auto* file = dynamic_cast<CSSFFileSite*>(site);
        ASSERT_NE(file, nullptr);
        // closeSelectedChannels takes only what is selected, so both views must be selected for
        // that way to empty the tab.
        for (IDPWidget* view : tab->mWidgetList)
            tab->setWidgetSelected(view);
        switch (c.state) {
        case State::Playing:
            break;
        case State::Paused:
            tab->requestPBPause();
            break;
        case State::Reverse:
            tab->requestPBChangeSpeed(4, false);
            break;
        case State::InASeek:
            // Asks for a point two seconds after the start and does not wait for it, so the close
            // can arrive while the seek is still being carried out.
            tab->requestTimegoto(kStart.addSecs(2), site);
            break;
        case State::Stepping:
            tab->requestPBFFrame();
            tab->requestPBFFrame();
            break;
        case State::QueuesFull:
        {
            // Playing drains the queues and the readers fill them again once they run low; paused
            // right after a fill, no picture leaves them.
            const auto full = [&] {
                return file->getVideoQueueCount(0) >= CVideoDecodeItem::QUEUE_CAPACITY - 5
                       && file->getVideoQueueCount(1) >= CVideoDecodeItem::QUEUE_CAPACITY - 5;
            };
            ASSERT_TRUE(waitFor(full));
            tab->requestPBPause();
            file->waitForControls();
            // A third is asked for and not a nearly full queue, because pictures may still leave
            // between the wait above and the pause. If the capacity were 30, the wait would need
            // 25 in each queue and this check 10.
            EXPECT_GE(file->getVideoQueueCount(0), CVideoDecodeItem::QUEUE_CAPACITY / 3);
            EXPECT_GE(file->getVideoQueueCount(1), CVideoDecodeItem::QUEUE_CAPACITY / 3);
            break;
        }
        }
        switch (c.way) {
        case Way::ByView:
            // From the back, so that index 0 still names the other view for the second call.
            tab->closeWidget(tab->mWidgetList[1]);
            tab->closeWidget(tab->mWidgetList[0]);
            break;
        case Way::BySite:
            tab->closeSite(site);
            break;
        case Way::Selected:
            tab->closeSelectedChannels();
            break;
        case Way::All:
            tab->closeAll();
            break;
        }
        EXPECT_TRUE(tab->mWidgetList.isEmpty());
        // Every thread the site and its decode items started has ended by the time closing returns.
        EXPECT_EQ(CThreadLedger::running(), before);
        // One row for the one site, whichever way it was closed and although two views went.
        EXPECT_EQ(disconnectRows().count, rowsBefore + 1);
        // The copies still queued find no view and are freed (the sanitizer builds check it).
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

TEST_F(DisplayFrameCloseTest, ClosingTheTabEndsItsSitesAndAnnouncesIt)
{
    const QString folder = twoSizeFolder();
    const int before = CThreadLedger::running();
    const int rowsBefore = disconnectRows().count;
    // A tab of its own, because closing it also deletes it. QPointer becomes null when that
    // happens, which the test can check without touching freed memory.
    QPointer<TestFrame> closing = new TestFrame;
    closing->mSiteCloseWaitMs = 0;
    closing->resize(800, 600);
    closing->openFolderItem(1, QPoint(-1, -1), folder, kStart, 2, QString());
    ASSERT_TRUE(waitFor([&] { return allShowTime(closing->mWidgetList); }));
    QSignalSpy announced(closing.data(), &UCDisplayFrame::signalCloseDisplay);

    closing->close();
    // Read while the tab still exists: close() announces itself at once, but the deletion is only
    // posted.
    EXPECT_EQ(announced.size(), 1);
    EXPECT_EQ(closing->layout(), nullptr);
    EXPECT_EQ(disconnectRows().count, rowsBefore + 1);
    // A deferred delete normally waits for the event loop. Sending just that kind of event carries
    // it out here, so the pointer and the thread count can be checked right after.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closing.isNull());
    EXPECT_EQ(CThreadLedger::running(), before);
}

TEST_F(DisplayFrameCloseTest, DroppingATabWithOpenSitesStillLogsTheirEnd)
{
    const QString folder = twoSizeFolder();
    const int before = CThreadLedger::running();
    const int rowsBefore = disconnectRows().count;
    tab->openFolderItem(1, QPoint(-1, -1), folder, kStart, 2, QString());
    ASSERT_TRUE(waitFor([&] { return allShowTime(tab->mWidgetList); }));
    // Destroys the tab without any call to close it or its views, so ending the sites, joining
    // their threads and writing the row is left to destruction alone.
    tab.reset();
    EXPECT_EQ(disconnectRows().count, rowsBefore + 1);
    EXPECT_EQ(CThreadLedger::running(), before);
}

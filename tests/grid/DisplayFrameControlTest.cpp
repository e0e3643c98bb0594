// Playback control of the display tab: every control reaches the selected view's site and the
// tab's queries answer with the site's new state; seeks and the jumps to the first and last
// recorded time bring pictures of that time to the site's views; the view rules of the queries
// and the speed colours of the top bars.
#include "DisplayFrameFixture.h"

#include "UCScreenMenu.h"
#include "ViewTexts.h"

#include <QSignalSpy>

using namespace DisplayFrameFixtures;

namespace {

const QDateTime kStart(QDate(2024, 1, 15), QTime(9, 30, 0));


QColor topColor(IDPWidget* view)
{
    auto* widget = dynamic_cast<QWidget*>(view);
    UCScreenMenu* bar = widget ? widget->findChild<UCScreenMenu*>() : nullptr;
    return bar ? bar->bkColor() : QColor();
}

// What the view shows last, as "hhmmss".
int shownTime(IDPWidget* view)
{
    int date = 0;
    int time = -1;
    view->getDateTime(date, time, 0);
    return date > 0 ? time : -1;
}

// A site that records the transport requests and answers the time queries it is given.
class ControlSite : public ShownSite
{
public:
    using ShownSite::ShownSite;
    std::vector<std::string> calls;
    int speed = 8;
    ISite::PLAYMODE mode = ISite::PB_FORWARD;
    bool hasTime = true;
    int latestDate = 20240115, latestTime = 93059;
    int oldestDate = 20240115, oldestTime = 93000;

    int requestPBFW() override { return calls.push_back("FW"), 0; }
    int requestPBRW() override { return calls.push_back("RW"), 0; }
    int requestPBFFStep() override { return calls.push_back("FF"), 0; }
    int requestPBBWStep() override { return calls.push_back("BW"), 0; }
    void requestPBPause() override { calls.push_back("pause"); }
    void requestPBContinue() override { calls.push_back("continue"); }
    int requestPBChangeSpeed(int s, bool flag) override
    {
        calls.push_back("speed " + std::to_string(s) + (flag ? " skip" : ""));
        return 0;
    }
    int getSpeed(int& s) override { return s = speed; }
    ISite::PLAYMODE getPlayMode(ISite::PLAYMODE& m) override { return m = mode; }
    bool getPlayTimeByChannel(int channel, int* y, int* mo, int* d, int* h, int* mi, int* s) override
    {
        if (!hasTime)
            return false;
        *y = 2024, *mo = 1, *d = 15, *h = 9, *mi = 30, *s = 10 + channel;
        return true;
    }
    bool getPlayTime(int* y, int* mo, int* d, int* h, int* mi, int* s) override
    {
        *y = 2024, *mo = 1, *d = 15, *h = 9, *mi = 31, *s = 0;
        return hasTime;
    }
    bool getLastTimeGoto(int* y, int* mo, int* d, int* h, int* mi, int* s) override
    {
        *y = 2024, *mo = 1, *d = 15, *h = 9, *mi = 32, *s = 0;
        return hasTime;
    }
    bool getOldestRecordedTime(int& date, int& time) override
    {
        date = oldestDate, time = oldestTime;
        return hasTime;
    }
    bool getLatestRecordedTime(int& date, int& time) override
    {
        date = latestDate, time = latestTime;
        return hasTime;
    }
};

} // namespace

TEST_F(DisplayFrameTest, EveryControlReachesTheFileSiteAndTheQueriesAnswerItsNewState)
{
    tab->openFolderItem(1, QPoint(-1, -1), longFolder(), kStart, 2, QString());
    ASSERT_EQ(tab->mWidgetList.size(), 2);
    IDPWidget* view = tab->mWidgetList[0];
    ASSERT_EQ(tab->mSelectedWidgetList, QList<IDPWidget*>{view});
    QDateTime t;
    ASSERT_TRUE(waitFor([&] { return tab->getFocusedPlayTime(t); }));
    EXPECT_EQ(tab->getFocusedPlayMode(), UCDisplayFrame::PLAYMODE_FILE);
    int speed = -1;
    ASSERT_TRUE(tab->getPlaySpeed(speed));
    EXPECT_EQ(speed, 8);
    EXPECT_FALSE(tab->getIsPBPaused());

    struct Step {
        const char* name;
        std::function<void()> request;
        int speed;   // -1: not checked
        bool paused;
    };
    const Step steps[] = {
        {"pause", [&] { tab->requestPBPause(); }, 7, true},
        {"continue", [&] { tab->requestPBContinue(); }, 8, false},
        {"faster", [&] { tab->requestPBChangeSpeed(10, false); }, 10, false},
        {"slower reverse", [&] { tab->requestPBChangeSpeed(3, false); }, 3, false},
        {"reverse", [&] { tab->requestPBRW(); }, 6, false},
        {"forward", [&] { tab->requestPBFW(); }, 8, false},
        {"frame forward", [&] { tab->requestPBFFrame(); }, -1, true},
        {"frame back", [&] { tab->requestPBBFrame(); }, -1, true},
        {"continue again", [&] { tab->requestPBContinue(); }, 8, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // A speed change needs a running play clock, which forward and reverse play reset.
        ASSERT_TRUE(waitFor([&] { return tab->getFocusedPlayTime(t); }));
        ASSERT_TRUE(waitFor([&] { return shownTime(view) >= 0; }));
        step.request();
        EXPECT_EQ(tab->getIsPBPaused(), step.paused);
        if (step.speed >= 0) {
            ASSERT_TRUE(tab->getPlaySpeed(speed));
            EXPECT_EQ(speed, step.speed);
            // The speed query paints every view of the site.
            if (step.speed != 7 && step.speed != 8) {
                for (IDPWidget* v : tab->mWidgetList)
                    EXPECT_EQ(topColor(v), speedColor(step.speed));
            }
        }
    }

    // Paused, the pictures stand; continued, they move again.
    tab->requestPBPause();
    const int stood = shownTime(view);
    ASSERT_TRUE(waitFor([&] { return tab->getIsPBPaused(); }));
    tab->requestPBContinue();
    EXPECT_TRUE(waitFor([&] { return shownTime(view) != stood; }));
}

TEST_F(DisplayFrameTest, ASeekAndTheJumpsBringPicturesOfTheirTimeToEveryViewOfTheSite)
{
    tab->openFolderItem(1, QPoint(-1, -1), longFolder(), kStart, 2, QString());
    ASSERT_EQ(tab->mWidgetList.size(), 2);
    for (IDPWidget* view : tab->mWidgetList)
        ASSERT_TRUE(waitFor([&] { return shownTime(view) >= 93000; }));
    auto everyViewAt = [&](int from, int to) {
        return waitFor([&] {
            for (IDPWidget* view : tab->mWidgetList)
                if (shownTime(view) < from || shownTime(view) > to)
                    return false;
            return true;
        });
    };

    tab->requestTimegoto(kStart.addSecs(20), nullptr);
    EXPECT_TRUE(everyViewAt(93020, 93023));
    QDateTime t;
    ASSERT_TRUE(tab->getFocusedPlayTime(t));
    EXPECT_GE(t, kStart.addSecs(20));

    QDateTime last;
    ASSERT_TRUE(waitFor([&] { return tab->getLatestRecordedTime(last); }));
    EXPECT_EQ(last.date(), kStart.date());
    EXPECT_EQ(last.time().hour(), 9);
    EXPECT_EQ(last.time().minute(), 30);
    EXPECT_GE(last.time().second(), 29);

    tab->requestPBGotoFirst(t);
    EXPECT_EQ(t, kStart);
    EXPECT_TRUE(everyViewAt(93000, 93003));

    QDateTime latest;
    ASSERT_TRUE(tab->requestPBGotoLast(latest));
    EXPECT_EQ(latest, last);
    // The last second has at least one picture left to show.
    EXPECT_TRUE(everyViewAt(93027, 93030));
}

TEST_F(DisplayFrameTest, TheQueriesPickTheirViewByTheirOwnRules)
{
    auto* a = new ControlSite(1);
    auto* b = new ControlSite(2, OPENSITEPARAM::OPEN_LIVE);
    a->param.siteUrl = "/backups/a";
    IDPWidget* first = addView(a, 0);
    IDPWidget* second = addView(a, 1);
    IDPWidget* live = addView(b, 0);

    // Nothing selected: the first view, whatever the focus says; site queries fail untouched.
    tab->mFocusedWidget = second;
    EXPECT_EQ(tab->getFocusedDPWidget(), first);
    unsigned long long id = 99;
    int channel = 99;
    QString url = QStringLiteral("kept");
    EXPECT_FALSE(tab->getFocusedSiteId(id));
    EXPECT_FALSE(tab->getFocusedChannel(channel));
    EXPECT_FALSE(tab->getFocusedSiteUrl(url));
    EXPECT_EQ(id, 99u);
    EXPECT_EQ(url, QStringLiteral("kept"));
    EXPECT_EQ(tab->getFocusedPlayMode(), UCDisplayFrame::PLAYMODE_LIVE);
    // The play time is the focused view's.
    QDateTime t;
    ASSERT_TRUE(tab->getFocusedPlayTime(t));
    EXPECT_EQ(t, QDateTime(QDate(2024, 1, 15), QTime(9, 30, 11)));

    // Without a focus the fallback is stored: the first such query fails, the next answers.
    tab->mFocusedWidget = nullptr;
    EXPECT_FALSE(tab->getFocusedSitePlayTime(t));
    EXPECT_EQ(tab->mFocusedWidget, first);
    EXPECT_TRUE(tab->getFocusedSitePlayTime(t));
    EXPECT_EQ(t, QDateTime(QDate(2024, 1, 15), QTime(9, 31, 0)));
    tab->mFocusedWidget = nullptr;
    EXPECT_FALSE(tab->getFocusedLastTimegoto(t));
    EXPECT_TRUE(tab->getFocusedLastTimegoto(t));
    EXPECT_EQ(t, QDateTime(QDate(2024, 1, 15), QTime(9, 32, 0)));

    tab->setWidgetSelected(second);
    EXPECT_TRUE(tab->getFocusedSiteId(id));
    EXPECT_EQ(id, 1u);
    EXPECT_TRUE(tab->getFocusedChannel(channel));
    EXPECT_EQ(channel, 1);
    EXPECT_TRUE(tab->getFocusedSiteUrl(url));
    EXPECT_EQ(url, QStringLiteral("/backups/a"));
    EXPECT_EQ(tab->getFocusedPlayMode(), UCDisplayFrame::PLAYMODE_FILE);
    for (ISite::PLAYMODE mode : {ISite::PB_STEP_FORWARD, ISite::PB_STEP_BACKWARD, ISite::PB_PAUSE}) {
        a->mode = mode;
        EXPECT_TRUE(tab->getIsPBPaused()) << mode;
    }
    a->mode = ISite::PB_REVERSE;
    EXPECT_FALSE(tab->getIsPBPaused());

    // A live site takes no transport request and reports no speed.
    tab->clearSelectedWidgets();
    tab->setWidgetSelected(live);
    int speed = -5;
    EXPECT_FALSE(tab->getPlaySpeed(speed));
    EXPECT_EQ(speed, -5);
    tab->requestPBPause();
    EXPECT_TRUE(b->calls.empty());
    (void)first;
}

TEST_F(DisplayFrameTest, TransportRequestsWalkTheSelectionByTheirOwnRules)
{
    auto* a = new ControlSite(1);
    auto* c = new ControlSite(3);
    IDPWidget* noSite = addView(nullptr, 0);
    IDPWidget* va = addView(a, 0);
    IDPWidget* vc = addView(c, 0);
    tab->setWidgetSelected(noSite);
    tab->setWidgetSelected(va);
    tab->setWidgetSelected(vc);

    // Forward stops at a selected view without a site; reverse goes past it.
    tab->requestPBFW();
    EXPECT_TRUE(a->calls.empty());
    tab->requestPBRW();
    EXPECT_EQ(a->calls, std::vector<std::string>{"RW"});
    EXPECT_EQ(c->calls, std::vector<std::string>{"RW"});

    // A speed goes to every selected site with its flag and tints each view's top bar.
    tab->requestPBChangeSpeed(3, true);
    EXPECT_EQ(a->calls.back(), "speed 3 skip");
    EXPECT_EQ(topColor(va), QColor(30, 30, 180, 180));
    EXPECT_EQ(topColor(vc), QColor(30, 30, 180, 180));
    tab->requestPBChangeSpeed(12, false);
    EXPECT_EQ(topColor(vc), QColor(200, 30, 30, 200));

    // The requests on one view go to the first selected view only, and untint it.
    tab->clearSelectedWidgets();
    tab->setWidgetSelected(va);
    tab->setWidgetSelected(vc);
    tab->requestPBPause();
    tab->requestPBContinue();
    tab->requestPBFFrame();
    tab->requestPBBFrame();
    EXPECT_EQ(std::vector<std::string>(a->calls.end() - 4, a->calls.end()),
              (std::vector<std::string>{"pause", "continue", "FF", "BW"}));
    EXPECT_EQ(c->calls.back(), "speed 12");
    EXPECT_NE(topColor(va), QColor(200, 30, 30, 200));
    EXPECT_EQ(topColor(vc), QColor(200, 30, 30, 200));
}

TEST_F(DisplayFrameTest, JumpsSeekEverySelectedSiteToTheFirstSelectedSitesEnds)
{
    auto* a = new ControlSite(1);
    auto* b = new ControlSite(2);
    auto* c = new ControlSite(3);
    b->latestTime = 101010;
    for (ControlSite* s : {a, b, c})
        tab->setWidgetSelected(addView(s, 0));

    QDateTime t;
    ASSERT_TRUE(tab->requestPBGotoLast(t));
    EXPECT_EQ(t, QDateTime(QDate(2024, 1, 15), QTime(9, 30, 59)));
    for (ControlSite* s : {a, b, c}) {
        ASSERT_EQ(s->gotos.size(), 1u);
        EXPECT_EQ(s->gotos[0].minute, 30);
        EXPECT_EQ(s->gotos[0].second, 59);
    }
    ASSERT_TRUE(tab->requestPBGotoFirst(t));
    EXPECT_EQ(t, QDateTime(QDate(2024, 1, 15), QTime(9, 30, 0)));
    EXPECT_EQ(c->gotos.back().second, 0);

    // A first site that knows no recorded time: no seek at all, the time is left alone.
    a->hasTime = false;
    QDateTime kept(QDate(2020, 2, 2), QTime(2, 2, 2));
    EXPECT_FALSE(tab->requestPBGotoFirst(kept));
    EXPECT_FALSE(tab->requestPBGotoLast(kept));
    EXPECT_EQ(kept.date(), QDate::currentDate()) << "the jump to the last time starts from now";
    EXPECT_EQ(c->gotos.size(), 2u);
}

TEST(DisplayFrameSpeedColour, ReverseTintsBlueFastForwardRedAndTheRestClear)
{
    const QColor clear(0, 0, 0, 0);
    struct Case {
        int speed;
        QColor colour;
    };
    const Case cases[] = {{0, {10, 10, 250, 220}}, {3, {30, 30, 180, 180}}, {6, {50, 50, 120, 100}}, {7, clear},
                          {8, clear},              {9, {140, 50, 50, 160}}, {14, {240, 10, 10, 230}}, {15, clear},
                          {-1, clear}};
    for (const Case& c : cases)
        EXPECT_EQ(speedColor(c.speed), c.colour) << c.speed;
}

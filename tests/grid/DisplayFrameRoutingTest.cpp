// Frames through the display tab: the frame budget per tick, the bottom texts of the tiles that
// show a frame's site and channel, stamped captures, and the tab's look-ups and selection.
#include "DisplayFrameFixture.h"

#include "SitePlayModes.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QSignalSpy>

#include <thread>

using namespace DisplayFrameFixtures;

namespace {

// A frame of no site that the test hands in again and again, freed with its picture.
using OwnedFrame = std::unique_ptr<PUSHVIDEO, void (*)(PUSHVIDEO*)>;

// receiveVideo copies what it is given, so one frame can be handed in many times and stays the
// test's own. The deleter frees the picture before the struct, because the pointer to it is kept
// there. Frames given directly to slotReceiveVideo or slotReceiveCapture are freed by the slot and
// must not be owned like this.
OwnedFrame ownedFrame(int width, int height)
{
    return OwnedFrame(makeFrame(nullptr, 0, width, height, 20240115, 93000), [](PUSHVIDEO* f) {
        delete[] f->image;
        delete f;
    });
}

// Views without the tick: the test ticks by hand.
void addStillViews(TestFrame& frame, int views)
{
    // A tick from the timer would reset the frame count in the middle of a test and make the
    // accepted numbers depend on timing.
    frame.mRotateTimer.stop();
    for (int i = 0; i < views; ++i)
        frame.appendWidget(frame.createView(IDPWidget::DISPLAY_PAINTER));
}

} // namespace

TEST_F(DisplayFrameTest, TheFrameBudgetIsTenPerViewBetweenTicksAndCapturesPassUnlessResizing)
{
    struct Case {
        const char* name;
        int views;
        bool resizing;
        int frames;
        int accepted;
        bool captureAccepted;
    };
    // The budget is the number of views times ten: four views take 40 of 41 frames and no views
    // take none. The capture is sent after the budget is used up, so it passes on its own rule,
    // and resizing is what turns it away.
    const Case cases[] = {
        {"no views", 0, false, 3, 0, true},
        {"four views, the 41st is dropped", 4, false, 41, 40, true},
        {"while resizing", 4, true, 3, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFrame frame;
        addStillViews(frame, c.views);
        frame.mFrameRouting.setResizing(c.resizing);
        QSignalSpy videos(&frame, &UCDisplayFrame::signalReceiveVideo);
        QSignalSpy captures(&frame, &UCDisplayFrame::signalReceiveCapture);
        const OwnedFrame source = ownedFrame(8, 8);
        for (int i = 0; i < c.frames; ++i)
            frame.receiveVideo(source.get(), false);
        // The same source is sent as a capture, which must show up in the capture signal and not
        // raise the video count.
        frame.receiveVideo(source.get(), true);
        EXPECT_EQ(videos.size(), c.accepted);
        EXPECT_EQ(captures.size(), c.captureAccepted ? 1 : 0);
        // The queued copies reach the slots, which free them.
        QCoreApplication::sendPostedEvents(&frame, QEvent::MetaCall);
    }
}

TEST_F(DisplayFrameTest, TheTickResetsTheBudgetExceptWhileResizing)
{
    tab->mRotateTimer.stop();
    tab->appendWidget(tab->createView(IDPWidget::DISPLAY_PAINTER));
    // The struct and its picture need different forms of delete, hence two owners. Both outlive
    // the pushes, since receiveVideo reads the source and takes its own copy.
    std::unique_ptr<PUSHVIDEO> source(makeFrame(nullptr, 0, 4, 4, 20240115, 93000));
    std::unique_ptr<unsigned char[]> bytes(source->image);
    QSignalSpy videos(tab.get(), &UCDisplayFrame::signalReceiveVideo);
    auto push = [&](int n) {
        for (int i = 0; i < n; ++i)
            tab->receiveVideo(source.get(), false);
    };

    // One view allows ten frames, so the eleventh is dropped.
    push(11);
    EXPECT_EQ(videos.size(), 10);
    // The tick falls while resizing is on and must leave the count at ten. Resizing is switched
    // off before the push, so the frame is refused because of the count and not because of
    // resizing.
    tab->mFrameRouting.setResizing(true);
    tab->rotateOneStep();
    tab->mFrameRouting.setResizing(false);
    push(1);
    EXPECT_EQ(videos.size(), 10) << "a tick while resizing keeps the count";
    // An ordinary tick clears the count, and the next frame is the eleventh accepted in all.
    tab->rotateOneStep();
    push(1);
    EXPECT_EQ(videos.size(), 11);
    QCoreApplication::sendPostedEvents(tab.get(), QEvent::MetaCall);
}

// While the GUI thread does not take the copies up, ticks alone do not let more of them wait:
// at most two ticks' budget and at most QUEUED_PICTURE_BYTES; once they are taken up the next
// frames pass again.
TEST_F(DisplayFrameTest, PicturesWaitingForTheGuiThreadAreBoundedByCountAndBytes)
{
    struct Case {
        const char* name;
        int views;
        int side;          // square pictures of side x side
        int ticks;         // ticks among the frames, each after a tick's budget
        int accepted;
    };
    const int big = 1024; // 4 MiB a picture
    // A picture of 1024 x 1024 at four bytes a pixel takes 4,194,304 bytes; the division rounds
    // down to the number of whole pictures that fit under the byte limit.
    const int bigFit = int(CFrameRouting::QUEUED_PICTURE_BYTES / (big * big * 4));
    // In the first case one view gives a budget of ten, and four ticks make five rounds, so 50
    // small frames are offered and two budgets, 20, may wait. In the second case four views offer
    // 40 large frames in one round, so the byte limit has to be what stops them; it must stay
    // below 40 such pictures for this case to mean anything.
    const Case cases[] = {
        {"count: two ticks' budget", 1, 8, 4, CFrameRouting::QUEUED_BUDGETS * CFrameRouting::FRAMES_PER_VIEW},
        {"bytes: large pictures", 4, big, 0, bigFit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFrame frame;
        addStillViews(frame, c.views);
        QSignalSpy videos(&frame, &UCDisplayFrame::signalReceiveVideo);
        const OwnedFrame source = ownedFrame(c.side, c.side);
        const int budget = c.views * CFrameRouting::FRAMES_PER_VIEW;
        // From a thread of their own, as decode threads hand them over: the copies are queued.
        auto hand = [&](int count, bool capture) {
            // The join ends the decoder before any counter or spy is read, so the test does not
            // read them while they are being changed. It also keeps the rounds and the ticks in a
            // fixed order.
            std::thread decoder([&] {
                for (int i = 0; i < count; ++i)
                    frame.receiveVideo(source.get(), capture);
            });
            decoder.join();
        };
        // The comparison includes c.ticks, so there is one round more than the number given. Each
        // round uses a full budget and is followed by a tick, which leaves the pictures still
        // waiting as the remaining limit.
        for (int tick = 0; tick <= c.ticks; ++tick) {
            hand(budget, false);
            frame.rotateOneStep();
        }
        EXPECT_EQ(videos.size(), c.accepted);
        EXPECT_EQ(frame.mFrameRouting.queuedPictures(), c.accepted);
        // Every waiting copy counts with the full length of its source, so the byte total is the
        // accepted number times that length.
        EXPECT_EQ(frame.mFrameRouting.queuedPictureBytes(), qint64(c.accepted) * source->length);
        EXPECT_LE(frame.mFrameRouting.queuedPictureBytes(), CFrameRouting::QUEUED_PICTURE_BYTES);
        // A capture is never held back by them.
        QSignalSpy captures(&frame, &UCDisplayFrame::signalReceiveCapture);
        hand(1, true);
        EXPECT_EQ(captures.size(), 1);

        // Delivering the queued calls runs the slots on this thread, and both counters must fall
        // back to zero. A counter that kept a remainder would slowly choke the display.
        QCoreApplication::sendPostedEvents(&frame, QEvent::MetaCall);
        EXPECT_EQ(frame.mFrameRouting.queuedPictures(), 0);
        EXPECT_EQ(frame.mFrameRouting.queuedPictureBytes(), 0);
        frame.rotateOneStep();
        hand(1, false);
        EXPECT_EQ(videos.size(), c.accepted + 1) << "taken up, the copies make room again";
        // The last copy is delivered too, so that it is freed before the frame goes out of scope.
        QCoreApplication::sendPostedEvents(&frame, QEvent::MetaCall);
    }
}

TEST_F(DisplayFrameTest, AFrameSetsTheBottomTextsOfEveryViewOfItsSiteAndChannelOnly)
{
    struct Case {
        const char* name;
        int dateFormat;
        bool fps;
        const char* dateText;
    };
    // Date and time come in as plain numbers: 20240305 and 70809 read as 2024-03-05 and 07:08:09,
    // with the hour's leading zero put back for display. Format 2 leaves the text empty.
    const Case cases[] = {
        {"year first", 0, false, "2024/03/05 07:08:09"},
        {"month first", 1, false, "03/05/2024 07:08:09"},
        {"no date", 2, false, ""},
        {"with frame rates", 0, true, "2024/03/05 07:08:09 (0/25f)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        configuration.DATE_FORMAT = c.dateFormat;
        configuration.SHOW_TEXT_FPS = c.fps;
        TestFrame frame;
        frame.mRotateTimer.stop();
        auto* site = new ShownSite(1);
        auto* other = new ShownSite(2);
        // Each view starts with a mode text that a matching frame replaces by PLAY, so an
        // untouched view can be told apart.
        auto view = [&](ISite* s, int channel) {
            IDPWidget* v = frame.createView(IDPWidget::DISPLAY_PAINTER);
            v->setSiteInfo(s, channel, -1);
            v->setBottomText(UCScreenBottomMenu::MODE, QStringLiteral("No Channel"));
            frame.appendWidget(v);
            return v;
        };
        // Two views show the same site and channel and both must be updated. The other two each
        // share just one half of the match, the site or the channel, so a comparison that forgot
        // either half would fail.
        IDPWidget* shown = view(site, 1);
        IDPWidget* twice = view(site, 1);
        IDPWidget* otherChannel = view(site, 0);
        IDPWidget* otherSite = view(other, 1);

        // The slot takes over the frame and frees it, so the test keeps no pointer to it.
        frame.slotReceiveVideo(makeFrame(site, 1, 64, 48, 20240305, 70809));

        for (IDPWidget* v : {shown, twice}) {
            EXPECT_EQ(v->getBottomText(UCScreenBottomMenu::MODE), QStringLiteral("PLAY"));
            EXPECT_EQ(v->getBottomText(UCScreenBottomMenu::RESOLUTION), QStringLiteral("64 x 48"));
            EXPECT_EQ(v->getBottomText(UCScreenBottomMenu::DATETIME), QString::fromLatin1(c.dateText));
        }
        for (IDPWidget* v : {otherChannel, otherSite}) {
            EXPECT_EQ(v->getBottomText(UCScreenBottomMenu::MODE), QStringLiteral("No Channel"));
            EXPECT_TRUE(v->getBottomText(UCScreenBottomMenu::RESOLUTION).isEmpty());
        }
    }
}

TEST_F(DisplayFrameTest, AFrameOfASiteNoViewShowsAnyMoreIsFreedUnread)
{
    tab->mRotateTimer.stop();
    auto* site = new ShownSite(1);
    IDPWidget* view = addView(site, 0);
    // The site pointer of a closed site must not be followed: an address no view shows.
    ShownSite gone(9);
    // The lookup has to compare addresses against the sites of the views before reading anything
    // through the pointer. The one view keeps its empty resolution text, which shows that the
    // frame was not shown anywhere.
    tab->slotReceiveVideo(makeFrame(&gone, 0, 16, 16, 20240305, 70809));
    EXPECT_TRUE(view->getBottomText(UCScreenBottomMenu::RESOLUTION).isEmpty());
}

TEST_F(DisplayFrameTest, ACaptureIsWrittenUnderItsStampedNameAndAnnounced)
{
    struct Case {
        const char* name;
        bool withSite;
        int channel;
        int date;
        int time;
        const char* fileName;
    };
    // The channel in the file name counts from one and has two digits: channel 0 gives ch01 and
    // channel 11 gives ch12. The time is written as the bare number, so 07:08:09 becomes 70809
    // without a leading zero.
    const Case cases[] = {
        {"no site: saved unstamped", false, 0, 20240305, 70809, "20240305_70809_ch01.png"},
        {"stamped with site and time", true, 11, 20231231, 235959, "20231231_235959_ch12.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFrame frame;
        ShownSite* site = nullptr;
        if (c.withSite) {
            site = new ShownSite(1);
            site->param.siteName = "Lobby";
            IDPWidget* v = frame.createView(IDPWidget::DISPLAY_PAINTER);
            v->setSiteInfo(site, c.channel, -1);
            frame.appendWidget(v);
        }
        QSignalSpy paths(&frame, &UCDisplayFrame::signalMaskingSendPath);
        QSignalSpy messages(&frame, &UCDisplayFrame::signalAutoCloseMessage);
        frame.slotReceiveCapture(makeFrame(site, c.channel, 200, 120, c.date, c.time, 0x10));

        // The configuration is read here and not stored earlier, so the expected path follows the
        // folder in force for this test.
        const QString expected = configuration.CAPTUREPATH + "/" + QString::fromLatin1(c.fileName);
        ASSERT_EQ(paths.size(), 1);
        EXPECT_EQ(paths[0][0].toString(), expected);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages[0][0].toString(), QStringLiteral("Capture"));
        EXPECT_EQ(messages[0][1].toString(), QStringLiteral("Capture image success"));
        EXPECT_EQ(messages[0][2].toInt(), 5);
        EXPECT_EQ(messages[0][3].toString(), QStringLiteral("Image Masking"));

        const QImage saved(expected);
        ASSERT_EQ(saved.size(), QSize(200, 120));
        // The stamp is drawn in yellow from (50, 50); an unstamped picture keeps its grey.
        bool yellow = false;
        // The search covers the area around and below the start of the stamp and stops at the
        // first hit. The grey picture has 0x10, or 16, in every colour, far below the 200 asked of
        // red and green, so the background cannot pass as yellow.
        for (int y = 30; y < 90 && !yellow; ++y)
            for (int x = 50; x < 200 && !yellow; ++x) {
                const QColor px = saved.pixelColor(x, y);
                yellow = px.red() > 200 && px.green() > 200 && px.blue() < 60;
            }
        EXPECT_EQ(yellow, c.withSite);
        // A pixel near the corner, outside the stamp, must keep its exact value; PNG loses
        // nothing, so no tolerance is needed.
        EXPECT_EQ(saved.pixelColor(5, 5).red(), 0x10);
    }
}

// Captures of one channel within one second share their stamp: each keeps its own file.
TEST_F(DisplayFrameTest, CapturesWithinOneSecondAreAllKept)
{
    QSignalSpy paths(tab.get(), &UCDisplayFrame::signalMaskingSendPath);
    // Different shades make the files distinguishable: had a later capture overwritten an earlier
    // one, the first path would read back the wrong grey.
    for (int shade : {0x10, 0x40, 0x70})
        tab->slotReceiveCapture(makeFrame(nullptr, 0, 16, 16, 20240305, 70809, shade));
    ASSERT_EQ(paths.size(), 3);
    QStringList names;
    for (int i = 0; i < 3; ++i) {
        const QString path = paths[i][0].toString();
        names << QFileInfo(path).fileName();
        EXPECT_EQ(QImage(path).pixelColor(5, 5).red(), QList<int>({0x10, 0x40, 0x70})[i]) << path.toStdString();
    }
    // The first file keeps the plain name, and later ones get a number starting at 2.
    EXPECT_EQ(names, QStringList({"20240305_70809_ch01.png", "20240305_70809_ch01(2).png", "20240305_70809_ch01(3).png"}));
}

TEST_F(DisplayFrameTest, ACaptureThatCannotBeSavedIsReportedAsFailed)
{
    const QString blocker = TestEnvironment::makeTempDir(QStringLiteral("blocked")) + "/file";
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The folder would have to lie below something that is a regular file, so creating it fails
    // whatever rights the test runs with.
    configuration.CAPTUREPATH = blocker + "/shots";   // under a plain file: no folder can be made
    QSignalSpy paths(tab.get(), &UCDisplayFrame::signalMaskingSendPath);
    QSignalSpy messages(tab.get(), &UCDisplayFrame::signalAutoCloseMessage);

    tab->slotReceiveCapture(makeFrame(nullptr, 0, 16, 16, 20240305, 70809));
    PUSHVIDEO* broken = makeFrame(nullptr, 0, 16, 16, 20240305, 70809);
    broken->length = 16;             // fewer bytes than the picture needs
    tab->slotReceiveCapture(broken);

    EXPECT_TRUE(paths.isEmpty());
    // Each attempt must give its own message and announce no path. The text is compared by its
    // beginning, which leaves room for a reason after it.
    ASSERT_EQ(messages.size(), 2);
    for (const QList<QVariant>& m : messages) {
        EXPECT_EQ(m[0].toString(), QStringLiteral("Capture"));
        EXPECT_TRUE(m[1].toString().startsWith(QStringLiteral("Capture image failed")));
    }
}

TEST_F(DisplayFrameTest, ACaptureFromAPlayingFolderLandsInTheCaptureFolder)
{
    tab->openFolderItem(1, QPoint(-1, -1), twoSizeFolder(), QDateTime(QDate(2024, 1, 15), QTime(9, 30, 0)), 2,
                        QString());
    ASSERT_EQ(tab->mWidgetList.size(), 2);
    IDPWidget* second = tab->mWidgetList[1];
    // A date text on the second view means that a frame of its channel has been shown, so the
    // player is running before a capture is asked for.
    ASSERT_TRUE(waitFor([&] { return !second->getBottomText(UCScreenBottomMenu::DATETIME).isEmpty(); }));
    QSignalSpy paths(tab.get(), &UCDisplayFrame::signalMaskingSendPath);
    // The request is repeated until the site accepts it; the file itself arrives later, hence the
    // separate wait for the path.
    ASSERT_TRUE(waitFor([&] { return second->getISitePtr(0)->setImageCapture(1); }));
    ASSERT_TRUE(waitFor([&] { return !paths.isEmpty(); }));
    const QString path = paths[0][0].toString();
    // Playback starts at 09:30:00, written as 93000. The pattern fixes 93 and leaves three digits
    // open, so any moment up to 09:39:59 matches and the test does not depend on how far playback
    // has come. Channel index 1 becomes ch02.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("/20240115_93\\d{3}_ch02\\.png$")).match(path).hasMatch())
        << path.toStdString();
    EXPECT_TRUE(path.startsWith(configuration.CAPTUREPATH + "/"));
    EXPECT_EQ(QImage(path).size(), QSize(192, 112));
}

TEST_F(DisplayFrameTest, LookUpsMatchSiteChannelAndPlayMode)
{
    auto* file = new ShownSite(1);
    auto* live = new ShownSite(2, OPENSITEPARAM::OPEN_LIVE);
    // Two views on the same site and channel let the test tell the single look-up, which returns
    // the first in list order, from the list look-up, which returns both.
    IDPWidget* a = addView(file, 0);
    IDPWidget* b = addView(file, 0);
    addView(file, 1);
    IDPWidget* l = addView(live, 0);

    EXPECT_EQ(tab->findDPWidget(file, 0, UCDisplayFrame::PLAYMODE_FILE), a);
    EXPECT_EQ(tab->findDPWidgetList(file, 0, UCDisplayFrame::PLAYMODE_FILE), (QList<IDPWidget*>{a, b}));
    EXPECT_EQ(tab->findDPWidget(file, 0, UCDisplayFrame::PLAYMODE_PLAYBACK), nullptr) << "mode differs";
    EXPECT_EQ(tab->findDPWidget(file, 5, UCDisplayFrame::PLAYMODE_FILE), nullptr);
    EXPECT_EQ(tab->findDPWidget(nullptr, 0, UCDisplayFrame::PLAYMODE_FILE), nullptr);
    EXPECT_EQ(tab->findDPWidget(live, 0, UCDisplayFrame::PLAYMODE_LIVE), l);
    // Any mode the site side does not know maps to live when comparing.
    EXPECT_EQ(tab->findDPWidget(live, 0, UCDisplayFrame::PLAYMODE_NONE), l);
    // This look-up goes by site id and mode together: id 2 is found as live but not as file, and
    // an id that no view shows gives null even when every mode is allowed.
    EXPECT_EQ(tab->checkSite(2, UCDisplayFrame::PLAYMODE_LIVE), live);
    EXPECT_EQ(tab->checkSite(2, UCDisplayFrame::PLAYMODE_FILE), nullptr);
    EXPECT_EQ(tab->checkSite(3, UCDisplayFrame::PLAYMODE_ALL), nullptr);

    // In this direction an unknown number gives PLAYMODE_NONE, as 2 and -1 show. That differs from
    // the look-ups above, where a mode unknown to the site side is treated as live.
    const struct {
        int mode;
        UCDisplayFrame::PLAYMODE expected;
    } modes[] = {{0, UCDisplayFrame::PLAYMODE_LIVE}, {1, UCDisplayFrame::PLAYMODE_PLAYBACK},
                 {3, UCDisplayFrame::PLAYMODE_FILE}, {2, UCDisplayFrame::PLAYMODE_NONE},
                 {-1, UCDisplayFrame::PLAYMODE_NONE}};
    for (const auto& m : modes)
        EXPECT_EQ(playModeOfSite(m.mode), m.expected) << m.mode;
}

TEST_F(DisplayFrameTest, SelectingAViewFocusesItOnceAndStartsItsSound)
{
    auto* site = new ShownSite(1);
    IDPWidget* a = addView(site, 2);
    IDPWidget* b = addView(nullptr, 0);
    QSignalSpy focus(tab.get(), &UCDisplayFrame::signalChangeFocus);

    // Selecting the same view again, or null, must change nothing: one focus signal, one list
    // entry and one request for the sound of channel 2.
    tab->setWidgetSelected(a);
    tab->setWidgetSelected(a);
    tab->setWidgetSelected(nullptr);
    EXPECT_EQ(focus.size(), 1);
    EXPECT_EQ(tab->mSelectedWidgetList, QList<IDPWidget*>{a});
    EXPECT_TRUE(a->isFocused());
    EXPECT_EQ(site->audioChannels, std::vector<int>{2});

    // Selecting another view adds it to the selection and keeps the first. This view has no site,
    // so the selection must cope with a null site pointer.
    tab->setWidgetSelected(b);
    EXPECT_EQ(tab->mSelectedWidgetList, (QList<IDPWidget*>{a, b}));
    // Clearing must take the focus from every selected view as well as empty the list.
    tab->clearSelectedWidgets();
    EXPECT_TRUE(tab->mSelectedWidgetList.isEmpty());
    EXPECT_FALSE(a->isFocused());
    EXPECT_FALSE(b->isFocused());
}

TEST(DisplayFrameCounts, GridSidesByNumberOfCameras)
{
    // The side is the smallest whose square holds the cameras: 4 fit in 2 x 2, 5 need 3 x 3 and 10
    // need 4 x 4. Four is also the answer for zero, negative and larger numbers, so 64 cameras
    // still give 4.
    const struct {
        int n;
        int side;
    } cases[] = {{1, 1}, {2, 2}, {4, 2}, {5, 3}, {9, 3}, {10, 4}, {0, 4}, {-3, 4}, {64, 4}};
    for (const auto& c : cases) {
        EXPECT_EQ(UCDisplayFrame::getColumnCountByCameraNum(c.n), c.side) << c.n;
        EXPECT_EQ(UCDisplayFrame::getRowCountByCameraNum(c.n), c.side) << c.n;
    }
}

TEST_F(DisplayFrameTest, ThermalFramesWriteAtMostOneMetadataRowPerSecond)
{
    configuration.ENABLE_LIVE_META_DATA = true;
    tab->mRotateTimer.stop();
    auto* site = new ShownSite(1);
    site->param.siteName = "Roof";
    addView(site, 0);
    CppSQLite3DB* db = tab->mDBMetaLogManager.getDB(false);
    // Rows may exist already, so the test counts the difference and not the total.
    const int before = db->execScalar("SELECT COUNT(*) FROM meta_thermal;");

    // The clock is read before the first frame and after the last, so the interval covers every
    // write.
    const QTime first = QTime::currentTime();
    // The slot frees each frame it gets, so a new one is made every time round.
    for (int i = 0; i < 5; ++i) {
        PUSHVIDEO* frame = makeFrame(site, 0, 8, 8, 20240305, 70809);
        frame->thermal = 1;
        frame->meanTemperature = 30.5f;
        frame->maxTemperature = 41.0f;
        frame->minTemperature = 12.25f;
        tab->slotReceiveVideo(frame);
    }
    // The added one counts the second in which the loop began: if all five frames fall within one
    // second, the difference is 0 and one row is allowed; if the clock moves on once, two are.
    const int seconds = first.secsTo(QTime::currentTime()) + 1;
    const int rows = db->execScalar("SELECT COUNT(*) FROM meta_thermal;") - before;
    EXPECT_GE(rows, 1);
    EXPECT_LE(rows, seconds);
    // The highest rowid is the newest row, so the values checked come from this test and not from
    // rows written before it.
    CppSQLite3Query q = db->execQuery("SELECT thm_max, site_name FROM meta_thermal ORDER BY rowid DESC LIMIT 1;");
    ASSERT_FALSE(q.eof());
    EXPECT_FLOAT_EQ(float(q.getFloatField(0)), 41.0f);
    EXPECT_STREQ(q.getStringField(1), "Roof");
}

TEST_F(DisplayFrameTest, NetworkSourceErrorsGoToReconnectionOrToTheUserByCode)
{
    struct Case {
        const char* name;
        bool reconnect;
        int code;
        int reconnects, reopens, networkErrors;
    };
    // With reconnection on, code 3 asks for a reconnection, 7 goes to the user and 13 reopens a
    // channel, while 11 and 14 cause nothing. With it off, code 3 goes to the user too. No case
    // expects more than one of the three signals.
    const Case cases[] = {
        {"lost connection", true, 3, 1, 0, 0},
        {"login refused", true, 7, 0, 0, 1},
        {"P2P channel", true, 13, 0, 1, 0},
        {"ignored code", true, 11, 0, 0, 0},
        {"beyond the known codes", true, 14, 0, 0, 0},
        {"no reconnection", false, 3, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        configuration.ENABLE_RECONNECT = c.reconnect;
        TestFrame frame;
        QSignalSpy reconnects(&frame, &UCDisplayFrame::signalReconnectStart);
        QSignalSpy reopens(&frame, &UCDisplayFrame::signalReopenP2PChannel);
        QSignalSpy errors(&frame, &UCDisplayFrame::signalNetworkError);
        QSignalSpy messages(&frame, &UCDisplayFrame::signalAutoCloseMessage);
        char text[] = "peer";
        frame.receiveErrorCode(5, 0b1, c.code, text, 1, 0);
        QCoreApplication::sendPostedEvents(&frame, QEvent::MetaCall);
        EXPECT_EQ(reconnects.size(), c.reconnects);
        EXPECT_EQ(reopens.size(), c.reopens);
        // This has to stop the test on a mismatch, because the next step reads the first recorded
        // signal.
        ASSERT_EQ(errors.size(), c.networkErrors);
        if (c.networkErrors) {
            EXPECT_EQ(errors[0][2].toString(), QStringLiteral("peer"));
        }
        EXPECT_TRUE(messages.isEmpty());
    }
}

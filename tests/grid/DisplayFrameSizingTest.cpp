// View sizes in the display tab: near-square repacking, drawing stopped around a full-screen
// view, the stream and decode size a view's size calls for, height ratio and font size.
#include "DisplayFrameFixture.h"

#include "IGridView.h"
#include "NDWidget.h"
#include "UCDisplayLayout.h"

#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <QFontMetrics>

#include <algorithm>
#include <array>
#include <set>
#include <utility>

using namespace DisplayFrameFixtures;

namespace {

// The picture a painter view holds, read on the GUI thread; none while it shows the blank.
QImage heldPicture(IDPWidget* view)
{
    auto* tile = dynamic_cast<NDWidget*>(view);
    return tile && !tile->isShowingBlank() ? tile->picture(0) : QImage();
}

// A recorder site in playback that records what the tab asks of its streams.
class StreamSite : public ShownSite
{
public:
    explicit StreamSite(unsigned long long id, int openMode = OPENSITEPARAM::OPEN_PLAYBACK)
        : ShownSite(id, openMode)
    {
    }
    std::vector<std::pair<int, bool>> stops; // (channel, stop)
    unsigned long long closedMask2 = 0;
    unsigned long long reopenMask = 0;
    int reopenDate = 0;
    int reopenTime = 0;

    void setStopReadStream(int channel, bool stop) override
    {
        stops.emplace_back(channel, stop);
        ShownSite::setStopReadStream(channel, stop);
    }
    void closeChannelMask(unsigned long long mask) override { closedMask2 |= mask; }
    void openChannelMask(unsigned long long mask, int date, int time) override
    {
        reopenMask |= mask;
        reopenDate = date;
        reopenTime = time;
    }
    bool getPlayTimeByChannel(int, int* date, int* time) override
    {
        *date = 20240115;
        *time = 93015;
        return true;
    }
};

class DisplayFrameSizingTest : public DisplayFrameTest
{
protected:
    void SetUp() override
    {
        DisplayFrameTest::SetUp();
        settings.keep(configuration.SCREEN_RATIO);
    }
};

} // namespace

TEST_F(DisplayFrameSizingTest, RepackingGivesANearSquareGridWithEveryViewInItsOwnCell)
{
    struct Case {
        int views;
        int screenRatio;
        int rows;
        int columns;
    };
    const Case cases[] = {
        {0, 0, 0, 0}, {1, 0, 1, 1}, {2, 0, 2, 1}, {5, 0, 3, 2}, {7, 0, 3, 3}, {4, 3, 2, 2}, {9, 0, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.views << " views, ratio " << c.screenRatio);
        configuration.SCREEN_RATIO = c.screenRatio;
        TestFrame frame;
        frame.mSiteCloseWaitMs = 0;
        frame.resize(900, 600);
        // A messy grid first: repacking starts from nothing.
        frame.layout()->addRow(4);
        frame.layout()->addColumn(5);
        for (int i = 0; i < c.views; ++i)
            frame.appendWidget(frame.createView(IDPWidget::DISPLAY_PAINTER));
        frame.relocateCells(nullptr);
        EXPECT_EQ(frame.layout()->mRowCount, c.rows);
        EXPECT_EQ(frame.layout()->mColumnCount, c.columns);
        std::set<IGridView*> placed;
        for (int r = 0; r < frame.layout()->mRowCount; ++r)
            for (int col = 0; col < frame.layout()->mColumnCount; ++col)
                if (IGridView* v = frame.layout()->getWidget(r, col))
                    placed.insert(v);
        EXPECT_EQ(int(placed.size()), c.views);
    }
}

TEST_F(DisplayFrameSizingTest, RepackingPutsPopUpAndFullScreenViewsBack)
{
    IDPWidget* pop = addView(nullptr, 0);
    IDPWidget* full = addView(nullptr, 0);
    pop->setPopScreen(true, QRect(0, 0, 300, 200));
    full->setFullScreen(true, QRect(0, 0, 1000, 800));
    tab->mPopupWidget = pop;
    tab->mFullScreenWidget = full;
    tab->relocateCells(nullptr);
    EXPECT_FALSE(pop->isPopScreen());
    EXPECT_FALSE(full->isFullScreen());
    EXPECT_EQ(tab->mPopupWidget, nullptr);
    EXPECT_EQ(tab->mFullScreenWidget, nullptr);
}

TEST_F(DisplayFrameSizingTest, AFullScreenViewStopsTheOthersAndLeavingItResumesOnlyShownOnes)
{
    auto* site = new StreamSite(1);
    IDPWidget* full = addView(site, 0);
    IDPWidget* sameChannel = addView(site, 0);
    IDPWidget* shown = addView(site, 1);
    IDPWidget* hidden = addView(site, 2);
    tab->show();
    for (IDPWidget* v : {full, sameChannel, shown})
        v->setShow();
    hidden->setHide();

    tab->setGlwidgetStopDisplay(true, full);
    for (IDPWidget* v : {sameChannel, shown, hidden})
        EXPECT_TRUE(v->isStopDisplay());
    EXPECT_FALSE(full->isStopDisplay());
    // The full-screen view's own channel keeps streaming.
    for (const auto& s : site->stops)
        EXPECT_NE(s.first, 0);
    EXPECT_EQ(site->closedMask2, 0b110u);

    site->stops.clear();
    tab->setGlwidgetStopDisplay(false, full);
    EXPECT_FALSE(sameChannel->isStopDisplay());
    EXPECT_FALSE(shown->isStopDisplay());
    EXPECT_TRUE(hidden->isStopDisplay());
    EXPECT_EQ(site->reopenMask, 0b11u);
    EXPECT_EQ(site->reopenDate, 20240115);
    EXPECT_EQ(site->reopenTime, 93015);
}

TEST_F(DisplayFrameSizingTest, FileSitesKeepTheirChannelsOpenAroundAFullScreenView)
{
    auto* site = new StreamSite(1, OPENSITEPARAM::OPEN_BACKUP_FILE);
    IDPWidget* full = addView(site, 0);
    addView(site, 1);
    tab->setGlwidgetStopDisplay(true, full);
    EXPECT_EQ(site->closedMask2, 0u);
    EXPECT_EQ(site->stops, (std::vector<std::pair<int, bool>>{{1, true}}));
}

TEST_F(DisplayFrameSizingTest, HidingAViewPausesItsStreamOnlyWithAutomaticStreams)
{
    auto* site = new StreamSite(1);
    IDPWidget* automatic = addView(site, 0);
    IDPWidget* fixed = addView(site, 1);
    automatic->setAutoStream(true);
    fixed->setAutoStream(false);
    automatic->setGeometry(QRect(10, 20, 320, 240));

    tab->slotDPWidgetShowHide(false, automatic);
    tab->slotDPWidgetShowHide(false, fixed);
    EXPECT_EQ(site->stops, (std::vector<std::pair<int, bool>>{{0, true}}));
    ASSERT_FALSE(site->resizes.empty());
    EXPECT_EQ(site->resizes.front().channel, 0);
    EXPECT_EQ(site->resizes.front().width, 320);
    EXPECT_EQ(site->resizes.front().height, 240);
    ASSERT_EQ(site->resizes.size(), 2u);

    // While a wheel zoom runs, resized views ask nothing.
    tab->mFrameRouting.setResizing(true);
    tab->slotDPWidgetResized(QPoint(-1, -1), automatic);
    EXPECT_EQ(site->resizes.size(), 2u);
    tab->mFrameRouting.setResizing(false);
    tab->slotDPWidgetResized(QPoint(-1, -1), automatic);
    EXPECT_EQ(site->resizes.size(), 3u);
}

TEST_F(DisplayFrameSizingTest, StreamChoiceOfTheSelectionAndTheFirstStreamLimit)
{
    EXPECT_EQ(tab->getStreamNumber(), UCDisplayFrame::STREAM_NONE);
    auto* site = new StreamSite(1);
    site->streams = {{0, 1}, {1, 1}, {2, 2}};
    IDPWidget* a = addView(site, 0);
    addView(site, 1);
    IDPWidget* c = addView(site, 2);
    a->setAutoStream(false);
    c->setAutoStream(false);
    tab->setWidgetSelected(c);
    EXPECT_EQ(tab->getStreamNumber(), UCDisplayFrame::STREAM_SECOND);

    tab->mMaxMainStream = 2;
    QSignalSpy messages(tab.get(), &UCDisplayFrame::signalAutoCloseMessage);
    tab->setStreamNumber(UCDisplayFrame::STREAM_FIRST);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0][0].toString(), QStringLiteral("Maximum first stream"));
    EXPECT_EQ(messages[0][1].toString(), QStringLiteral("Supports up to 2 first stream."));
    EXPECT_TRUE(site->streamChanges.empty());

    tab->mMaxMainStream = 3;
    tab->setStreamNumber(UCDisplayFrame::STREAM_FIRST);
    EXPECT_EQ(site->streamChanges, (std::vector<std::pair<int, int>>{{1, 2}}));
    EXPECT_EQ(tab->getStreamNumber(), UCDisplayFrame::STREAM_FIRST);
    tab->setStreamNumber(UCDisplayFrame::STREAM_AUTO);
    EXPECT_EQ(tab->getStreamNumber(), UCDisplayFrame::STREAM_AUTO);
}

TEST_F(DisplayFrameSizingTest, RatioAndFontSizeReachTheViews)
{
    IDPWidget* a = addView(nullptr, 0);
    IDPWidget* b = addView(nullptr, 0);
    double ratio = -1.0;
    EXPECT_TRUE(tab->getRatio(ratio));
    EXPECT_EQ(ratio, -1.0); // nothing selected: unchanged
    tab->setWidgetSelected(b);
    tab->setRatio(0.5, false);
    EXPECT_FLOAT_EQ(b->getHeightRatio(), 0.5f);
    EXPECT_NE(a->getHeightRatio(), 0.5f);
    tab->setRatio(0.75, true);
    EXPECT_FLOAT_EQ(a->getHeightRatio(), 0.75f);
    EXPECT_TRUE(tab->getRatio(ratio));
    EXPECT_DOUBLE_EQ(ratio, 0.75);
    tab->changeFontSize(14);
}

namespace {

UCScreenBottomMenu* bottomBar(IDPWidget* view)
{
    auto* widget = dynamic_cast<QWidget*>(view);
    return widget ? widget->findChild<UCScreenBottomMenu*>() : nullptr;
}

// Where each visible bottom text of the view is drawn, measured with the bar's font.
QMap<int, QRect> drawnTexts(IDPWidget* view)
{
    QMap<int, QRect> drawn;
    UCScreenBottomMenu* bar = bottomBar(view);
    if (!bar)
        return drawn;
    const QFontMetrics metrics(QFont(QStringLiteral("Arial"), bar->fontSize(), QFont::Medium));
    using P = UCScreenBottomMenu;
    for (P::POSITION pos : {P::MODE, P::DATETIME, P::RESOLUTION}) {
        if (!bar->isDrawn(pos) || bar->getText(pos).isEmpty())
            continue;
        const int flags = pos == P::DATETIME ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignCenter);
        drawn[pos] = metrics.boundingRect(bar->textRect(pos), flags, bar->drawnText(pos));
    }
    return drawn;
}

// A tab of the size with that many views packed into it, each with the texts a 1080p frame
// brings, through the tab's own road.
void fillWithPlayingViews(TestFrame& frame, int width, int height, int views)
{
    frame.mSiteCloseWaitMs = 0;
    frame.resize(width, height);
    frame.show();
    for (int i = 0; i < views; ++i)
        frame.appendWidget(frame.createView(IDPWidget::DISPLAY_PAINTER));
    frame.relocateCells(nullptr);
    frame.fitDisplay(nullptr, QEasingCurve::OutCubic);
    frame.layout()->calcSize(nullptr, QEasingCurve::OutCubic);
    QCoreApplication::processEvents();
    for (IDPWidget* view : frame.mWidgetList) {
        frame.slotPrintBottomText(view, UCScreenBottomMenu::MODE, QStringLiteral("PLAY"));
        frame.slotPrintBottomText(view, UCScreenBottomMenu::RESOLUTION, QStringLiteral("1920 x 1080"));
        frame.slotPrintBottomText(view, UCScreenBottomMenu::DATETIME, QStringLiteral("2024/01/15 09:30:00"));
    }
}

} // namespace

TEST_F(DisplayFrameSizingTest, BottomTextsNeverOverlapWhateverTheViewSize)
{
    settings.keep(configuration.FONTSIZE);
    struct Case {
        int width, height, views, fontSize;
        bool smallerFont; // the view's font must come out below the configured one
    };
    // The other texts give way before the font does: it is smaller only where the date alone
    // has no room for it.
    const Case cases[] = {
        {1600, 1000, 16, 1, false}, // 4 x 4 of 1080p: the case that used to overlap
        {1600, 1000, 1, 1, false},  // one large view keeps its font
        {1600, 1000, 36, 1, false}, // 6 x 6: texts hidden, the date keeps its font
        {800, 500, 16, 1, true},
        {1600, 1000, 4, 5, false},  // the biggest font, with the date alone in a quarter of the tab
        {800, 500, 4, 5, true},
    };
    const int fontPoints[] = {11, 13, 18, 22, 36, 48};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.views << " views in " << c.width << " x " << c.height << ", font "
                                        << c.fontSize);
        configuration.FONTSIZE = c.fontSize;
        TestFrame frame;
        fillWithPlayingViews(frame, c.width, c.height, c.views);
        // Then a channel error's road, which sets its texts on the view directly (the date
        // emptied, a longer mode word), a stream of another size, and the next picture's date.
        for (IDPWidget* view : frame.mWidgetList) {
            view->setBottomText(UCScreenBottomMenu::DATETIME, QString());
            view->setBottomText(UCScreenBottomMenu::MODE, QStringLiteral("No Data"));
            frame.slotPrintBottomText(view, UCScreenBottomMenu::RESOLUTION, QStringLiteral("1280 x 1024"));
            frame.slotPrintBottomText(view, UCScreenBottomMenu::DATETIME, QStringLiteral("2024/01/15 09:30:01"));
        }
        for (IDPWidget* view : frame.mWidgetList) {
            UCScreenBottomMenu* bar = bottomBar(view);
            ASSERT_NE(bar, nullptr);
            const int tileWidth = dynamic_cast<QWidget*>(view)->width();
            const QMap<int, QRect> drawn = drawnTexts(view);
            EXPECT_TRUE(drawn.contains(UCScreenBottomMenu::DATETIME)) << "the date and time always stays";
            for (auto a = drawn.begin(); a != drawn.end(); ++a) {
                EXPECT_GE(a->left(), 0) << a.key();
                EXPECT_LT(a->right(), tileWidth) << a.key();
                for (auto b = std::next(a); b != drawn.end(); ++b)
                    EXPECT_FALSE(a->intersects(*b)) << a.key() << " and " << b.key() << " in a tile " << tileWidth
                                                    << " wide";
            }
            if (c.smallerFont)
                EXPECT_LT(bar->fontSize(), fontPoints[c.fontSize]);
            else
                EXPECT_EQ(bar->fontSize(), fontPoints[c.fontSize]);
        }
        if (c.views == 36) {
            // Made large again, a view shows what it had to hide.
            IDPWidget* view = frame.mWidgetList.first();
            dynamic_cast<QWidget*>(view)->resize(1200, 800);
            EXPECT_TRUE(view->isBottomTextVisible(UCScreenBottomMenu::RESOLUTION));
            EXPECT_TRUE(view->isBottomTextVisible(UCScreenBottomMenu::MODE));
            EXPECT_EQ(bottomBar(view)->fontSize(), fontPoints[c.fontSize]);
        }
    }
}

namespace {

// Channels 0 to 3 at 320 x 240 in one day folder, long enough to play on through a slow run.
const QString& fourChannelFolder()
{
    static const QString folder = [] {
        FolderPlan p = plan(TestEnvironment::makeTempDir(QStringLiteral("four")), {0, 1, 2, 3}, 320, 240);
        p.durationSeconds = p.fileSeconds = 60;
        return write(p);
    }();
    return folder;
}

} // namespace

TEST_F(DisplayFrameSizingTest, PicturesArriveAtTheSizeOfTheirViewAndFullSizeInFullScreen)
{
    tab->resize(400, 300);
    tab->show();
    // The size of the picture each view holds, read on the GUI thread: the copy a decode thread
    // hands over belongs to the tab's queued delivery, which may free it before a direct receiver
    // connected after it runs.
    auto pictureOf = [&](int channel) { return heldPicture(tab->mWidgetList[channel]).size(); };

    tab->openFolderItem(1, QPoint(-1, -1), fourChannelFolder(), QDateTime(QDate(2024, 1, 15), QTime(9, 30, 0)), 4,
                        QString());
    ASSERT_EQ(tab->mWidgetList.size(), 4);
    auto fitsItsView = [&](int channel) {
        const QRect g = tab->mWidgetList[channel]->geometry();
        const QSize picture = pictureOf(channel);
        const int w = picture.width();
        const int h = picture.height();
        return w > 0 && h > 0 && w <= g.width() && h <= g.height() && (w == g.width() || h == g.height());
    };
    for (int channel = 0; channel < 4; ++channel)
        EXPECT_TRUE(waitFor([&] { return fitsItsView(channel); }, 20000))
            << "channel " << channel << ": " << pictureOf(channel).width() << " x "
            << pictureOf(channel).height() << " in a view of " << tab->mWidgetList[channel]->geometry().width()
            << " x " << tab->mWidgetList[channel]->geometry().height();

    // A full-screen view gets the whole picture, whatever the view's size: one smaller than the
    // picture tells a decode at the frame's size from one at the view's.
    IDPWidget* full = tab->mWidgetList[2];
    full->setFullScreen(true, QRect(0, 0, 240, 180));
    tab->mFullScreenWidget = full;
    EXPECT_TRUE(waitFor([&] { return pictureOf(2) == QSize(320, 240); }, 20000))
        << pictureOf(2).width() << " x " << pictureOf(2).height();
    EXPECT_TRUE(fitsItsView(0));
}

TEST_F(DisplayFrameSizingTest, PicturesComeAtTheSizeTheirViewsAreGrowingToOnOpenAndOnAScreenModeChange)
{
    // A view grows into its cell; its site must decode at neither the frame's own size (sixteen
    // 1080p pictures at once are a long stop of the GUI thread to copy) nor the size of some
    // moment of the growth or the one it leaves (blurred until the view's refresh, 1.5 s on).
    tab->resize(400, 300);
    tab->show();
    // As in the main window, the tab has its size and layout before anything is opened in it.
    QCoreApplication::processEvents();
    tab->slotEndOfResize();
    // Each picture a view takes, looked for every millisecond on the GUI thread: the copies the
    // decode threads hand over belong to the tab's queued delivery, which may free one before a
    // direct receiver connected after it reads it.
    std::array<std::set<std::pair<int, int>>, 4> seen;
    std::array<qint64, 4> lastPicture{};
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        for (int channel = 0; channel < std::min(4, int(tab->mWidgetList.size())); ++channel) {
            const QImage picture = heldPicture(tab->mWidgetList[channel]);
            if (picture.isNull() || picture.cacheKey() == lastPicture[size_t(channel)])
                continue;
            lastPicture[size_t(channel)] = picture.cacheKey();
            seen[size_t(channel)].insert({picture.width(), picture.height()});
        }
    });
    look.start(1);
    auto growthsEnded = [&] {
        const QList<QPropertyAnimation*> growths = tab->findChildren<QPropertyAnimation*>();
        return std::none_of(growths.begin(), growths.end(),
                            [](QPropertyAnimation* a) { return a->state() == QAbstractAnimation::Running; });
    };
    auto sizesOf = [&](int channel) { return std::exchange(seen[size_t(channel)], {}); };
    auto sizesText = [](const std::set<std::pair<int, int>>& sizes) {
        std::string text;
        for (const auto& [w, h] : sizes)
            text += std::to_string(w) + " x " + std::to_string(h) + "; ";
        return text;
    };
    // Every picture handed over from the step (or from the end of its growth) until the views'
    // own refresh is of the size the refresh asks for.
    auto expectFitting = [&](const char* step, int channels, bool duringGrowth) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(waitFor(growthsEnded, 5000));
        // Pictures decoded before a change may still be on their way while the views grow.
        if (!duringGrowth)
            for (int channel = 0; channel < channels; ++channel)
                sizesOf(channel);
        // Pictures decoded after the growth ended, but before the views' refresh.
        QTest::qWait(300);
        std::vector<std::set<std::pair<int, int>>> before;
        for (int channel = 0; channel < channels; ++channel)
            before.push_back(sizesOf(channel));
        for (int channel = 0; channel < channels; ++channel)
            tab->mWidgetList[channel]->slotRefresh();
        QTest::qWait(300);
        // (A loaded machine may take longer to show one.)
        ASSERT_TRUE(waitFor([&] {
            for (int channel = 0; channel < channels; ++channel)
                if (seen[size_t(channel)].empty())
                    return false;
            return true;
        }, 20000));
        for (int channel = 0; channel < channels; ++channel) {
            const std::set<std::pair<int, int>> after = sizesOf(channel);
            ASSERT_EQ(after.size(), 1u) << "channel " << channel << ": " << sizesText(after) << " after the refresh";
            const QSize view = tab->mWidgetList[channel]->geometry().size();
            for (const auto& [w, h] : before[size_t(channel)])
                EXPECT_EQ(std::make_pair(w, h), *after.begin())
                    << "channel " << channel << ": a picture of " << w << " x " << h << " before the refresh of a "
                    << view.width() << " x " << view.height() << " view, " << after.begin()->first << " x "
                    << after.begin()->second << " after it";
        }
    };

    tab->openFolderItem(1, QPoint(-1, -1), fourChannelFolder(), QDateTime(QDate(2024, 1, 15), QTime(9, 30, 0)), 4,
                        QString());
    ASSERT_EQ(tab->mWidgetList.size(), 4);
    // Nothing was decoded before the open.
    expectFitting("open", 4, true);

    ASSERT_EQ(tab->mSelectedWidgetList.value(0), tab->mWidgetList[0]);
    tab->setScreenMode(1);
    expectFitting("one screen", 1, false);
}

TEST_F(DisplayFrameSizingTest, TheFontSizeTellsAtNineAndSixteenViews)
{
    settings.keep(configuration.FONTSIZE);
    const int fontPoints[] = {11, 13, 18, 22, 36, 48};
    for (int views : {9, 16}) {
        SCOPED_TRACE(testing::Message() << views << " views");
        int previous = 0;
        QList<int> shown;
        for (int font = 0; font < 6; ++font) {
            configuration.FONTSIZE = font;
            TestFrame frame;
            fillWithPlayingViews(frame, 1600, 870, views);
            IDPWidget* view = frame.mWidgetList.first();
            UCScreenBottomMenu* bar = bottomBar(view);
            ASSERT_NE(bar, nullptr);
            const int points = bar->fontSize();
            shown << points;
            // Never larger than asked for, never smaller than a smaller choice gives.
            EXPECT_LE(points, fontPoints[font]) << font;
            EXPECT_GE(points, previous) << font;
            previous = points;
            // The date always fits inside its tile.
            EXPECT_LT(bar->textRect(UCScreenBottomMenu::DATETIME).right(), dynamic_cast<QWidget*>(view)->width());
            if (font == 0) {
                // The smallest font leaves room for the mode word, at nine views for the resolution too.
                EXPECT_TRUE(bar->isDrawn(UCScreenBottomMenu::MODE));
                EXPECT_EQ(bar->isDrawn(UCScreenBottomMenu::RESOLUTION), views == 9);
            }
        }
        // Small, Normal and the bigger ones look different.
        EXPECT_LT(shown[0], shown[1]);
        if (views == 9) {
            EXPECT_LT(shown[1], shown[5]);
        }
    }
}

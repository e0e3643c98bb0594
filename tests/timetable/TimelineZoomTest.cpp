/*
 * Checks how the timeline view zooms, scrolls and resizes, with the scene width as the main
 * measure. Each test starts from two whole days, 172,799 seconds, on a view set up 1000 pixels
 * wide, and drives it either through synthetic events sent to the viewport or through direct zoom
 * calls. The view reads its time from a counter the tests advance by hand, so the wheel interval
 * needs no real waiting. Signal spies on the parent count what each action asks for, and a changed
 * or unchanged first marker pointer tells whether the markers were rebuilt.
 */
#include "TimelineFixture.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWheelEvent>

class TimelineZoomTest : public TimelineTest
{
protected:
    void SetUp() override
    {
        makeView(1000);
        parent->setMouseTracking(true); // as the time-table widget does
        view->reset(at(2024, 6, 14), at(2024, 6, 15), true);
        // The view now reads this fixture's counter. With the last wheel time at 0 and the counter
        // at 1,000,000, a test's first wheel event lies far outside the interval and is handled.
        view->mClock = [this] { return now; };
        view->mLastWheelTime = 0;
        thumbs = std::make_unique<QSignalSpy>(parent.get(), &TimelineParent::signalRequestThumb);
        playTime = std::make_unique<QSignalSpy>(parent.get(), &TimelineParent::signalSetPlayTime);
        backup = std::make_unique<QSignalSpy>(parent.get(), &TimelineParent::signalRequestBackupIndicatorMoved);
        extension = std::make_unique<QSignalSpy>(parent.get(), &TimelineParent::signalStartEndTimeExtension);
    }

    // The angle gives the zoom direction, while the pixel delta is what the view records as the
    // gesture's speed. The event goes to the viewport, where Qt delivers real wheel input for a
    // scroll area, and sendEvent returns only once it is handled, so results can be checked at
    // once.
    void wheel(int angleY, int pixelY, QPoint pos = QPoint(300, 20))
    {
        QWheelEvent e(QPointF(pos), QPointF(view->viewport()->mapToGlobal(pos)), QPoint(0, pixelY),
                      QPoint(0, angleY), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view->viewport(), &e);
    }

    // For a move, button must be NoButton and held carries the pressed buttons; for a press or
    // release, button is the one that changed.
    void mouse(QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons held)
    {
        QMouseEvent e(type, QPointF(pos), QPointF(view->viewport()->mapToGlobal(pos)), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &e);
    }

    double width() const { return view->sceneRect().width(); }

    qint64 now = 1000000;
    std::unique_ptr<QSignalSpy> thumbs, playTime, backup, extension;
};

TEST_F(TimelineZoomTest, WheelZoomsAtMostOncePerInterval)
{
    wheel(120, 0);
    EXPECT_EQ(width(), 2000);
    EXPECT_EQ(thumbs->count(), 1);
    EXPECT_EQ(playTime->count(), 1);
    EXPECT_EQ(backup->count(), 1);
    EXPECT_EQ(view->mZoomDirection, 0);

    // Too early to zoom, yet the pixel delta is still recorded, so the next event is judged by it.
    now += 300;
    wheel(120, 30);
    EXPECT_EQ(width(), 2000);
    EXPECT_EQ(view->mLastWheelDelta, 30);
    EXPECT_EQ(playTime->count(), 1);

    // Only 101 ms after the ignored event, so this also shows that an ignored event does not
    // restart the interval.
    now += 101; // 401 ms after the last handled event
    wheel(120, 0);
    EXPECT_EQ(width(), 4000);
    EXPECT_EQ(playTime->count(), 2);
}

// The speed is taken from the pixel delta of the event before, not of the current one, so the
// order of the steps matters: each row depends on what the previous row left behind.
TEST_F(TimelineZoomTest, WheelAnimationIsShorterAfterAFastGesture)
{
    const struct {
        int angle;
        int pixel;
        double width;   // after the event
        int duration;   // after the event
    } steps[] = {
        {120, 150, 2000, 400},  // previous delta 0: slow
        {120, 150, 4000, 250},  // previous delta 150: fast
        {120, 300, 4000, 250},  // beyond 200: ignored, only recorded
        {-120, -150, 2000, 400}, // previous delta 300 is not fast for zooming out
        {-120, 0, 1000, 250},   // previous delta -150 is
        {120, 10, 2000, 400},
    };
    for (const auto& s : steps) {
        // Longer than the wheel interval, so a step that leaves the width alone does so because of
        // its delta and not its timing.
        now += 500;
        wheel(s.angle, s.pixel);
        EXPECT_EQ(width(), s.width) << s.angle << " " << s.pixel;
        EXPECT_EQ(view->mAnimationDuration, s.duration) << s.angle << " " << s.pixel;
        EXPECT_EQ(view->mLastWheelDelta, s.pixel);
    }
}

TEST_F(TimelineZoomTest, WheelOutAtTheSmallestWidthAsksForALongerSpan)
{
    // Markers are replaced when the scene is redrawn, so finding the same object at the front
    // later shows that no redraw took place.
    const DisplayItem* first = view->mDisplayItemList.front().get();
    wheel(-120, -20);
    EXPECT_EQ(extension->count(), 1);
    EXPECT_EQ(width(), 1000);
    EXPECT_EQ(thumbs->count(), 0);
    EXPECT_EQ(playTime->count(), 0);
    EXPECT_EQ(view->mDisplayItemList.front().get(), first);

    // The direct call at the smallest width must leave scene and markers alone too.
    view->setTableZoomInOut(-1, QPoint(300, 20), true);
    EXPECT_EQ(width(), 1000);
    EXPECT_EQ(thumbs->count(), 0);
    EXPECT_EQ(view->mDisplayItemList.front().get(), first);
}

TEST_F(TimelineZoomTest, TenfoldZoomKeepsTheTimeUnderThePoint)
{
    const QPoint pos(300, 20);
    QDateTime before;
    // Taken before the zoom, because the same pixel is converted again afterwards at the new
    // scale.
    ASSERT_TRUE(view->getTimeByPos(pos, before));
    view->setTableZoomInOut(10, pos, false);
    EXPECT_EQ(width(), 10000);
    EXPECT_EQ(view->mLevel, DisplayItem::LEVEL_HOUR); // 666 slots: 47 hours fit, 2,879 minutes do not
    EXPECT_EQ(view->mAnimationDuration, 500);
    EXPECT_EQ(view->mZoomDirection, 0);
    EXPECT_EQ(thumbs->count(), 1);
    QDateTime after;
    ASSERT_TRUE(view->getTimeByPos(pos, after));
    // One pixel was 173 seconds before the zoom.
    EXPECT_LE(std::abs(before.secsTo(after)), 180) << before.toString(Qt::ISODate).toStdString() << " "
                                                   << after.toString(Qt::ISODate).toStdString();
    // Integer division on purpose: QRect::right() is left + width - 1, so a viewport from 0 to 999
    // has its centre at 499, not 499.5.
    const QRect g = view->viewport()->geometry();
    EXPECT_EQ(view->mZoomCenter, QPointF((g.left() + g.right()) / 2, (g.top() + g.bottom()) / 2));
}

TEST_F(TimelineZoomTest, RepeatedZoomStepsKeepTheTimeUnderThePoint)
{
    // Each step's rounding must not add up: after eight doublings the time under the point is
    // still within two pixels of the final scale.
    const QPoint pos(700, 20);
    QDateTime before;
    ASSERT_TRUE(view->getTimeByPos(pos, before));
    for (int i = 0; i < 8; ++i)
        view->setTableZoomInOut(2, pos, false);
    QDateTime after;
    ASSERT_TRUE(view->getTimeByPos(pos, after));
    // Eight doublings give 1000 * 256 = 256,000 pixels, about 0.675 seconds each, so the limit is
    // about 2.35 seconds. The added second allows for secsTo counting whole seconds.
    const double secondsPerPixel = 172799.0 / width();
    EXPECT_LE(std::abs(before.secsTo(after)), 2 * secondsPerPixel + 1)
        << before.toString(Qt::ISODate).toStdString() << " " << after.toString(Qt::ISODate).toStdString();
}

TEST_F(TimelineZoomTest, ZoomInStopsAtFifteenPixelsASecond)
{
    // The first three steps reach 1,000,000 pixels; the fourth would pass the limit of 172,799 *
    // 15 = 2,591,985 and is cut to it. The remaining calls must stay there.
    for (int i = 0; i < 10; ++i)
        view->setTableZoomInOut(10, QPoint(500, 20), false);
    EXPECT_EQ(width(), 172799.0 * 15);
    // At 15 pixels a second the scale shows single seconds.
    EXPECT_EQ(view->mLevel, DisplayItem::LEVEL_SECOND);
    EXPECT_TRUE(view->mIsSecondLevel);
    const int thumbsAtLimit = thumbs->count();
    // Moves the clock past the wheel interval, so that only the width limit can explain why the
    // wheel changes nothing.
    now += 1000;
    wheel(120, 0);
    EXPECT_EQ(width(), 172799.0 * 15);
    EXPECT_EQ(thumbs->count(), thumbsAtLimit);
    // The markers of the visible stretch still convert.
    QDateTime t;
    EXPECT_TRUE(view->getTimeByPos(QPoint(500, 20), t));
}

TEST_F(TimelineZoomTest, ZoomInStopsOnceSingleSecondsShow)
{
    // One minute over 1000 pixels is about 16.7 pixels a second, already above the limit of 15, so
    // the view starts out at the seconds level without any zoom.
    view->reset(at(2024, 6, 14, 10), at(2024, 6, 14, 10, 1), false);
    ASSERT_TRUE(view->mIsSecondLevel);
    view->setTableZoomInOut(2, QPoint(500, 20), false);
    EXPECT_EQ(width(), 1000); // 60 seconds at 15 pixels would even be narrower than the view
    now += 1000;
    wheel(120, 0);
    EXPECT_EQ(width(), 1000);
    // The spy has been counting since SetUp, so this covers the reset above as well as both zoom
    // attempts.
    EXPECT_EQ(thumbs->count(), 0);
}

TEST_F(TimelineZoomTest, ZoomOutReturnsToTheSmallestWidthWithMarkersFlyingIn)
{
    view->setTableZoomInOut(10, QPoint(500, 20), false);
    finishAnimations();
    // A negative factor divides the width: 10,000 / 2 = 5000.
    view->setTableZoomInOut(-2, QPoint(500, 20), false);
    EXPECT_EQ(width(), 5000);
    // Lines of new markers come in at once from beyond the nearer edge, at full length.
    EXPECT_EQ(view->mAnimationGroup2->animationCount(), 0);
    const QRectF r = view->viewRect();
    int flying = 0;
    for (int i = 0; i < view->mAnimationGroup->animationCount(); ++i) {
        auto* a = qobject_cast<QPropertyAnimation*>(view->mAnimationGroup->animationAt(i));
        // The group also holds animations of other kinds or properties; only a line's geometry has
        // the end points compared here.
        if (!a || a->propertyName() != "geometry")
            continue;
        const QLineF from = a->startValue().toLineF();
        const QLineF to = a->endValue().toLineF();
        // Exact comparison works because the start is computed by the same expressions. For a
        // visible stretch from 1300 to 2300, new lines start at 1300 / 1.3 = 1000 or at 2300 * 1.3
        // = 2990.
        if (from.x1() == r.x() / 1.3 || from.x1() == (r.x() + r.width()) * 1.3) {
            ++flying;
            EXPECT_DOUBLE_EQ(from.length(), to.length());
            // A line moves rightwards exactly when its target is in the left half of the view,
            // that is, it enters from the nearer side.
            EXPECT_EQ(from.x1() < to.x1(), to.x1() < r.x() + r.width() / 2);
            EXPECT_EQ(a->duration(), 500);
        }
    }
    // Without this the test would pass even if no marker matched and the checks in the loop never
    // ran.
    EXPECT_GT(flying, 0);

    view->setTableZoomInOut(-1, QPoint(500, 20), true);
    EXPECT_EQ(width(), 1000);
    view->setTableZoomInOut(-3, QPoint(500, 20), false);
    EXPECT_EQ(width(), 1000);
}

TEST_F(TimelineZoomTest, DraggingScrollsAndLetsTheWidgetSeeTheMouse)
{
    view->setTableZoomInOut(10, QPoint(500, 20), false);
    QScrollBar* bar = view->horizontalScrollBar();
    // Away from both ends of the scroll range, so the drags below are not clamped.
    bar->setValue(5000);
    // Taken after the zoom and the scroll, whose own requests must not count towards the drags.
    const int thumbsBefore = thumbs->count();
    mouse(QEvent::MouseButtonPress, QPoint(500, 20), Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, QPoint(550, 20), Qt::NoButton, Qt::LeftButton);
    // The content follows the pointer: 50 pixels to the right lowers the scroll value by 50. Going
    // back 30 pixels raises it to 4980, and the vertical pixel in that move has no effect.
    EXPECT_EQ(bar->value(), 4950);
    EXPECT_EQ(backup->count(), 1);
    mouse(QEvent::MouseMove, QPoint(520, 21), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(bar->value(), 4980);
    EXPECT_EQ(backup->count(), 2);
    // Each scroll redraws the newly visible stretch.
    EXPECT_EQ(thumbs->count(), thumbsBefore + 2);
    const QRectF v = view->visibleRect();
    ASSERT_FALSE(view->mDisplayItemList.empty());
    // The markers must reach across both edges of the visible stretch, or scrolling would uncover
    // an empty strip.
    EXPECT_LE(view->mDisplayItemList.front()->x, v.x());
    EXPECT_GE(view->mDisplayItemList.back()->x, v.right());

    // With no button held the view must not scroll, even though no release has arrived yet.
    mouse(QEvent::MouseMove, QPoint(400, 20), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(bar->value(), 4980);
    mouse(QEvent::MouseButtonRelease, QPoint(400, 20), Qt::LeftButton, Qt::NoButton);
    // Qt stops a move without buttons at the view, which does not track the mouse itself.
    EXPECT_EQ(parent->moves, 2);
    EXPECT_EQ(parent->releases, 1);
}

TEST_F(TimelineZoomTest, ResizeKeepsAZoomAndFollowsAtTheSmallestWidth)
{
    // At the smallest width the scene is as wide as the view, so it grows and shrinks with it.
    view->resize(1200, 125);
    EXPECT_EQ(width(), 1200);
    view->resize(800, 125);
    EXPECT_EQ(width(), 800);
    EXPECT_EQ(view->mBaseRect, QRectF(0, 0, 800, 125));

    view->setTableZoomInOut(10, QPoint(400, 20), false);
    EXPECT_EQ(width(), 8000);
    // A zoomed scene keeps its 8000 pixels; only the base width, the smallest the scene can return
    // to, takes the new size.
    view->resize(900, 125);
    EXPECT_EQ(width(), 8000);
    EXPECT_EQ(view->mBaseRect.width(), 900);

    const DisplayItem* first = view->mDisplayItemList.front().get();
    // A change of height alone neither rebuilds the markers nor updates the base rectangle.
    view->resize(900, 140);
    EXPECT_EQ(view->mDisplayItemList.front().get(), first);
    EXPECT_EQ(view->mBaseRect.height(), 125);
}

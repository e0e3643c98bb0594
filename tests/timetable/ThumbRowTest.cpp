// The thumbnail row of the time table, its labels, and the busy indicator.
#include "TimeTableWidgetFixture.h"

#include "RecVideoClip.h"
#include "TestEnvironment.h"
#include "UCProgressIndicator.h"
#include "UCThumbWidget.h"

#include <QSignalSpy>

namespace {

// A label painted alone onto a clear image.
QImage paintOf(QWidget& w)
{
    // A new QImage holds undefined pixels, so it is cleared to transparent first. After that,
    // alpha above 0 means that the widget painted there, which the pixel checks in this file rely
    // on.
    QImage img(w.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    // The empty RenderFlags leave out the window background and the children that QWidget::render
    // draws by default. With the default flags the background would cover the image and hide which
    // pixels the widget paints itself.
    w.render(&img, QPoint(), QRegion(), QWidget::RenderFlags());
    return img;
}

// sendEvent delivers both events before it returns and does not take ownership, so the events can
// live on the stack and a spy can be read right after the call.
void clickOn(QWidget& w)
{
    const QPoint p(5, 5);
    QMouseEvent down(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // On a release the button is the left one, but the set of buttons still held is empty, as Qt
    // reports a real release.
    QMouseEvent up(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &down);
    QApplication::sendEvent(&w, &up);
}

} // namespace

// The label has been asked for a time but holds no picture yet. A request alone must not make it
// clickable, so a complete press and release emits nothing.
TEST(ThumbWidgetTest, WithoutAPictureOnlyTheDotIsPaintedAndClicksAreIgnored)
{
    UCThumbWidget thumb;
    thumb.resize(70, 52);
    thumb.setRequest(3, 1, localAt(2024, 3, 7, 9, 5, 3));
    QSignalSpy clicked(&thumb, &UCThumbWidget::signalThumbClicked);
    clickOn(thumb);
    EXPECT_EQ(clicked.count(), 0);

    const QImage img = paintOf(thumb);
    // Two points inside the dot, which sits at the bottom middle of the 70 by 52 label. Red must
    // exceed green, which tells the dot from a grey or white mark.
    for (const QPoint p : {QPoint(34, 50), QPoint(35, 51)}) {
        EXPECT_GT(qAlpha(img.pixel(p)), 0) << p.x() << "," << p.y();
        EXPECT_GT(qRed(img.pixel(p)), qGreen(img.pixel(p)));
    }
    int painted = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) > 0) {
                ++painted;
                // Row 51 is the last one, so the dot has to fit into columns 33 to 36 and rows 49
                // to 51, at most 12 pixels.
                EXPECT_TRUE(x >= 33 && x <= 36 && y >= 49) << x << "," << y;
            }
    EXPECT_GT(painted, 0);
}

TEST(ThumbWidgetTest, AnUndecodablePictureStillCountsButKeepsThePixmap)
{
    UCThumbWidget thumb;
    const QDateTime asked = localAt(2024, 3, 7, 9, 0, 0);
    thumb.setRequest(3, 1, asked);
    QSignalSpy clicked(&thumb, &UCThumbWidget::signalThumbClicked);

    char junk[32] = {1, 2, 3};
    // Null data, zero length and negative length are each refused before any state changes: no
    // image flag and no tool tip, although a valid time was passed.
    thumb.putImage(nullptr, 32, localAt(2024, 3, 7, 9, 5, 3));
    thumb.putImage(junk, 0, localAt(2024, 3, 7, 9, 5, 3));
    thumb.putImage(junk, -4, localAt(2024, 3, 7, 9, 5, 3));
    EXPECT_FALSE(thumb.hasImage());
    EXPECT_TRUE(thumb.toolTip().isEmpty());

    // These 32 bytes do not decode, yet the flag, the time and the tip are set while the pixmap
    // stays null. So hasImage tells that an answer arrived, not that there is something to draw.
    thumb.putImage(junk, sizeof junk, localAt(2024, 3, 7, 9, 5, 3));
    EXPECT_TRUE(thumb.hasImage());
    EXPECT_TRUE(thumb.picture().isNull());
    EXPECT_EQ(thumb.imageTime(), localAt(2024, 3, 7, 9, 5, 3));
    EXPECT_EQ(thumb.toolTip(), QStringLiteral("Mar 7, 2024\r\n9:5:3"));
    // The same click that is ignored on a label without an answer is now reported, even though the
    // pixmap is null.
    clickOn(thumb);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toDateTime(), asked); // the asked time, not the picture's

    // A release without its press is no click.
    QMouseEvent up(QEvent::MouseButtonRelease, QPoint(5, 5), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&thumb, &up);
    EXPECT_EQ(clicked.count(), 1);
}

TEST(ThumbWidgetTest, TimeTipUsesUsMonthNamesWithoutLeadingZeros)
{
    // A default-constructed QLocale takes the current default, so this keeps it for the last line
    // of the test. The default is shared by the whole process, and later tests would otherwise run
    // under the Korean locale.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Korean, QLocale::SouthKorea));
    EXPECT_EQ(UCThumbWidget::timeTip(localAt(2025, 12, 31, 23, 59, 58)), QStringLiteral("Dec 31, 2025\r\n23:59:58"));
    // Midnight is the extreme case for missing padding: each part of the time shrinks to a single
    // 0, and the day is 2, not 02.
    EXPECT_EQ(UCThumbWidget::timeTip(localAt(2024, 1, 2, 0, 0, 0)), QStringLiteral("Jan 2, 2024\r\n0:0:0"));
    QLocale::setDefault(before);
}

TEST(ThumbWidgetTest, AnH264KeyFrameBecomesThePicture)
{
    RecVideoClip clip;
    RecVideoClip::Params params;
    params.width = 64;
    params.height = 48;
    // With a single frame and a group length of 1, the frame is a key frame that decodes without
    // any other.
    params.gop = 1;
    params.frames = 1;
    // Without an encoder the test is skipped, but in strict mode it fails. FAIL returns from the
    // test, so the skip below is not reached then.
    if (!clip.encode(params) || clip.frames().empty()) {
        if (TestEnvironment::strict())
            FAIL() << "no H.264 encoder: " << clip.error().toStdString();
        GTEST_SKIP() << "no H.264 encoder: " << clip.error().toStdString();
    }
    QByteArray unit = clip.frames().front().data;

    UCThumbWidget thumb;
    thumb.resize(70, 52);
    thumb.putImage(unit.data(), unit.size(), localAt(2024, 3, 7, 9));
    ASSERT_FALSE(thumb.picture().isNull());
    // The pixmap keeps the size of the video, 64 by 48, and is not resized to the 70 by 52 label.
    // The fitting is left to painting.
    EXPECT_EQ(thumb.picture().size(), QSize(64, 48));
    // The picture covers the label.
    const QImage img = paintOf(thumb);
    // The point (10, 10) lies far from the dot at the bottom middle, so full opacity there can
    // only come from the picture.
    EXPECT_EQ(qAlpha(img.pixel(10, 10)), 255);

    // A later damaged picture leaves it.
    char junk[16] = {};
    // An undecodable answer after a good one must not replace the pixmap with a null one.
    thumb.putImage(junk, sizeof junk, localAt(2024, 3, 7, 10));
    EXPECT_EQ(thumb.picture().size(), QSize(64, 48));
}

TEST_F(TimeTableWidgetTest, ThumbRowRunsFromTheRightEnd)
{
    struct Case
    {
        int width;
        int count;
    };
    // The labels step by 72 pixels, so the count is the width divided by 72, rounded up: 720 gives
    // exactly 10 and 721 already 11. The first label ends 6 pixels before the right edge, and the
    // last may start left of 0, at -24 for width 700.
    for (const Case c : {Case{700, 10}, Case{720, 10}, Case{721, 11}, Case{1010, 15}}) {
        makeWidget(c.width);
        widget->createThumb();
        ASSERT_EQ(widget->mThumbList.size(), c.count) << c.width;
        for (int i = 0; i < c.count; ++i)
            EXPECT_EQ(widget->mThumbList[i]->geometry(), QRect(c.width - 72 * i - 76, 2, 70, 52)) << c.width << " " << i;
        EXPECT_TRUE(widget->mThumbList.front()->hasScaledContents());

        // clearThumb keeps the labels and their number, while removeThumb deletes them. The child
        // search comes out empty without an event loop running, so the deletion has to be
        // immediate.
        widget->clearThumb();
        EXPECT_EQ(widget->mThumbList.size(), c.count);
        widget->removeThumb();
        EXPECT_TRUE(widget->mThumbList.isEmpty());
        EXPECT_TRUE(widget->findChildren<UCThumbWidget*>().isEmpty());
        // Each width gets a fresh widget, so the fixture is taken down by hand inside the loop.
        // The framework calls TearDown once more after the test, so it has to bear being called
        // again.
        TearDown();
        view = nullptr;
    }
}

TEST(ThumbRowNoViewTest, NothingWithoutAView)
{
    // Built directly and not through the fixture, so no view is attached. Both calls must cope
    // with that, and requestThumb has to report false and leave the list empty.
    WidgetProbe widget;
    widget.resize(700, 175);
    widget.createThumb();
    EXPECT_TRUE(widget.mThumbList.isEmpty());
    QList<QDateTime> times;
    EXPECT_FALSE(widget.requestThumb(1, 0, times));
    EXPECT_TRUE(times.isEmpty());
}

TEST_F(TimeTableWidgetTest, RequestedLabelsGetTheirPicturesAndSeekOnClick)
{
    makeWidget(1010);
    showDay();
    // A bar from 06:00 to 12:00.
    view->appendRecordDataList(new RecordDataItem{1, localAt(2024, 6, 14, 6), localAt(2024, 6, 14, 11, 59, 59), {}});
    view->updateTimetable();
    widget->createThumb();

    QList<QDateTime> times;
    // requestThumb marks the labels whose centre lies on a bar and returns the times it asked for.
    // The loop below works out independently which labels those should be.
    ASSERT_TRUE(widget->requestThumb(4, 2, times));
    ASSERT_FALSE(times.isEmpty());
    QList<UCThumbWidget*> asked;
    for (UCThumbWidget* thumb : widget->mThumbList) {
        const QPoint centre(thumb->x() + thumb->width() / 2, 0);
        QDateTime t;
        // getTimeByPos takes a position in the viewport, so the label's centre travels from the
        // widget through global coordinates into the viewport.
        if (!view->getTimeByPos(view->viewport()->mapFromGlobal(widget->mapToGlobal(centre)), t)) {
            EXPECT_FALSE(thumb->requestTime().isValid()); // off the timeline
            continue;
        }
        const bool onBar = t >= localAt(2024, 6, 14, 6) && t < localAt(2024, 6, 14, 12);
        if (!onBar) {
            // Away from the bar's ends, where a pixel of rounding could go either way.
            if (qAbs(t.secsTo(localAt(2024, 6, 14, 6))) > 300 && qAbs(t.secsTo(localAt(2024, 6, 14, 12))) > 300) {
                EXPECT_FALSE(thumb->requestTime().isValid()) << t.toString().toStdString();
            }
            continue;
        }
        if (qAbs(t.secsTo(localAt(2024, 6, 14, 6))) <= 300 || qAbs(t.secsTo(localAt(2024, 6, 14, 12))) <= 300)
            continue;
        ASSERT_TRUE(thumb->requestTime().isValid());
        // The tolerance of 120 seconds leaves room for rounding between pixels and times.
        EXPECT_LE(qAbs(thumb->requestTime().secsTo(t)), 120); // the time under the label's own centre
        EXPECT_EQ(thumb->siteId(), 4);
        EXPECT_EQ(thumb->channel(), 2);
        asked.append(thumb);
    }
    // The loop skips many labels, so without this check it could pass without having compared a
    // single one.
    ASSERT_FALSE(asked.isEmpty());
    int requested = 0;
    for (UCThumbWidget* thumb : widget->mThumbList)
        if (thumb->requestTime().isValid()) {
            EXPECT_TRUE(times.contains(thumb->requestTime()));
            ++requested;
        }
    // Together with the contains check this rules out extra entries: the returned list holds as
    // many times as there are labels waiting for an answer.
    EXPECT_EQ(requested, times.size());

    // Only the label of that site, channel and time gets the picture.
    UCThumbWidget* target = asked.front();
    char junk[8] = {};
    // The first two calls each differ from the request in one value, the channel and then the
    // site, so a match on the other values is not enough.
    widget->putImage(4, 3, junk, sizeof junk, target->requestTime(), target->requestTime());
    widget->putImage(5, 2, junk, sizeof junk, target->requestTime(), target->requestTime());
    widget->putImage(-1, -1, junk, sizeof junk, QDateTime(), QDateTime()); // never-asked labels match nothing
    for (UCThumbWidget* thumb : widget->mThumbList)
        EXPECT_FALSE(thumb->hasImage());
    // The bytes do not decode, but a label that accepts them still sets its image flag, which
    // serves as the mark here.
    widget->putImage(4, 2, junk, sizeof junk, target->requestTime(), target->requestTime());
    for (UCThumbWidget* thumb : widget->mThumbList)
        EXPECT_EQ(thumb->hasImage(), thumb == target);

    QSignalSpy moved(widget.get(), &UCTimeTableWidget::signalIndicatorMoved);
    // The click works only after the answer above, since a label without one ignores clicks. The
    // seek then goes to the asked time.
    clickOn(*target);
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.at(0).at(0).toInt(), 0);
    EXPECT_EQ(moved.at(0).at(1).toDateTime(), target->requestTime());
    EXPECT_EQ(widget->mSkipCount, 2);
}

TEST_F(TimeTableWidgetTest, SnapshotModeSwapsTheButtonForTheRow)
{
    makeWidget(1010);
    widget->createThumb();
    showDay();
    // The spy must exist before the mode is switched on, because the request is sent during that
    // switch.
    QSignalSpy requests(widget.get(), &UCTimeTableWidget::signalRequestThumb);

    widget->setSnapShotShowHide(true);
    EXPECT_TRUE(widget->mThumbMode);
    // isVisible is true only if the parents are shown too, so the positive checks in this test
    // also depend on the widget being on screen.
    EXPECT_FALSE(widget->mShowHideButton->isVisible());
    ASSERT_EQ(widget->mThumbList.size(), 15); // rebuilt by the end of the resize
    for (UCThumbWidget* thumb : widget->mThumbList)
        EXPECT_TRUE(thumb->isVisible());
    // A lower bound, since showing and resizing may lead to more than one request.
    EXPECT_GE(requests.count(), 1);

    widget->setSnapShotShowHide(false);
    EXPECT_FALSE(widget->mThumbMode);
    EXPECT_TRUE(widget->mShowHideButton->isVisible());
    for (UCThumbWidget* thumb : widget->mThumbList)
        EXPECT_FALSE(thumb->isVisible());
}

TEST(ProgressIndicatorTest, CapsuleSizes)
{
    struct Case
    {
        int side, outer, inner, height, width, radius;
    };
    // In each row the outer radius is (side - 1) / 2 rounded down, the height is outer minus
    // inner, and the corner radius is half the width rounded down. For side 100 that is 49, 49 -
    // 18 = 31 and 7 / 2 = 3. Sides 32 and 33 share the height 10 but differ in width, 3 against 2,
    // because small indicators get relatively thicker bars.
    for (const Case c : {Case{100, 49, 18, 31, 7, 3}, Case{30, 14, 5, 9, 3, 1}, Case{33, 16, 6, 10, 2, 1},
                         Case{32, 15, 5, 10, 3, 1}, Case{1, 0, 0, 0, 0, 0}}) {
        const auto k = UCProgressIndicator::capsuleFor(c.side);
        EXPECT_EQ(k.outer, c.outer) << c.side;
        EXPECT_EQ(k.inner, c.inner) << c.side;
        EXPECT_EQ(k.height, c.height) << c.side;
        EXPECT_EQ(k.width, c.width) << c.side;
        EXPECT_EQ(k.radius, c.radius) << c.side;
    }
}

TEST(ProgressIndicatorTest, StartStopDelayAndTurning)
{
    UCProgressIndicator busy;
    EXPECT_EQ(busy.sizeHint(), QSize(100, 100));
    EXPECT_EQ(busy.heightForWidth(37), 37);
    EXPECT_EQ(busy.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(busy.focusPolicy(), Qt::NoFocus);
    // Read by name through the property system, so this also covers the names under which the
    // properties are declared.
    EXPECT_EQ(busy.property("delay").toInt(), 50);
    EXPECT_EQ(busy.property("color").value<QColor>(), QColor(Qt::red));

    busy.setAnimationDelay(100); // stopped: only stored
    EXPECT_FALSE(busy.isAnimated());
    EXPECT_EQ(busy.animationDelay(), 100);

    for (int i = 0; i < 5; ++i)
        busy.setUpdate();
    // Each update turns by 30 degrees, so five give 150. Starting then sets the angle back to 0.
    EXPECT_EQ(busy.angle(), 150);
    busy.startAnimation();
    EXPECT_EQ(busy.angle(), 0);
    ASSERT_TRUE(busy.isAnimated());
    const int first = busy.timerId();
    busy.startAnimation(); // a second start keeps the running timer
    EXPECT_EQ(busy.timerId(), first);

    // The timer id is not compared with the old one, because Qt may hand out a freed id again.
    busy.setAnimationDelay(20); // running: a new timer
    EXPECT_TRUE(busy.isAnimated());
    EXPECT_EQ(busy.animationDelay(), 20);

    // Twelve steps of 30 degrees make 360, which must wrap to 0. No event loop runs here, so the
    // timer adds no steps of its own.
    for (int i = 0; i < 12; ++i)
        busy.setUpdate();
    EXPECT_EQ(busy.angle(), 0); // a whole turn

    busy.stopAnimation();
    EXPECT_FALSE(busy.isAnimated());
    EXPECT_EQ(busy.timerId(), -1);
    // A second stop must leave the id at -1 and not try to end a timer that is gone.
    busy.stopAnimation();
    EXPECT_EQ(busy.timerId(), -1);
}

TEST(ProgressIndicatorTest, PaintsOnlyWhenRunningOrAskedTo)
{
    UCProgressIndicator busy;
    busy.resize(100, 100);
    busy.setColor(QColor(0, 0, 255));
    // Works because paintOf leaves out the window background: any pixel with alpha belongs to a
    // bar.
    auto anyPainted = [&busy]() {
        const QImage img = paintOf(busy);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qAlpha(img.pixel(x, y)) > 0)
                    return true;
        return false;
    };
    EXPECT_FALSE(anyPainted());
    busy.setDisplayedWhenStopped(true);
    EXPECT_TRUE(anyPainted());
    // The opaque bar points up at angle 0: straight above the centre.
    const QImage img = paintOf(busy);
    // At side 100 the upper bar reaches from radius 18 to 49 around the centre, about rows 1 to
    // 32, and is 7 pixels wide. The point (50, 10) is well inside it.
    EXPECT_EQ(qAlpha(img.pixel(50, 10)), 255);
    EXPECT_EQ(qBlue(img.pixel(50, 10)), 255);
    busy.setDisplayedWhenStopped(false);
    busy.startAnimation();
    EXPECT_TRUE(anyPainted());
    busy.stopAnimation();
    EXPECT_FALSE(anyPainted());
}

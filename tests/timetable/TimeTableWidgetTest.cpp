/*
 * Drives the time-table widget with hand-made mouse and wheel events and checks where its overlays
 * end up and which signals it raises. The fixture lays out a widget of 1010 by 175 pixels with a
 * 1000 pixel view; tests then show a day, set a play time, and compare rectangles with the
 * positions the view itself reports for a time. Site id, drag state and the ticks to skip are
 * shared between calls, so the order of events matters: press, moves, release, then play-time
 * ticks. Pending events are processed, and timer slots called by hand, so no test waits for a
 * timer.
 */
#include "TimeTableWidgetFixture.h"

#include <QLayout>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWheelEvent>

#include <functional>

namespace {

// geometry() is relative to the parent, so the rectangles of the widget's children can be compared
// with one another.
QRect rectOf(QWidget* w)
{
    return w->geometry();
}

} // namespace

TEST_F(TimeTableWidgetTest, EndOfAResizeLaysTheOverlaysOut)
{
    makeWidget(1010);
    // The top margin of 50 is the strip above the view where the time label and the fold button
    // have their place.
    EXPECT_EQ(widget->layout()->contentsMargins(), QMargins(5, 50, 5, 0));
    EXPECT_EQ(rectOf(view), QRect(5, 50, 1000, 125));
    EXPECT_EQ(rectOf(widget->mBackground), QRect(0, 72, 1010, 175));

    // Starts 4 pixels before the widget's right edge and reaches beyond it, so only a sliver
    // shows.
    EXPECT_EQ(rectOf(widget->mLiveIndicator), QRect(1006, 50, 27, 85));
    EXPECT_TRUE(widget->mLiveIndicator->isHidden());
    EXPECT_EQ(widget->indicatorHeight(), 80);

    // The rest position is the right limit of the play indicator.
    EXPECT_EQ(rectOf(widget->mPlayIndicator), QRect(1002, 50, 8, 80));
    // The limit follows from the width: 1010 less the 8 pixels of the indicator. Later tests rely
    // on 1002 as the rightmost place.
    EXPECT_EQ(widget->mIndicatorLimit, QPoint(1002, 50));
    EXPECT_EQ(widget->mLiveRect, QRect(1006, 50, 27, 85));
    EXPECT_TRUE(widget->mPlayIndicator->isVisible());
    // Its bottom touches the view at 50, and its right edge is the widget's: 1010 - 80 = 930.
    EXPECT_EQ(rectOf(widget->mPlayTimeLabel), QRect(930, 18, 80, 32));
    EXPECT_TRUE(widget->mPlayTimeLabel->isVisible());

    // Right edge at half the view's width, directly above the view.
    EXPECT_EQ(rectOf(widget->mShowHideButton), QRect(447, 37, 53, 13));
    EXPECT_TRUE(widget->mShowHideButton->isVisible());

    EXPECT_TRUE(widget->mStartIndicator->isHidden());
    EXPECT_TRUE(widget->mEndIndicator->isHidden());
    EXPECT_TRUE(widget->mBackupRange->isHidden());

    // A later resize waits a second after the last change, then lays out for the new width.
    widget->resize(810, 175);
    QApplication::processEvents();
    EXPECT_TRUE(widget->mResizeTimer.isActive());
    EXPECT_EQ(widget->mResizeTimer.interval(), 1000);
    // The background follows at once; the overlays wait for the end of the resize.
    EXPECT_EQ(rectOf(widget->mBackground), QRect(0, 72, 810, 175));
    // Calling the slot stands for the second running out, and it must stop the timer as well.
    widget->slotResizeEndTimer();
    EXPECT_FALSE(widget->mResizeTimer.isActive());
    EXPECT_EQ(rectOf(widget->mPlayIndicator), QRect(802, 50, 8, 80));
    EXPECT_EQ(rectOf(widget->mLiveIndicator), QRect(806, 50, 27, 85));
}

TEST_F(TimeTableWidgetTest, ChildrenAndTimersAsBuilt)
{
    makeWidget();
    EXPECT_EQ(widget->mBackground->objectName(), QStringLiteral("TimeTableWidgetBK"));
    EXPECT_TRUE(widget->mPlayIndicator->hasScaledContents());
    EXPECT_TRUE(widget->mStartIndicator->hasScaledContents());
    EXPECT_TRUE(widget->mLiveIndicator->hasScaledContents());
    EXPECT_EQ(widget->mPlayTimeLabel->font().family(), QStringLiteral("Tahoma"));
    EXPECT_TRUE(widget->mPlayTimeLabel->text().isEmpty());
    EXPECT_EQ(widget->mShowHideButton->styleSheet(), QStringLiteral("QPushButton{background:transparent;}"));
    // Maximum size and icon size are both the size of the image area, so the button can't grow
    // beyond its place in the strip.
    EXPECT_EQ(widget->mShowHideButton->maximumSize(), QSize(53, 13));
    EXPECT_EQ(widget->mShowHideButton->iconSize(), QSize(53, 13));
    EXPECT_TRUE(widget->mShowHideButton->isFlat());
    EXPECT_EQ(widget->mBackupRange->styleSheet(), QStringLiteral("background: rgba(255, 255, 0, 20%);"));
    EXPECT_TRUE(widget->mBackupRange->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_TRUE(widget->testAttribute(Qt::WA_MouseTracking));

    EXPECT_TRUE(widget->mOneSecTimer.isActive());
    EXPECT_EQ(widget->mOneSecTimer.interval(), 1000);
    EXPECT_TRUE(widget->mRecTimeTimer.isActive());
    // Two minutes between requests for the recorded span.
    EXPECT_EQ(widget->mRecTimeTimer.interval(), 120000);

    QSignalSpy request(widget.get(), &UCTimeTableWidget::signalRequestRecStartEndDateTime);
    // The slot only raises the request; whoever is connected has to answer it.
    widget->slotRetriveRecStartEndDateTime();
    EXPECT_EQ(request.count(), 1);

    // The site database of the (temporary) home folder is opened and prepared.
    ASSERT_TRUE(QDir().mkpath(QDir::homePath() + "/" + appName));
    {
        WidgetProbe w;
    }
    // The second widget is built after the folder exists, since a database file can't be created
    // in a missing folder.
    EXPECT_TRUE(QFile::exists(CDBManager::getDBPath(QDir::homePath())));
}

TEST_F(TimeTableWidgetTest, ImagesFollowBrandingThenSkin)
{
    // The cases overwrite global settings that other tests read as well.
    WidgetSettingsGuard guard;
    const SettingsGuard inEffect(configuration.skinInEffect);
    // Branding is looked at first: 840 takes its own folder although skin 1 is set. Branding 200
    // has none, so the skin decides, and an unknown skin such as 3 falls back to the base folder.
    const struct {
        int oem;
        int skin;
        const char* folder;
        // At -1 the stored skin counts. Any other value overrides it: stored skin 2 with 0 in
        // effect still shows the base images.
        int skinInEffect = -1; // a stored skin waits for the next start
    } cases[] = {
        {840, 1, "solvane/"}, // branding before skin
        {210, 2, "lumis/"},
        {200, 1, "light/"},   // vorn without lumis
        {0, 2, "gray/"},
        {0, 0, ""},
        {200, 3, ""},
        {0, 2, "", 0},
        {0, 0, "light/", 1},
    };
    for (const auto& c : cases) {
        configuration.oemCode = c.oem;
        configuration.SKIN = c.skin;
        configuration.skinInEffect = c.skinInEffect;
        const QString base = QStringLiteral(":/OSTREL/images/") + c.folder;
        EXPECT_EQ(UCTimeTableWidget::skinImagePath("time_line.png"), base + "time_line.png") << c.oem << " " << c.skin;
        // A new widget for each case, because the images are chosen while it is built.
        WidgetProbe w;
        EXPECT_EQ(w.mPlayTimeLabel->styleSheet(),
                  QStringLiteral("background-image:url(%1time_line_1.png);font-size:10px;color:white;"
                                 "qproperty-alignment: AlignCenter;")
                      .arg(base))
            << c.oem << " " << c.skin;
        // The look's own indicator is what the label shows.
        const QImage indicator(base + "time_line.png");
        // A missing resource loads as a null image, and two null images compare equal, so the next
        // check would prove nothing.
        ASSERT_FALSE(indicator.isNull()) << c.oem << " " << c.skin;
        // Images of different formats compare unequal even with the same pixels, hence the
        // conversion.
        EXPECT_EQ(w.mPlayIndicator->pixmap(Qt::ReturnByValue).toImage().convertToFormat(indicator.format()), indicator)
            << c.oem << " " << c.skin;
    }
}

TEST_F(TimeTableWidgetTest, PlayTimeTextByDateFormatAndLanguage)
{
    WidgetSettingsGuard guard;
    const QDateTime t = localAt(2024, 3, 7, 9, 5, 3);
    // Format 0 ignores the language. Format 1 writes the month as a number for language 1 and by
    // name for language 0. Other formats give an empty text. Day and month have no leading zero,
    // the time has.
    const struct {
        int format;
        int language;
        QDateTime time;
        const char* text;
    } cases[] = {
        {0, 0, t, "2024/3/7\r\n09:05:03"},
        {0, 1, t, "2024/3/7\r\n09:05:03"},
        {1, 1, t, "3/7/2024\r\n09:05:03"},
        {1, 0, t, "Mar 7, 2024\r\n09:05:03"},
        {1, 0, localAt(2024, 12, 25, 23, 59, 59), "Dec 25, 2024\r\n23:59:59"},
        {2, 0, t, ""},
        {-1, 1, t, ""},
    };
    for (const auto& c : cases) {
        configuration.DATE_FORMAT = c.format;
        configuration.LANGUAGE = c.language;
        EXPECT_EQ(UCTimeTableWidget::playTimeText(c.time), QString::fromLatin1(c.text)) << c.format << " " << c.language;
    }
}

TEST_F(TimeTableWidgetTest, PlayTimePlacesIndicatorAndLabel)
{
    WidgetSettingsGuard guard;
    configuration.DATE_FORMAT = 0;
    makeWidget(1010);
    showDay();
    // Points across the timeline (its first hour, before the first marker, has no position).
    for (int x : {60, 500, 995}) {
        // The time is taken from the view and then set, so the indicator must come back to the
        // pixel it started from.
        const QDateTime t = timeUnder(QPoint(x, 80));
        widget->setPlayTime(t);
        const QRect ind = rectOf(widget->mPlayIndicator);
        // The indicator's middle stands on the time as the view draws it.
        EXPECT_EQ(ind, QRect(xOf(t) - 4, 50, 8, 80)) << x;
        // Times are whole seconds, so the way from pixel to time and back may lose a pixel.
        EXPECT_LE(std::abs(ind.x() + 4 - x), 1) << x;
        // The label starts 40 pixels left of the indicator and stops at the right edge: at x = 995
        // the indicator is near 991, which would put the label at 951, so it is held at 930.
        EXPECT_EQ(rectOf(widget->mPlayTimeLabel), QRect(std::min(ind.x() - 40, 930), 18, 80, 32)) << x;
        EXPECT_EQ(widget->mPlayTimeLabel->text(), UCTimeTableWidget::playTimeText(t));
        EXPECT_EQ(widget->mLastPlayTime, t);
    }

    // Outside the markers: after the last at the rest position, before the first at -4.
    QDateTime first, last;
    ASSERT_TRUE(view->getStartEndMarkerTime(first, last));
    // One second past the last marker is enough: the view has no position for it, and the
    // indicator goes to its limit.
    widget->setPlayTime(last.addSecs(1));
    EXPECT_EQ(rectOf(widget->mPlayIndicator), QRect(1002, 50, 8, 80));
    EXPECT_EQ(rectOf(widget->mPlayTimeLabel).x(), 930);
    // At -4 the middle of the 8 pixel indicator stands on the widget's left edge. The label can't
    // follow below 0.
    widget->setPlayTime(first.addSecs(-1));
    EXPECT_EQ(rectOf(widget->mPlayIndicator), QRect(-4, 50, 8, 80));
    EXPECT_EQ(rectOf(widget->mPlayTimeLabel).x(), 0);

    // Without a time the last one is shown again, as after a wheel zoom of the view.
    const QDateTime noon = localAt(2024, 6, 14, 12);
    widget->setPlayTime(noon);
    // Moves the indicator away by hand, so the check shows that the signal really put it back.
    widget->mPlayIndicator->move(100, 50);
    emit widget->signalSetPlayTime();
    EXPECT_EQ(widget->mPlayIndicator->x(), xOf(noon) - 4);

    // A view without markers: rest position.
    view->destroy();
    // With its markers gone the view can't place noon, though the same time was placed above.
    widget->setPlayTime(noon);
    EXPECT_EQ(rectOf(widget->mPlayIndicator), QRect(1002, 50, 8, 80));
}

TEST_F(TimeTableWidgetTest, PlayTimeLabelStaysInsideTheStrip)
{
    makeWidget(1010);
    showDay();
    widget->setPlayTime(localAt(2024, 6, 14, 12));
    // The press has to land on the indicator itself; elsewhere the moves would drag the timeline.
    press(QPoint(widget->mPlayIndicator->x() + 4, 90), widget->mPlayIndicator);
    // The indicator is 4 pixels left of the mouse and the label 40 left of the indicator, held
    // between 0 and 930. Mouse 45 gives 41 and 1, mouse 44 gives 40 and 0. Mouse 3 would give -1,
    // and a negative place becomes -4.
    const struct {
        int mouseX;
        int indicatorX;
        int labelX;
    } cases[] = {
        {44, 40, 0}, {45, 41, 1}, {20, 16, 0}, {4, 0, 0}, {3, -4, 0}, {-30, -4, 0}, // clamped at -4 on the left
        {500, 496, 456}, {974, 970, 930}, {975, 971, 930}, {1100, 1002, 930},
    };
    for (const auto& c : cases) {
        move(QPoint(c.mouseX, 90), widget->mPlayIndicator);
        EXPECT_EQ(rectOf(widget->mPlayIndicator), QRect(c.indicatorX, 50, 8, 80)) << c.mouseX;
        EXPECT_EQ(rectOf(widget->mPlayTimeLabel), QRect(c.labelX, 18, 80, 32)) << c.mouseX;
    }
    // Ends the drag, so no held state is left when the fixture takes the view down.
    release(QPoint(500, 90), widget->mPlayIndicator);
}

// The play-time bubble and the button that folds the bottom bar share the strip above the view:
// wherever the play time stands, the button stays whole and clickable beside the bubble.
TEST_F(TimeTableWidgetTest, TheBottomBarButtonIsNeverUnderThePlayTimeBubble)
{
    makeWidget(1010);
    showDay();
    ASSERT_TRUE(widget->mShowHideButton->isVisible());
    // Where the end of a resize puts the button when nothing is in its way: x from 447 to 499.
    const QRect home(447, 37, 53, 13);
    // The bubble covers 80 pixels from 44 left of x. At 400 it ends at 435 and the button stays;
    // at 420 it reaches 455 and the button must give way; at 540 it starts at 496 and still
    // touches; at 560 it starts at 516 and the button is home again.
    const struct {
        int x;
        bool atHome;
    } cases[] = {{60, true}, {400, true}, {420, false}, {470, false}, {540, false}, {560, true}, {995, true}};
    for (const auto& c : cases) {
        widget->setPlayTime(timeUnder(QPoint(c.x, 80)));
        const QRect button = rectOf(widget->mShowHideButton);
        const QRect bubble = rectOf(widget->mPlayTimeLabel);
        EXPECT_FALSE(button.intersects(bubble)) << c.x << ": button " << button.x() << " bubble " << bubble.x();
        // Giving way means moving sideways only: size and height in the strip stay the same.
        EXPECT_EQ(button.size(), home.size()) << c.x;
        EXPECT_EQ(button.y(), home.y()) << c.x;
        EXPECT_TRUE(widget->rect().contains(button)) << c.x;
        // Checked both ways, so a button that moves without need fails too.
        EXPECT_EQ(button == home, c.atHome) << c.x;
        // A resize's end places it again, with the same rule.
        widget->slotResizeEndTimer();
        widget->setPlayTime(timeUnder(QPoint(c.x, 80)));
        EXPECT_FALSE(rectOf(widget->mShowHideButton).intersects(rectOf(widget->mPlayTimeLabel))) << c.x;
    }
}

TEST_F(TimeTableWidgetTest, NoPlayTimeYetShowsNothing)
{
    makeWidget();
    showDay();
    // Asks for the last play time before there is one. The widget must neither write a text nor
    // leave the rest position.
    emit widget->signalSetPlayTime();
    EXPECT_TRUE(widget->mPlayTimeLabel->text().isEmpty());
    EXPECT_EQ(rectOf(widget->mPlayIndicator), QRect(1002, 50, 8, 80));
}

TEST_F(TimeTableWidgetTest, ClickSeeksAndHoldsTheIndicatorForTwoTicks)
{
    makeWidget();
    showDay();
    const QDateTime before = localAt(2024, 6, 14, 3);
    // A known time before the click, which the late ticks below repeat.
    widget->setPlayTime(before);
    const QString oldText = widget->mPlayTimeLabel->text();
    QSignalSpy moved(widget.get(), &UCTimeTableWidget::signalIndicatorMoved);

    const QPoint p(500, 80);
    press(p);
    release(p);
    ASSERT_EQ(moved.count(), 1);
    // The first argument tells which indicator moved: 0 is the play indicator, 1 the start mark
    // and 2 the end mark.
    EXPECT_EQ(moved.at(0).at(0).toInt(), 0);
    const QDateTime sought = moved.at(0).at(1).toDateTime();
    EXPECT_EQ(sought, timeUnder(p));
    // The indicator jumps to the click at once, 500 - 4 = 496, without waiting for the player to
    // report the new time.
    EXPECT_EQ(rectOf(widget->mPlayIndicator), QRect(496, 50, 8, 80));
    EXPECT_EQ(rectOf(widget->mPlayTimeLabel), QRect(456, 18, 80, 32));

    // The two ticks that follow still carry the time before the seek.
    widget->setPlayTime(before);
    // Without the skip, each of these old times would pull the indicator back to 03:00 before the
    // seek took effect.
    widget->setPlayTime(before);
    EXPECT_EQ(widget->mPlayIndicator->x(), 496);
    // A skipped tick leaves the text alone too, so the label has moved but still shows the earlier
    // time.
    EXPECT_EQ(widget->mPlayTimeLabel->text(), oldText);
    // The third tick counts again and puts the indicator on the time it carries.
    widget->setPlayTime(sought);
    EXPECT_EQ(widget->mPlayIndicator->x(), xOf(sought) - 4);
    EXPECT_LE(std::abs(widget->mPlayIndicator->x() - 496), 1);

    // While held, a time past the markers still goes to the limit.
    QDateTime first, last;
    ASSERT_TRUE(view->getStartEndMarkerTime(first, last));
    // A second click starts a new hold, which the next tick falls into.
    press(p);
    release(p);
    widget->setPlayTime(last.addSecs(60));
    EXPECT_EQ(widget->mPlayIndicator->x(), 1002);
    // Going to the limit still used up one of the two ticks.
    EXPECT_EQ(widget->mSkipCount, 1);
}

TEST_F(TimeTableWidgetTest, DragOfTheTimelineIsToldFromAClickByItsSteps)
{
    makeWidget();
    showDay();
    // What counts is the distance between one event and the next, not the whole way: 16 pixels in
    // steps of 4 is still a click, while a single step of 6 makes a drag. Once a step was too
    // long, small ones after it don't turn the drag back into a click.
    const struct {
        std::vector<int> xs; // press, moves, release
        bool seeks;
    } cases[] = {
        {{500, 500}, true},
        {{500, 504, 508, 512, 516}, true},   // every step 4 pixels or less
        {{500, 506, 506}, false},            // one step of 6
        {{500, 502, 510, 512}, false},       // a step of 8 among small ones
        {{500, 497, 500}, true},             // back and forth within the slack
    };
    for (const auto& c : cases) {
        // A new spy for each case, so its count starts at zero.
        QSignalSpy moved(widget.get(), &UCTimeTableWidget::signalIndicatorMoved);
        press(QPoint(c.xs.front(), 80));
        // Only the points between the first and the last are moves; with two points there are none
        // and the release follows the press.
        for (size_t i = 1; i + 1 < c.xs.size(); ++i)
            move(QPoint(c.xs[i], 80));
        const QPoint end(c.xs.back(), 80);
        release(end);
        ASSERT_EQ(moved.count(), c.seeks ? 1 : 0) << c.xs.size();
        if (c.seeks) {
            // The seek goes to where the button was released, which can be off the press point.
            EXPECT_EQ(moved.at(0).at(1).toDateTime(), timeUnder(end));
        }
    }
}

TEST_F(TimeTableWidgetTest, NothingShownIgnoresTheMouse)
{
    makeWidget();
    showDay();
    view->clear(); // as the main window does; the widget forgets what it showed
    // Clearing the view resets the site id through its signal, and the mouse handling below
    // depends on that id.
    ASSERT_EQ(widget->mSiteId, -1);
    const QRect rest = rectOf(widget->mPlayIndicator);
    QSignalSpy moved(widget.get(), &UCTimeTableWidget::signalIndicatorMoved);
    // Two pixels would be an ordinary click and seek if something were shown. The second round
    // tries the same with a grab of the play indicator.
    press(QPoint(500, 80));
    move(QPoint(502, 80));
    release(QPoint(502, 80));
    press(QPoint(rest.x() + 4, 90), widget->mPlayIndicator);
    move(QPoint(300, 90), widget->mPlayIndicator);
    release(QPoint(300, 90), widget->mPlayIndicator);
    EXPECT_EQ(moved.count(), 0);
    EXPECT_EQ(rectOf(widget->mPlayIndicator), rest);
}

TEST_F(TimeTableWidgetTest, PlayIndicatorFollowsADragAndSeeksOnRelease)
{
    WidgetSettingsGuard guard;
    configuration.DATE_FORMAT = 0;
    makeWidget();
    showDay();
    widget->setPlayTime(localAt(2024, 6, 14, 12));
    // The press point is derived from where the indicator stands, so it hits its middle.
    const int x0 = widget->mPlayIndicator->x();
    QSignalSpy moved(widget.get(), &UCTimeTableWidget::signalIndicatorMoved);

    press(QPoint(x0 + 4, 90), widget->mPlayIndicator);
    // Set by the press alone, before any move.
    ASSERT_TRUE(widget->mDragPlay);
    move(QPoint(300, 90), widget->mPlayIndicator);
    // The middle follows the mouse: 300 - 4 = 296.
    EXPECT_EQ(rectOf(widget->mPlayIndicator), QRect(296, 50, 8, 80));
    EXPECT_EQ(widget->mPlayTimeLabel->x(), 256);

    // Play-time ticks leave a dragged indicator alone; the one-second tick labels it.
    widget->setPlayTime(localAt(2024, 6, 14, 18));
    // Were the tick obeyed, the indicator would jump out from under the mouse to 18:00.
    EXPECT_EQ(widget->mPlayIndicator->x(), 296);
    widget->slotOneSecTimer();
    // The text comes from the time under the indicator's middle, at x = 300, and not from the
    // 18:00 tick. The y only has to lie within the view.
    EXPECT_EQ(widget->mPlayTimeLabel->text(), UCTimeTableWidget::playTimeText(timeUnder(QPoint(300, 92))));

    // Dragged past the right end it stops at the limit.
    move(QPoint(1040, 90), widget->mPlayIndicator);
    EXPECT_EQ(widget->mPlayIndicator->x(), 1002);
    // Back inside the timeline before the release, so the point has a time to seek to.
    move(QPoint(300, 90), widget->mPlayIndicator);
    release(QPoint(300, 90), widget->mPlayIndicator);
    ASSERT_EQ(moved.count(), 1);
    // The moves raised nothing; the one signal belongs to the release and carries the time there.
    EXPECT_EQ(moved.at(0).at(1).toDateTime(), timeUnder(QPoint(300, 90)));
    EXPECT_FALSE(widget->mDragPlay);
}

TEST_F(TimeTableWidgetTest, DragStateIsDroppedWhenTheRecordingWentAwayMeanwhile)
{
    makeWidget();
    showDay();
    widget->setPlayTime(localAt(2024, 6, 14, 12));
    press(QPoint(widget->mPlayIndicator->x() + 4, 90), widget->mPlayIndicator);
    ASSERT_TRUE(widget->mDragPlay);
    // With the recording gone the release has nothing to seek to, yet it must still end the drag.
    // A drag flag left set would make every later play-time tick skip the indicator.
    view->clearRecordDataList(false); // the shown folder is dropped during the press
    release(QPoint(300, 90), widget->mPlayIndicator);
    EXPECT_FALSE(widget->mDragPlay);

    // The next recording's play time moves the indicator again.
    showDay();
    const QDateTime t = localAt(2024, 6, 14, 6);
    widget->setPlayTime(t);
    // Shows that no drag is left over: the tick moves the indicator again.
    EXPECT_EQ(widget->mPlayIndicator->x(), xOf(t) - 4);
}

TEST_F(TimeTableWidgetTest, ReleaseOverTheShownLiveIndicatorConvertsToLive)
{
    makeWidget();
    showDay();
    QSignalSpy live(widget.get(), &UCTimeTableWidget::signalConvertLive);
    QSignalSpy moved(widget.get(), &UCTimeTableWidget::signalIndicatorMoved);
    // x = 1008 lies inside the live indicator's rectangle, which begins at 1006, so only its
    // visibility decides between the two outcomes.
    press(QPoint(1008, 90), widget.get());
    release(QPoint(1008, 90), widget.get());
    EXPECT_EQ(live.count(), 0); // hidden: an ordinary click
    EXPECT_EQ(moved.count(), 1);
    moved.clear();

    widget->showLiveIndicator(true);
    EXPECT_TRUE(widget->mLiveIndicator->isVisible());
    EXPECT_EQ(rectOf(widget->mLiveIndicator), QRect(1006, 50, 27, 85));
    press(QPoint(1008, 90), widget->mLiveIndicator);
    release(QPoint(1008, 90), widget->mLiveIndicator);
    EXPECT_EQ(live.count(), 1);
    // Switching to live replaces the seek; both at once would ask the player for two things.
    EXPECT_EQ(moved.count(), 0);
    widget->showLiveIndicator(false);
    EXPECT_TRUE(widget->mLiveIndicator->isHidden());
}

TEST_F(TimeTableWidgetTest, DoubleClickZoomsTenfoldAtThePoint)
{
    makeWidget();
    showDay();
    const QPoint p(300, 80);
    // Read before the zoom, to be compared with the time at the same pixel afterwards.
    const QDateTime t = timeUnder(p);
    mouseAt(view->viewport(), QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton);
    // Ten times the 1000 pixels that fill the view. A day then takes about 8.6 seconds a pixel, so
    // the 30 seconds allowed below are some three pixels.
    EXPECT_EQ(view->sceneRect().width(), 10000);
    // The clicked point keeps its time, to the precision of the zoomed scale.
    EXPECT_LE(std::abs(timeUnder(p).secsTo(t)), 30);
}

TEST_F(TimeTableWidgetTest, IndicatorFollowsTheTimeWhenTheViewZoomsOrScrolls)
{
    const QDateTime t = playingOnTheDayAt15();
    const int before = widget->mPlayIndicator->x();

    // A wheel step zooms the view, which asks the widget to show the play time again.
    const QPoint at(300, 40);
    // An angle delta of 120 is one notch of the wheel, and one notch doubles the width.
    QWheelEvent wheel(QPointF(at), QPointF(view->viewport()->mapToGlobal(at)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &wheel);
    ASSERT_EQ(view->sceneRect().width(), 2000);
    const int zoomed = widget->mPlayIndicator->x();
    // The zoom holds the time at x = 300, so 15:00, which lies elsewhere, must move on the screen.
    EXPECT_NE(zoomed, before);
    EXPECT_EQ(zoomed, xOf(t) - 4);

    // Dragging the timeline scrolls it under the indicator; the drag seeks nothing.
    QSignalSpy moved(widget.get(), &UCTimeTableWidget::signalIndicatorMoved);
    // Moves of 10 pixels are longer than a click allows, so they scroll the view. From 500 to 400
    // the content goes 100 pixels left, and the indicator with it, give or take one for rounding.
    press(QPoint(500, 80));
    for (int x = 490; x >= 400; x -= 10)
        move(QPoint(x, 80));
    release(QPoint(400, 80));
    EXPECT_EQ(moved.count(), 0);
    EXPECT_EQ(widget->mPlayIndicator->x(), xOf(t) - 4);
    EXPECT_LE(std::abs(widget->mPlayIndicator->x() - (zoomed - 100)), 1);
}

TEST_F(TimeTableWidgetTest, AZoomedTimelineFollowsThePlayTimeWhileItWasInSight)
{
    makeWidget();
    showDay();
    const QDateTime start = localAt(2024, 6, 14, 12);
    widget->setPlayTime(start);
    // Tenfold at the indicator: some 2.4 hours in sight.
    mouseAt(view->viewport(), QEvent::MouseButtonDblClick, QPoint(xOf(start), 80), Qt::LeftButton, Qt::LeftButton);
    ASSERT_EQ(view->sceneRect().width(), 10000);
    widget->setPlayTime(start);
    // The scroll bar's value shows whether the view was moved, apart from where the indicator is.
    QScrollBar* bar = view->horizontalScrollBar();
    const int right = widget->mIndicatorLimit.x();

    // Playback runs on for six hours: the indicator stands on its time, never pinned to an edge.
    int scrolls = 0;
    // Six hours in steps of five minutes, much shorter than the 2.4 hours in sight, so the
    // indicator can't jump over a page unseen.
    for (int m = 5; m <= 360; m += 5) {
        const int value = bar->value();
        const QDateTime t = start.addSecs(m * 60);
        widget->setPlayTime(t);
        // Adds one for each tick that moved the scroll bar.
        scrolls += bar->value() != value;
        const int x = widget->mPlayIndicator->x();
        ASSERT_GT(x, -4) << m;
        ASSERT_LT(x, right) << m;
        // Staying between the edges isn't enough: after a scroll the indicator has to be placed
        // with the new scroll position.
        ASSERT_EQ(x, xOf(t) - 4) << m;
    }
    // A page at a time, not a scroll on every tick.
    EXPECT_GE(scrolls, 2);
    EXPECT_LE(scrolls, 4);

    // A jump back out of the view is followed too.
    const QDateTime early = localAt(2024, 6, 14, 2);
    // Ten hours back and far left of the page in sight, while the time before was in sight; that
    // is what allows the view to follow.
    widget->setPlayTime(early);
    EXPECT_EQ(widget->mPlayIndicator->x(), xOf(early) - 4);

    // The user takes the view elsewhere: playback leaves it there for a while, the indicator at
    // the edge, then brings it back.
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    // triggerAction reports the move as an action of the scroll bar, as a user's click on it
    // would, which plain setValue does not.
    const int away = bar->value();
    widget->setPlayTime(early.addSecs(60));
    EXPECT_EQ(bar->value(), away);
    // The time lies left of the part in sight, so the indicator waits at its left limit.
    EXPECT_EQ(widget->mPlayIndicator->x(), -4);
    // Ends the waiting period without letting the time pass; the next tick may then scroll again.
    widget->mUserMovedTimeline.invalidate();
    widget->setPlayTime(early.addSecs(120));
    EXPECT_EQ(widget->mPlayIndicator->x(), xOf(early.addSecs(120)) - 4);

    // At the smallest width nothing scrolls.
    view->setTableZoomInOut(-1, QPoint(0, 0), true);
    // The scene is as wide as the view again, so there is nothing to follow.
    ASSERT_EQ(view->sceneRect().width(), 1000);
    const int base = bar->value();
    widget->setPlayTime(localAt(2024, 6, 14, 23));
    EXPECT_EQ(bar->value(), base);
}

TEST_F(TimeTableWidgetTest, TheWheelOverTheIndicatorsZoomsAtThePointer)
{
    // The view runs on the test's own clock here, which the loop moves by hand.
    const QDateTime t = playingOnTheDayAt15();
    // Over the play indicator and over its time bubble, as Qt hands the wheel to the label there.
    struct Case {
        QLabel* label;
        int y;
        double width;
    };
    // The widths build on each other: the first notch goes from 1000 to 2000 and the second from
    // there to 4000. The y values lie in the indicator, which starts at 50, and in the bubble
    // above it.
    for (const Case& c : {Case{widget->mPlayIndicator, 90, 2000}, Case{widget->mPlayTimeLabel, 30, 4000}}) {
        // Puts time between the two notches, so the second isn't judged by the moment of the
        // first.
        clockNow += 1000;
        const QPoint at(widget->mPlayIndicator->x() + 4, c.y);
        const QDateTime before = timeUnder(QPoint(at.x(), 80));
        // The event carries the label's own coordinates. The widget has to convert them; used as
        // they are, they would zoom near the left edge.
        const QPoint local = c.label->mapFrom(widget.get(), at);
        QWheelEvent wheel(QPointF(local), QPointF(widget->mapToGlobal(at)), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(c.label, &wheel);
        EXPECT_EQ(view->sceneRect().width(), c.width);
        // The time under the pointer stays there, and the indicator on the play time.
        EXPECT_LE(std::abs(timeUnder(QPoint(at.x(), 80)).secsTo(before)), 60);
        // The pointer is over the play time, so the zoom leaves the indicator about where it was,
        // and the next pass finds the labels there again.
        EXPECT_EQ(widget->mPlayIndicator->x(), xOf(t) - 4);
    }
}

TEST_F(TimeTableWidgetTest, SpanOperationsApplyToTheShownSiteOnly)
{
    makeWidget();
    showDay(QDate(2024, 6, 14));
    QSignalSpy thumbs(widget.get(), &UCTimeTableWidget::signalRequestThumb);

    // Site 5 isn't the one shown, so its span must not replace that of site 0.
    widget->setStartEndRecordTime(5, 0, localAt(2024, 1, 1), localAt(2024, 1, 2));
    QDateTime s, e;
    widget->getStartEndRecordTime(0, 0, s, e);
    EXPECT_EQ(s, localAt(2024, 6, 14));
    EXPECT_EQ(e, localAt(2024, 6, 14, 23, 59, 59));

    // Reset to whole days.
    widget->setStartEndRecordTime(0, 3, localAt(2024, 6, 10, 8), localAt(2024, 6, 11, 9));
    // Read with another channel than it was set with: the site id decides, not the channel.
    widget->getStartEndRecordTime(0, 0, s, e);
    EXPECT_EQ(s, localAt(2024, 6, 10));
    EXPECT_EQ(e, localAt(2024, 6, 11, 23, 59, 59));
    EXPECT_EQ(thumbs.count(), 0); // not in thumbnail mode

    // Filled with other dates first, so that a write by either getter for the wrong site would
    // show.
    QDateTime keepS = localAt(2000, 1, 1), keepE = localAt(2000, 1, 2);
    widget->getStartEndRecordTime(7, 0, keepS, keepE);
    widget->getStartEndRealTime(7, 0, keepS, keepE);
    EXPECT_EQ(keepS, localAt(2000, 1, 1));
    EXPECT_EQ(keepE, localAt(2000, 1, 2));

    view->appendRecordDataList(new RecordDataItem{1, localAt(2024, 6, 10, 9), localAt(2024, 6, 10, 9, 59, 59), {}});
    // The real span comes from the record bars, 09:00 to 09:59:59, and not from the whole days the
    // view covers.
    widget->getStartEndRealTime(0, 0, s, e);
    EXPECT_EQ(s, localAt(2024, 6, 10, 9));
    EXPECT_EQ(e, localAt(2024, 6, 10, 9, 59, 59));

    widget->changeStartEndRecordTime(0, 0, localAt(2024, 6, 9), localAt(2024, 6, 12));
    widget->getStartEndRecordTime(0, 0, s, e);
    EXPECT_EQ(s, localAt(2024, 6, 9));
    // A changed span is widened to whole days like one newly set.
    EXPECT_EQ(e, localAt(2024, 6, 12, 23, 59, 59));

    widget->reset(localAt(2024, 7, 1, 5), localAt(2024, 7, 1, 6));
    widget->getStartEndRecordTime(0, 0, s, e);
    EXPECT_EQ(s, localAt(2024, 7, 1));
}

TEST_F(TimeTableWidgetTest, ClearedViewMakesTheWidgetForgetAndANewViewTakesOver)
{
    makeWidget();
    // Three values that name what is shown; the clear must reset all of them.
    widget->mSiteId = 0;
    widget->mFolderPath = QStringLiteral("/somewhere");
    widget->mChannel = 2;
    view->clear();
    EXPECT_EQ(widget->mSiteId, -1);
    EXPECT_TRUE(widget->mFolderPath.isEmpty());
    EXPECT_EQ(widget->mChannel, -1);

    // Only the view handed over last is listened to.
    auto* other = new UCTimeTableGraphicsView(widget.get());
    widget->setTimeTableView(other);
    // Set again by hand, so that a signal of the old view, if still connected, would be seen to
    // reset it.
    widget->mSiteId = 0;
    view->clear();
    EXPECT_EQ(widget->mSiteId, 0);
    other->clear();
    EXPECT_EQ(widget->mSiteId, -1);
    // Handed back before the other view is deleted, because the fixture goes on with the first
    // one.
    widget->setTimeTableView(view);
    delete other;
}

TEST_F(TimeTableWidgetTest, WidgetRelaysTheSignalsOfTheViewHandedOverLast)
{
    makeWidget();
    using Signal = void (UCTimeTableGraphicsView::*)();
    using Relay = void (UCTimeTableWidget::*)();
    // Pairs of a view signal and the widget signal that passes it on, held as member pointers so
    // that one loop can raise and watch each.
    const struct {
        const char* name;
        Signal raised;
        Relay relayed;
    } cases[] = {
        {"thumb", &UCTimeTableGraphicsView::signalRequestThumb, &UCTimeTableWidget::signalRequestThumb},
        {"extension", &UCTimeTableGraphicsView::signalStartEndTimeExtension,
         &UCTimeTableWidget::signalStartEndTimeExtension},
        {"play time", &UCTimeTableGraphicsView::signalSetPlayTime, &UCTimeTableWidget::signalSetPlayTime},
        {"backup marks", &UCTimeTableGraphicsView::signalRequestBackupIndicatorMoved,
         &UCTimeTableWidget::signalRequestBackupIndicatorMoved},
    };
    auto* other = new UCTimeTableGraphicsView(widget.get());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QSignalSpy spy(widget.get(), c.relayed);
        // Calling a signal like a member function is what emit does.
        std::invoke(c.raised, view);
        EXPECT_EQ(spy.count(), 1);
        // A second child view that was never handed over raises nothing on the widget.
        std::invoke(c.raised, other);
        // Being a child of the widget isn't enough; a view must be handed over to be heard.
        EXPECT_EQ(spy.count(), 1);

        widget->setTimeTableView(other);
        std::invoke(c.raised, view);
        EXPECT_EQ(spy.count(), 1);
        std::invoke(c.raised, other);
        // Exactly one more. If handing a view over again added a second connection, the count
        // would go up by two.
        EXPECT_EQ(spy.count(), 2);
        widget->setTimeTableView(view);
        std::invoke(c.raised, view);
        EXPECT_EQ(spy.count(), 3);
    }
    delete other;
}

TEST_F(TimeTableWidgetTest, BackupMarksByTimeAndByPoint)
{
    makeWidget();
    showDay();
    const QDateTime noon = localAt(2024, 6, 14, 12);
    widget->setStartIndicator(true, noon);
    // A mark is 16 pixels wide, so its middle is on noon at 8 pixels from its left edge.
    EXPECT_EQ(rectOf(widget->mStartIndicator), QRect(xOf(noon) - 8, 50, 16, 80));
    EXPECT_TRUE(widget->isStartIndicator());
    QDateTime t;
    ASSERT_TRUE(widget->getStartIndicator(t));
    // The two marks are read at opposite corners: the start mark at its bottom right, the end
    // mark, further down, at its top left.
    EXPECT_EQ(t, timeUnder(widget->mStartIndicator->geometry().bottomRight()));

    QDateTime first, last;
    ASSERT_TRUE(view->getStartEndMarkerTime(first, last));
    widget->setEndIndicator(true, last.addSecs(1));
    // Outside the markers a mark takes the place and the width of the play indicator, 8 pixels and
    // not 16.
    EXPECT_EQ(rectOf(widget->mEndIndicator), QRect(1002, 50, 8, 80));
    widget->setEndIndicator(true, first.addSecs(-1));
    EXPECT_EQ(rectOf(widget->mEndIndicator), QRect(-4, 50, 8, 80));
    widget->setEndIndicator(true, QPoint(300, 7));
    // Only the x of the point is used: 300 - 8 = 292, while y stays at the top of the view
    // whatever is passed.
    EXPECT_EQ(rectOf(widget->mEndIndicator), QRect(292, 50, 16, 80));
    ASSERT_TRUE(widget->getEndIndicator(t));
    EXPECT_EQ(t, timeUnder(QPoint(292, 50)));

    widget->setStartIndicator(false, QDateTime());
    widget->setEndIndicator(false, QPoint());
    EXPECT_FALSE(widget->isStartIndicator());
    EXPECT_FALSE(widget->isEndIndicator());
    EXPECT_TRUE(widget->mBackupRange->isHidden());
}

TEST_F(TimeTableWidgetTest, BackupMarksAreDraggedAndDroppedOff)
{
    makeWidget();
    showDay();
    QSignalSpy moved(widget.get(), &UCTimeTableWidget::signalIndicatorMoved);

    // A hidden mark cannot be grabbed where it would lie.
    const QPoint hiddenAt = widget->mStartIndicator->geometry().center();
    // Makes sure the press can only meet the hidden mark; the play indicator at this point would
    // take the drag itself.
    ASSERT_FALSE(widget->mPlayIndicator->geometry().contains(hiddenAt));
    press(hiddenAt, widget.get());
    move(hiddenAt + QPoint(40, 0), widget.get());
    release(hiddenAt + QPoint(40, 0), widget.get());
    EXPECT_TRUE(widget->mStartIndicator->isHidden());

    widget->setStartIndicator(true, QPoint(300, 0));
    // Drops what was raised so far, so the count below belongs to this drag.
    moved.clear();
    press(QPoint(300, 90), widget->mStartIndicator);
    move(QPoint(400, 90), widget->mStartIndicator);
    EXPECT_EQ(rectOf(widget->mStartIndicator), QRect(392, 50, 16, 80));
    ASSERT_EQ(moved.count(), 1);
    // Unlike the play indicator, a mark reports each move and doesn't wait for the release.
    EXPECT_EQ(moved.at(0).at(0).toInt(), 1);
    EXPECT_EQ(moved.at(0).at(1).toDateTime(), timeUnder(QPoint(400, 90)));
    release(QPoint(400, 90), widget->mStartIndicator);
    EXPECT_TRUE(widget->isStartIndicator());

    // The start mark stops at a shown end mark; the end mark likewise.
    widget->setEndIndicator(true, QPoint(450, 0));
    press(QPoint(400, 90), widget->mStartIndicator);
    move(QPoint(600, 90), widget->mStartIndicator);
    // The end mark set at 450 has its left edge at 442, and the start mark stops with its own left
    // edge there, so the two can meet but not cross.
    EXPECT_EQ(widget->mStartIndicator->x(), 442);
    release(QPoint(600, 90), widget->mStartIndicator);
    widget->setStartIndicator(true, QPoint(200, 0));
    press(QPoint(450, 90), widget->mEndIndicator);
    move(QPoint(100, 90), widget->mEndIndicator);
    // The same rule the other way round: the start mark set at 200 has its left edge at 192.
    EXPECT_EQ(widget->mEndIndicator->x(), 192);
    EXPECT_EQ(moved.back().at(0).toInt(), 2);
    release(QPoint(100, 90), widget->mEndIndicator);

    // Dropped below the strip, the mark is taken away; no seek either way.
    widget->setEndIndicator(false, QPoint());
    press(QPoint(200, 90), widget->mStartIndicator);
    move(QPoint(350, 90), widget->mStartIndicator);
    // The widget is 175 pixels high, so y = 400 is well below it.
    release(QPoint(350, 400), widget->mStartIndicator);
    EXPECT_FALSE(widget->isStartIndicator());
    // Looks at all signals since the clear: 1 and 2 are moves of the marks, and a 0 would mean
    // that dragging a mark had also sought.
    for (const auto& args : moved)
        EXPECT_NE(args.at(0).toInt(), 0);
}

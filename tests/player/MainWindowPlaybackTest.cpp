// The main window's play controls and calendar glue against a recording playing in its first
// tab: the control refresh by the focused tab's state, the speed steps and the shuttle, pause,
// the play clock's labels, sound, jumps, seeks from the time table and the go-to panel.
#include "MainWindowFixture.h"
#include "PlayerRecording.h"

#include "CSSFFileSite.h"
#include "IDPWidget.h"
#include "ISite.h"
#include "NDWidget.h"
#include "UCDisplayFrame.h"
#include "UCTimeTableGraphicsView.h"
#include "UCTimeTableWidget.h"

#include <QAbstractButton>
#include <QAction>
#include <QCalendarWidget>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimeEdit>
#include <QWheelEvent>

using playertest::MainWindowTest;

namespace {

QDateTime local(int h, int m, int s)
{
    return QDateTime(playertest::kRecordingStart.date(), QTime(h, m, s), Qt::LocalTime);
}

QDateTime qtTime(const boost::posix_time::ptime& t)
{
    if (t.is_special())
        return QDateTime();
    const auto d = t.date();
    const auto c = t.time_of_day();
    return QDateTime(QDate(d.year(), d.month(), d.day()),
                     QTime(int(c.hours()), int(c.minutes()), int(c.seconds()), int(c.fractional_seconds() / 1000)),
                     Qt::LocalTime);
}

class PlaybackTest : public MainWindowTest
{
protected:
    UCDisplayFrame* tab() const { return window->currentDisplay(); }
    // Opens the recording and selects its first view.
    void play()
    {
        views = playertest::openRecording(tab());
        ASSERT_EQ(views.size(), 2);
        // The site answers its play time once its clock runs; speed changes need two answers
        // (the play clock asks every 0.9 s).
        ASSERT_TRUE(waitFor([&] { return playTime().isValid(); }));
        playTime();
        window->checkPBControlUI();
    }
    // The window shown with its bottom bar, the time table on the played recording's day.
    void showTimeTableOnTheDay()
    {
        window->slotAfterFocusChanged();
        window->slotRecStartEndDateTime();
        window->slotViewOneDay();
        window->resize(1300, 877);
        window->show();
        f->wgBottomBar->setGeometry(0, window->height() - f->wgBottomBar->height(), window->width(),
                                    f->wgBottomBar->height());
        ASSERT_TRUE(waitFor([&] { return f->wgTimeTable->width() > 200; }, 5000));
    }
    QDateTime playTime() const
    {
        QDateTime t;
        tab()->getFocusedPlayTime(t);
        return t;
    }
    // Waits until the focused view's play time lies within slack seconds of t.
    bool playsNear(const QDateTime& t, int slack = 3) const
    {
        return waitFor([&] {
            const QDateTime p = playTime();
            return p.isValid() && std::abs(p.secsTo(t)) <= slack;
        }, 20000);
    }
    int speed() const
    {
        int index = -1;
        tab()->getPlaySpeed(index);
        return index;
    }
    struct SeekRoad {
        const char* road;
        std::function<QDateTime()> seek; // seeks, and gives the target
    };
    // The roads a user seeks by, each giving the time it asked for.
    std::vector<SeekRoad> seekRoads()
    {
        return {
            {"time table", [&] {
                 window->slotIndicatorMoved(0, local(9, 30, 40));
                 return local(9, 30, 40);
             }},
            {"ten seconds back", [&] {
                 const QDateTime at = playTime();
                 window->slotPBBack10Sec();
                 return at.addSecs(-10);
             }},
            {"ten seconds on", [&] {
                 const QDateTime at = playTime();
                 window->slotPBFwd10Sec();
                 return at.addSecs(10);
             }},
            {"first", [&] {
                 f->tbPBFirst->click();
                 return local(9, 30, 0);
             }},
            {"last", [&] {
                 f->tbPBLast->click();
                 return local(9, 30, 59);
             }},
            {"calendar search", [&] {
                 const QSignalBlocker quiet(f->cwCalendar);
                 f->cwCalendar->setSelectedDate(playertest::kRecordingStart.date());
                 f->gotoTime->setTime(QTime(9, 30, 20));
                 f->pbGotoSearch->click();
                 return local(9, 30, 20);
             }},
        };
    }
    QList<IDPWidget*> views;
};


} // namespace

TEST_F(PlaybackTest, TheControlsFollowTheFocusedTab)
{
    // A tab without a playing view: navigation off, the shuttle at pause, "x0" greyed.
    window->checkPBControlUI();
    EXPECT_EQ(window->lastControlMode(), 0);
    for (QPushButton* b : {f->tbPBFirst, f->tbPBLast, f->tbPBRW, f->tbPBBackFrame, f->tbPBForwordFrame, f->tbPBFW})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_FALSE(f->hsPBSpeed->isEnabled());
    EXPECT_EQ(f->hsPBSpeed->value(), 7);
    EXPECT_EQ(f->labelSpeed->text(), "x0");
    EXPECT_EQ(f->labelSpeed->styleSheet(), "QLabel{color:#5A5A5A;}");
    EXPECT_TRUE(f->tbPBPauseContinue->isEnabled());
    EXPECT_EQ(f->tbPBPauseContinue->toolTip(), "Play");
    EXPECT_TRUE(f->tbPBRW->styleSheet().contains("bt_rewind_dis_32.png"));
    // Moved elsewhere, the slider is put back on the next refresh without a speed request.
    {
        const QSignalBlocker quiet(f->hsPBSpeed);
        f->hsPBSpeed->setValue(3);
    }
    window->checkPBControlUI();
    EXPECT_EQ(f->hsPBSpeed->value(), 7);

    play();
    EXPECT_EQ(window->lastControlMode(), 2);
    for (QPushButton* b : {f->tbPBFirst, f->tbPBLast, f->tbPBRW, f->tbPBBackFrame, f->tbPBForwordFrame, f->tbPBFW})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_EQ(f->tbPBRW->toolTip(), "Rewind Speed");
    EXPECT_TRUE(f->tbPBRW->styleSheet().contains("btn_play/bt_rewind_p_32.png"));
    EXPECT_TRUE(f->hsPBSpeed->isEnabled());
    EXPECT_EQ(f->hsPBSpeed->value(), 8);
    EXPECT_EQ(f->labelSpeed->text(), "x1");
    EXPECT_EQ(f->labelSpeed->styleSheet(), "QLabel{color:#BBBBBB;}");
    EXPECT_EQ(f->tbPBPauseContinue->toolTip(), "Pause");

    // Pause and continue from the window's button.
    f->tbPBPauseContinue->click();
    EXPECT_TRUE(tab()->getIsPBPaused());
    EXPECT_EQ(f->tbPBPauseContinue->toolTip(), "Play");
    f->tbPBPauseContinue->click();
    EXPECT_FALSE(tab()->getIsPBPaused());
    EXPECT_EQ(f->tbPBPauseContinue->toolTip(), "Pause");

    // Without a tab: the refresh only notes it.
    window->slotCloseTabHeader(0);
    window->checkPBControlUI();
    EXPECT_EQ(window->lastControlMode(), 4);
}

TEST_F(PlaybackTest, SpeedStepsStopAtTheEndsAndLettingGoPlaysAtNormalSpeed)
{
    // Nothing playing: a step sends nothing and the refresh keeps the shuttle at pause.
    window->slotPBFW();
    EXPECT_EQ(f->hsPBSpeed->value(), 7);

    play();
    for (int i = 0; i < 8; ++i)
        f->tbPBFW->click();
    EXPECT_EQ(speed(), 14);
    EXPECT_EQ(f->hsPBSpeed->value(), 14);
    EXPECT_EQ(f->labelSpeed->text(), "x64");
    for (int i = 0; i < 20; ++i)
        f->tbPBRW->click();
    EXPECT_EQ(speed(), 0);
    EXPECT_EQ(f->labelSpeed->text(), "x-64");
    // Dragging to 0 keeps the handle's look; elsewhere it is the pressed one.
    const QString before = f->hsPBSpeed->styleSheet();
    window->slotPBsliderMoved(0);
    EXPECT_EQ(f->hsPBSpeed->styleSheet(), before);
    window->slotPBsliderMoved(3);
    EXPECT_TRUE(f->hsPBSpeed->styleSheet().contains("ic_handler_p_36.png"));
    // The slider's own value asks for that speed.
    f->hsPBSpeed->setValue(10);
    EXPECT_EQ(speed(), 10);
    EXPECT_EQ(f->labelSpeed->text(), "x4");
    window->sliderReleased();
    EXPECT_EQ(speed(), 8);
    EXPECT_EQ(f->hsPBSpeed->value(), 8);
    EXPECT_EQ(f->labelSpeed->text(), "x1");
    EXPECT_TRUE(f->hsPBSpeed->styleSheet().contains("ic_handler_dis_36.png"));
}

namespace {

// Where the slider's handle stands at a value, in the slider's coordinates.
QPoint handleCentre(QSlider* slider, int value)
{
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = value;
    option.sliderValue = value;
    option.singleStep = slider->singleStep();
    option.pageStep = slider->pageStep();
    option.tickPosition = slider->tickPosition();
    option.tickInterval = slider->tickInterval();
    option.upsideDown = slider->invertedAppearance() != (slider->layoutDirection() == Qt::RightToLeft);
    option.subControls = QStyle::SC_All;
    return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider).center();
}

void sendMouse(QSlider* slider, QEvent::Type type, QPoint at, Qt::MouseButtons held)
{
    QMouseEvent event(type, at, slider->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(slider, &event);
}

struct ShuttleCase {
    const char* name;
    int from[3];  // hour, minute, second sought first
    int to;       // the slider's value held
    int holdMs;
};

} // namespace

// Dragged to a fast or reverse speed, held while the play clock polls, and let go: x1 goes on
// from the picture on screen, as the speed buttons do, not from where the play time was a poll
// before (at x16 a poll of 0.9 s is 15 s of recording).
TEST_F(PlaybackTest, LettingGoOfTheShuttleGoesOnFromThePictureOnScreen)
{
    const ShuttleCase cases[] = {
        {"x16", {9, 30, 2}, 12, 2200},
        {"x32", {9, 30, 2}, 13, 1200},
        {"x-8", {9, 30, 50}, 3, 2200},
    };
    window->resize(1280, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    play();
    QSlider* slider = f->hsPBSpeed;
    IDPWidget* view = tab()->getFocusedDPWidget();
    ASSERT_NE(view, nullptr);
    const auto shown = [&] {
        QDateTime t;
        view->getDateTime(t, 0);
        return t;
    };
    for (const ShuttleCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QDateTime from = local(c.from[0], c.from[1], c.from[2]);
        window->slotIndicatorMoved(0, from);
        ASSERT_TRUE(playsNear(from, 1));
        ASSERT_TRUE(waitFor([&] { return std::abs(shown().secsTo(from)) <= 1; }));
        ASSERT_EQ(slider->value(), 8);

        // Pressed on the handle and dragged position by position, as a hand does.
        const QPoint press = handleCentre(slider, slider->value());
        sendMouse(slider, QEvent::MouseButtonPress, press, Qt::LeftButton);
        ASSERT_TRUE(slider->isSliderDown());
        const int step = c.to > 8 ? 1 : -1;
        for (int v = 8 + step; v != c.to + step; v += step)
            sendMouse(slider, QEvent::MouseMove, press + handleCentre(slider, v) - handleCentre(slider, 8),
                      Qt::LeftButton);
        ASSERT_EQ(slider->value(), c.to);
        ASSERT_EQ(speed(), c.to);
        QTest::qWait(c.holdMs);
        const QDateTime onScreen = shown();
        ASSERT_GT(std::abs(onScreen.secsTo(from)), 8) << "the fast speed moved the picture on";
        sendMouse(slider, QEvent::MouseButtonRelease, press + handleCentre(slider, c.to) - handleCentre(slider, 8),
                  Qt::NoButton);
        EXPECT_EQ(slider->value(), 8);
        EXPECT_EQ(speed(), 8);

        // Until the site handles the release, the fast speed moves the picture on: where x1 went
        // on from is the site's, not the picture before the release.
        auto* site = dynamic_cast<CSSFFileSite*>(view->getISitePtr(0));
        ASSERT_NE(site, nullptr);
        site->waitForControls();
        const QDateTime wentOn = qtTime(site->getMovedTo());
        ASSERT_TRUE(wentOn.isValid());
        if (c.to > 8)
            EXPECT_GE(onScreen.secsTo(wentOn), -1) << "went on from " << wentOn.toString().toStdString()
                                                   << ", before the picture on screen at "
                                                   << onScreen.toString().toStdString();
        else
            EXPECT_LE(onScreen.secsTo(wentOn), 1) << "went on from " << wentOn.toString().toStdString()
                                                  << ", after the picture on screen at "
                                                  << onScreen.toString().toStdString();

        // Every picture shown since lies between the picture on screen and where x1 went on from
        // (the recording goes on from its second's key frame; on a busy machine the view may
        // still draw pictures of the fast speed that came before).
        const QDateTime low = std::min(onScreen, wentOn).addSecs(-2);
        const QDateTime high = std::max(onScreen, wentOn).addSecs(1);
        QDateTime earliest;
        QDateTime latest;
        watchFor(1500, [&] {
            const QDateTime t = shown();
            if (t.isValid() && t != onScreen) {
                earliest = earliest.isValid() ? std::min(earliest, t) : t;
                latest = latest.isValid() ? std::max(latest, t) : t;
            }
        });
        ASSERT_TRUE(earliest.isValid()) << "no picture after letting go";
        EXPECT_LE(earliest, high) << "showed " << earliest.toString().toStdString() << ", not "
                                  << wentOn.toString().toStdString();
        EXPECT_GE(earliest, low) << "went back from " << onScreen.toString().toStdString() << " to "
                                 << earliest.toString().toStdString();
        EXPECT_LE(latest, high.addSecs(2));
    }
}

TEST_F(PlaybackTest, ThePlayClockShowsThePlayTimeByTheDateFormat)
{
    play();
    struct Case {
        int format;
        const char* date;
    };
    const Case cases[] = {{0, "2024/1/15"}, {1, "1/15/2024"}, {2, ""}};
    for (const Case& c : cases) {
        configuration.DATE_FORMAT = c.format;
        window->slotOneSecTimer();
        EXPECT_EQ(f->lbDate->text(), QString(c.date)) << c.format;
        EXPECT_TRUE(QRegularExpression("^09:3\\d:\\d\\d$").match(f->lbTime->text()).hasMatch())
            << f->lbTime->text().toStdString();
    }
    EXPECT_TRUE(window->isPlayClockRunning());
    // An empty tab: the wall clock.
    window->slotCloseTabHeader(0);
    f->pbTabAdd->click();
    configuration.DATE_FORMAT = 0;
    const QDate before = QDate::currentDate();
    window->slotOneSecTimer();
    const QDate after = QDate::currentDate();
    auto text = [](const QDate& d) { return QStringLiteral("%1/%2/%3").arg(d.year()).arg(d.month()).arg(d.day()); };
    EXPECT_TRUE(f->lbDate->text() == text(before) || f->lbDate->text() == text(after)) << f->lbDate->text().toStdString();
}

TEST_F(PlaybackTest, SoundFollowsTheButtonAndTheVolumeSlider)
{
    EXPECT_FALSE(window->isAudioOn());
    // On with no saved volume: volume 1.
    f->pbAudio->click();
    EXPECT_TRUE(window->isAudioOn());
    EXPECT_EQ(f->hsAudio->value(), 1);
    EXPECT_EQ(window->savedVolume(), 1);
    f->hsAudio->setValue(40);
    EXPECT_EQ(window->savedVolume(), 40);
    // Off keeps the volume for the next on.
    f->pbAudio->click();
    EXPECT_FALSE(window->isAudioOn());
    EXPECT_EQ(f->hsAudio->value(), 0);
    EXPECT_EQ(window->savedVolume(), 40);
    f->pbAudio->click();
    EXPECT_EQ(f->hsAudio->value(), 40);
    // The slider to 0 mutes and stores 0.
    f->hsAudio->setValue(0);
    EXPECT_FALSE(window->isAudioOn());
    EXPECT_EQ(window->savedVolume(), 0);
    f->pbAudio->click();
    EXPECT_EQ(f->hsAudio->value(), 1);
}

TEST_F(PlaybackTest, JumpsAndTimeTableSeeksMoveThePlayTime)
{
    play();
    ASSERT_TRUE(playsNear(local(9, 30, 2), 3));
    window->slotIndicatorMoved(0, local(9, 30, 40));
    EXPECT_TRUE(window->isPlayClockRunning());
    ASSERT_TRUE(playsNear(local(9, 30, 40)));
    const QDateTime at = playTime();
    window->slotPBBack10Sec();
    EXPECT_TRUE(playsNear(at.addSecs(-10)));
    // The backup marks seek nothing.
    const QDateTime before = playTime();
    window->slotIndicatorMoved(1, local(9, 30, 5));
    window->slotIndicatorMoved(2, local(9, 30, 5));
    EXPECT_TRUE(window->isPlayClockRunning());
    EXPECT_GE(playTime(), before);

    // First and last: the recorded ends, and the calendar's day without a seek of its own.
    window->slotGotoLast();
    ASSERT_TRUE(playsNear(local(9, 30, 59), 3));
    EXPECT_EQ(f->cwCalendar->selectedDate(), playertest::kRecordingStart.date());
    window->slotGotoFirst();
    EXPECT_TRUE(playsNear(local(9, 30, 0), 3));
}

TEST_F(PlaybackTest, FrameStepsHoldThePictureOneFrameOn)
{
    play();
    f->tbPBPauseContinue->click();
    ASSERT_TRUE(tab()->getIsPBPaused());
    const QDateTime paused = playTime();
    f->tbPBForwordFrame->click();
    f->tbPBBackFrame->click();
    // Stepping keeps playback held.
    EXPECT_TRUE(tab()->getIsPBPaused());
    EXPECT_TRUE(playsNear(paused, 1)) << "paused at " << paused.toString("hh:mm:ss").toStdString() << ", now at "
                                      << playTime().toString("hh:mm:ss").toStdString();
}

TEST_F(PlaybackTest, TheGotoPanelAndItsSearch)
{
    play();
    window->resize(1300, 877);
    EXPECT_FALSE(f->wgGoto->isVisible());
    window->show();
    window->slotGotoClndClicked();
    EXPECT_TRUE(f->wgGoto->isVisible());
    EXPECT_TRUE(window->slotCalendarVisible());
    const QPoint controls = f->wgBgPlayControl->mapTo(f->centralWidget, QPoint(0, 0));
    EXPECT_EQ(f->wgGoto->geometry().bottomRight(),
              QPoint(controls.x() + f->wgBgPlayControl->width() - 1, controls.y() - 1));
    const QDate selected = f->cwCalendar->selectedDate();
    EXPECT_EQ(f->gotoDate->text(), selected.toString("yyyy-MM-dd"));
    // Without its search row the button brings the row back; then it closes the panel.
    f->wgSearch->hide();
    window->slotGotoClndClicked();
    EXPECT_TRUE(f->wgGoto->isVisible());
    EXPECT_TRUE(f->wgSearch->isVisible());
    EXPECT_TRUE(window->slotCalendarVisible());
    window->slotGotoClndClicked();
    EXPECT_FALSE(f->wgGoto->isVisible());
    EXPECT_FALSE(window->slotCalendarVisible());

    // The search seeks to the chosen day at the chosen time.
    {
        const QSignalBlocker quiet(f->cwCalendar);
        f->cwCalendar->setSelectedDate(playertest::kRecordingStart.date());
    }
    f->gotoTime->setTime(QTime(9, 30, 45));
    f->pbGotoSearch->click();
    EXPECT_EQ(f->gotoDate->text(), "2024-01-15");
    EXPECT_TRUE(playsNear(local(9, 30, 45)));
    window->hide();
}

TEST_F(PlaybackTest, AFocusChangePointsTheTimeTableAtThePlayedFolder)
{
    play();
    QSignalSpy moved(f->wgTimeTable, &UCTimeTableWidget::signalIndicatorMoved);
    // The time table now takes a click as a seek into the recording's day.
    ASSERT_NO_FATAL_FAILURE(showTimeTableOnTheDay());
    QWidget* table = f->wgTimeTable;
    const QPoint at(table->width() / 2, table->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, table->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, table->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(table, &press);
    QApplication::sendEvent(table, &release);
    ASSERT_EQ(moved.size(), 1);
    EXPECT_EQ(moved[0][0].toInt(), 0);
    EXPECT_EQ(moved[0][1].toDateTime().date(), playertest::kRecordingStart.date());
    window->hide();
}

TEST_F(PlaybackTest, AZoomedTimeTableKeepsThePlayTimeInSight)
{
    play();
    ASSERT_NO_FATAL_FAILURE(showTimeTableOnTheDay());
    UCTimeTableWidget* table = f->wgTimeTable;
    UCTimeTableGraphicsView* timeline = f->timetableView;
    // Table x of a time as the timeline draws it; false outside the visible stretch.
    auto xOf = [&](const QDateTime& t, int& x) {
        QPoint p;
        if (!timeline->getPosByTime(t.toLocalTime(), p))
            return false;
        x = table->mapFromGlobal(timeline->viewport()->mapToGlobal(p)).x();
        return true;
    };
    // The play indicator is the label the pointer meets over the play time.
    const int indicatorY = 60;
    auto indicatorAt = [&](int x) { return qobject_cast<QLabel*>(table->childAt(x, indicatorY)); };
    auto indicatorOnPlayTime = [&] {
        int x = 0;
        return xOf(playTime(), x) && indicatorAt(x) != nullptr && indicatorAt(x)->width() < 20;
    };
    ASSERT_TRUE(waitFor(indicatorOnPlayTime, 10000));
    auto indicatorX = [&] {
        int x = 0;
        EXPECT_TRUE(xOf(playTime(), x));
        return x;
    };
    auto doubleClick = [&](int x) {
        const QPoint at(x, 90);
        QWidget* under = table->childAt(at);
        QMouseEvent e(QEvent::MouseButtonDblClick, under->mapFrom(table, at), table->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(under, &e);
    };

    // Tenfold twice at the indicator, then the wheel over the indicator itself doubles it.
    doubleClick(indicatorX());
    doubleClick(indicatorX());
    const double hundredfold = timeline->sceneRect().width();
    ASSERT_GT(hundredfold, 50 * timeline->viewport()->width());
    ASSERT_TRUE(waitFor([&] {
        const int x = indicatorX();
        QLabel* indicator = indicatorAt(x);
        if (!indicator)
            return false;
        const QPoint at = indicator->mapFrom(table, QPoint(x, indicatorY));
        QWheelEvent wheel(QPointF(at), QPointF(indicator->mapToGlobal(at)), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(indicator, &wheel);
        return timeline->sceneRect().width() > hundredfold;
    }, 5000));
    EXPECT_EQ(timeline->sceneRect().width(), 2 * hundredfold);
    // Finest: 15 pixels a second, about 80 seconds in sight.
    doubleClick(indicatorX());
    ASSERT_GT(timeline->sceneRect().width(), 1000000);

    // The user puts the play time just before the right edge; playback walks past it within
    // a few seconds, and the timeline follows.
    ASSERT_TRUE(waitFor(indicatorOnPlayTime, 5000));
    QScrollBar* bar = timeline->horizontalScrollBar();
    const int edge = table->mapFromGlobal(timeline->viewport()->mapToGlobal(QPoint(timeline->viewport()->width(), 0))).x();
    bar->setValue(bar->value() + indicatorX() - (edge - 60));
    const QDateTime placed = playTime();
    ASSERT_TRUE(waitFor([&] { return playTime().isValid() && placed.secsTo(playTime()) >= 8; }, 20000));
    EXPECT_TRUE(waitFor(indicatorOnPlayTime, 5000));
    window->hide();
}

TEST_F(PlaybackTest, TheDisplayMenusDZoomSwitchesTheSelectedViewsZoom)
{
    play();
    window->resize(1300, 877);
    window->show();
    // The pointer rests on the view as the user opens the menu over it: its bar shows its buttons.
    QWidget* view = dynamic_cast<QWidget*>(views[0]);
    ASSERT_NE(view, nullptr);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(view, &enter);
    // Triggers the D-Zoom entry of the display menu, reporting the check it was shown with.
    auto dzoom = [&] {
        bool shownChecked = false;
        bool found = false;
        onMenu = [&](QMenu* menu) {
            for (QAction* a : menu->actions())
                if (a->menu() && a->menu()->title() == "Channel Function")
                    for (QAction* entry : a->menu()->actions())
                        if (entry->text() == "D-Zoom") {
                            found = true;
                            shownChecked = entry->isChecked();
                            entry->trigger();
                        }
        };
        window->slotDisplayContextMenu(QPoint(10, 10));
        EXPECT_TRUE(found);
        return shownChecked;
    };
    struct Step {
        bool shownChecked;
        bool zoomAfter;
    };
    for (const Step& s : {Step{false, true}, Step{true, false}, Step{false, true}}) {
        EXPECT_EQ(dzoom(), s.shownChecked);
        EXPECT_EQ(views[0]->isDigitalZoom(), s.zoomAfter);
        EXPECT_EQ(views[0]->isBottomTextVisible(UCScreenBottomMenu::DZOOM), s.zoomAfter);
        // Only the selected view.
        EXPECT_FALSE(views[1]->isDigitalZoom());
    }
    window->hide();
}

namespace {

// The picture a painter tile holds for its source.
QImage held(IDPWidget* view)
{
    auto* tile = dynamic_cast<NDWidget*>(view);
    return tile ? tile->picture(0) : QImage();
}

void pump(int ms)
{
    pumpEvents(ms);
}

bool isBlank(IDPWidget* view)
{
    auto* tile = dynamic_cast<NDWidget*>(view);
    return !tile || tile->isShowingBlank();
}

} // namespace

TEST_F(PlaybackTest, HeldViewsKeepTheirPicturesThroughScreenModeChanges)
{
    // Paused, or past the end of the data: no new picture comes to replace a blank.
    struct Case {
        const char* name;
        bool atEnd;
        std::vector<const char*> buttons;
    };
    const Case cases[] = {
        {"paused 4-9-4", false, {"pbLayout4", "pbLayout9", "pbLayout4"}},
        {"paused 1, next, 9", false, {"pbLayout1", "pbNext", "pbLayout9"}},
        {"end of data 16-4", true, {"pbLayout16", "pbLayout4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build();
        play();
        window->resize(1300, 877);
        window->show();
        if (c.atEnd) {
            window->slotGotoLast();
            ASSERT_TRUE(playsNear(local(9, 30, 59), 1));
            // The play time answers the jump's target at once; its pictures follow once the
            // site's readers have moved.
            ASSERT_TRUE(waitFor([&] {
                for (IDPWidget* v : views) {
                    QDateTime shown;
                    if (!v->getDateTime(shown, 0) || !shown.isValid() || shown < local(9, 30, 58))
                        return false;
                }
                return true;
            }, 20000));
            // Nothing more comes: the site has told each channel's end.
            ASSERT_TRUE(waitFor([&] {
                for (IDPWidget* v : views)
                    if (!v->isEndOfData())
                        return false;
                return true;
            }, 30000));
        } else {
            f->tbPBPauseContinue->click();
            ASSERT_TRUE(tab()->getIsPBPaused());
        }
        // The last pictures on their way are in.
        QList<QImage> before;
        ASSERT_TRUE(waitFor([&] {
            QList<QImage> now;
            for (IDPWidget* v : views)
                now << held(v);
            pump(500);
            QList<QImage> later;
            for (IDPWidget* v : views)
                later << held(v);
            before = later;
            return now == later;
        }, 20000));
        QList<QString> times;
        for (IDPWidget* v : views) {
            ASSERT_FALSE(isBlank(v));
            times << v->getBottomText(UCScreenBottomMenu::DATETIME);
        }
        for (const char* name : c.buttons) {
            auto* button = window->findChild<QAbstractButton*>(name);
            ASSERT_NE(button, nullptr) << name;
            button->click();
            pump(150);
            for (int i = 0; i < views.size(); ++i) {
                EXPECT_FALSE(isBlank(views[i])) << name << " view " << i;
                EXPECT_TRUE(held(views[i]) == before[i]) << name << " view " << i << ": not its last picture";
                EXPECT_EQ(views[i]->getBottomText(UCScreenBottomMenu::DATETIME), times[i]) << name << " view " << i;
                // (Past the end the idle count may say so by now.)
                if (!c.atEnd) {
                    EXPECT_NE(views[i]->getBottomText(UCScreenBottomMenu::MODE), "No Data") << name << " view " << i;
                }
            }
        }
        window->hide();
    }
}

TEST_F(PlaybackTest, ASeekKeepsEveryViewsPictureUntilTheTargetsPictureComes)
{
    play();
    window->resize(1300, 877);
    window->show();
    auto shownNear = [](IDPWidget* v, const QDateTime& t) {
        QDateTime shown;
        return v->getDateTime(shown, 0) && shown.isValid() && std::abs(shown.secsTo(t)) <= 1;
    };
    for (const SeekRoad& c : seekRoads()) {
        SCOPED_TRACE(c.road);
        ASSERT_TRUE(waitFor([&] {
            for (IDPWidget* v : views)
                if (isBlank(v) || held(v).isNull())
                    return false;
            return playTime().isValid();
        }, 20000));
        // (Past the end of the data a view may say so already before the seek.)
        QList<bool> saidBefore;
        for (IDPWidget* v : views)
            saidBefore << (v->getBottomText(UCScreenBottomMenu::MODE) == "No Data");
        const QDateTime target = c.seek();
        // Looked at on every turn of the event loop from the seek until each view shows the target.
        QStringList seen;
        ASSERT_TRUE(waitFor([&] {
            bool all = true;
            for (int i = 0; i < views.size(); ++i) {
                if (isBlank(views[i]) || held(views[i]).isNull())
                    seen << QStringLiteral("view %1 blank").arg(i);
                // (The end of the data of a road before may still be told meanwhile.)
                if (!saidBefore[i] && !views[i]->isEndOfData()
                    && views[i]->getBottomText(UCScreenBottomMenu::MODE) == "No Data")
                    seen << QStringLiteral("view %1 says No Data").arg(i);
                all = all && shownNear(views[i], target);
            }
            return all;
        }, 20000));
        seen.removeDuplicates();
        EXPECT_TRUE(seen.isEmpty()) << seen.join(", ").toStdString();
    }
    window->hide();
}

TEST_F(PlaybackTest, APausedOrSteppedViewIsNotAViewWithoutData)
{
    play();
    window->resize(1300, 877);
    window->show();
    // Paused, then one frame on: either way the site holds its picture.
    for (QPushButton* button : {f->tbPBPauseContinue, f->tbPBForwordFrame}) {
        SCOPED_TRACE(button->objectName().toStdString());
        button->click();
        ASSERT_TRUE(tab()->getIsPBPaused());
        pump(300);
        // Well over three seconds of the tab's tick with no picture coming.
        for (int i = 0; i < 400; ++i)
            tab()->rotateOneStep();
        for (IDPWidget* v : views) {
            ASSERT_FALSE(v->isStopDisplay());
            EXPECT_NE(v->getBottomText(UCScreenBottomMenu::MODE), "No Data");
            EXPECT_FALSE(isBlank(v));
        }
    }
    window->hide();
}

TEST_F(PlaybackTest, TheTimeLabelsShowASeeksTargetWithItsFirstPicture)
{
    play();
    window->resize(1300, 877);
    window->show();
    configuration.DATE_FORMAT = 0;
    // The view's picture time, and the labels' time.
    auto pictureTime = [&] {
        QDateTime t;
        views[0]->getDateTime(t, 0);
        return t;
    };
    auto labelTime = [&] {
        if (f->lbDate->text() != "2024/1/15")
            return QDateTime();
        return QDateTime(playertest::kRecordingStart.date(), QTime::fromString(f->lbTime->text(), "hh:mm:ss"),
                         Qt::LocalTime);
    };
    auto near = [](const QDateTime& a, const QDateTime& b, int slack) {
        return a.isValid() && b.isValid() && std::abs(a.secsTo(b)) <= slack;
    };
    for (const SeekRoad& c : seekRoads()) {
        SCOPED_TRACE(c.road);
        ASSERT_TRUE(waitFor([&] { return playTime().isValid(); }, 20000));
        const QDateTime target = c.seek();
        // No tick of the play clock: the labels move with the pictures alone.
        window->playClock()->stop();
        ASSERT_TRUE(waitFor([&] { return near(pictureTime(), target, 1); }, 20000))
            << pictureTime().toString().toStdString();
        // The labels tell where the site plays: from the target on, never the time before the
        // seek. (A GUI thread held up on a busy machine draws the target's first picture late,
        // when the site may have played on by seconds: the labels are not behind it then.)
        auto followsSeek = [&] {
            const QDateTime shown = labelTime();
            const QDateTime playing = playTime();
            return shown.isValid() && playing.isValid() && shown.secsTo(target) <= 2 && playing.secsTo(shown) <= 2;
        };
        EXPECT_TRUE(waitFor(followsSeek, 2000))
            << f->lbDate->text().toStdString() << " " << f->lbTime->text().toStdString() << " for "
            << target.toString().toStdString() << ", the site at " << playTime().toString().toStdString();
        window->playClock()->start(900);
    }
    window->hide();
}

// A click on a time without pictures: the labels tell the time asked for, never the machine's
// own clock, while the views say they have no data.
TEST_F(PlaybackTest, ASeekIntoAGapShowsTheTimeAskedForNotTheClock)
{
    play();
    window->resize(1300, 877);
    window->show();
    configuration.DATE_FORMAT = 0;
    const QDateTime gap = local(11, 0, 0);
    window->slotIndicatorMoved(0, gap);
    // Through the seek's follow and a few ticks of the play clock.
    pump(3500);
    EXPECT_EQ(f->lbDate->text(), "2024/1/15");
    EXPECT_EQ(f->lbTime->text(), "11:00:00");
    window->hide();
}

// While playback is held no picture comes, so a view that was stopped must show the picture at
// the held position once it is shown again, however it was hidden and however the position moved.
TEST_F(PlaybackTest, AViewShownAgainWhilePausedShowsThePictureAtThePausedPosition)
{
    auto pictureTime = [](IDPWidget* v) {
        QDateTime t;
        return v->getDateTime(t, 0) ? t : QDateTime();
    };
    auto button = [&](const char* name) {
        auto* b = window->findChild<QAbstractButton*>(name);
        EXPECT_NE(b, nullptr) << name;
        return b;
    };
    struct Road {
        const char* name;
        std::function<void()> hide;
        std::function<void()> show;
    };
    const Road roads[] = {
        {"one view screen mode", [&] { button("pbLayout1")->click(); }, [&] { button("pbLayout4")->click(); }},
        // (The window's answer to a double click on a view, both ways.)
        {"full screen view", [&] { window->slotDoubleClickOnView(tab(), views[0]); },
         [&] { window->slotDoubleClickOnView(tab(), views[0]); }},
    };
    // The hidden view's picture time when it was hidden.
    QDateTime hiddenAt;
    struct Move {
        const char* name;
        bool pauseFirst;
        std::function<void()> move; // while the other view is hidden
    };
    const Move moves[] = {
        {"paused, then frame steps", true, [&] {
             // One step after the other, each given time to show.
             ASSERT_TRUE(waitFor([&] {
                 f->tbPBForwordFrame->click();
                 pump(30);
                 return hiddenAt.secsTo(pictureTime(views[0])) >= 3;
             }, 20000));
         }},
        {"played on, then paused", false, [&] {
             ASSERT_TRUE(waitFor([&] { return hiddenAt.secsTo(pictureTime(views[0])) >= 3; }, 20000));
             f->tbPBPauseContinue->click();
         }},
    };
    play();
    window->resize(1300, 877);
    window->show();
    for (const Road& road : roads)
        for (const Move& move : moves) {
            SCOPED_TRACE(std::string(road.name) + ", " + move.name);
            window->slotIndicatorMoved(0, local(9, 30, 2));
            if (tab()->getIsPBPaused())
                f->tbPBPauseContinue->click();
            ASSERT_TRUE(waitFor([&] {
                for (IDPWidget* v : views)
                    if (!pictureTime(v).isValid() || isBlank(v))
                        return false;
                return true;
            }, 20000));
            if (move.pauseFirst)
                f->tbPBPauseContinue->click();
            road.hide();
            ASSERT_TRUE(waitFor([&] { return views[1]->isStopDisplay(); }, 5000));
            hiddenAt = pictureTime(views[1]);
            move.move();
            ASSERT_TRUE(tab()->getIsPBPaused());
            // The shown view settles on the held position.
            QDateTime held;
            ASSERT_TRUE(waitFor([&] {
                const QDateTime a = pictureTime(views[0]);
                pump(300);
                held = pictureTime(views[0]);
                return a.isValid() && a == held;
            }, 20000));
            ASSERT_GE(hiddenAt.secsTo(held), 2) << "the held position is too near the hidden picture to tell them apart";
            road.show();
            ASSERT_TRUE(waitFor([&] { return !views[1]->isStopDisplay(); }, 5000));
            EXPECT_TRUE(waitFor([&] {
                const QDateTime t = pictureTime(views[1]);
                return t.isValid() && std::abs(t.secsTo(held)) <= 1 && !isBlank(views[1]);
            }, 5000)) << "held at " << held.toString("hh:mm:ss").toStdString() << ", shown view at "
                      << pictureTime(views[1]).toString("hh:mm:ss").toStdString();
            // Its date text goes with the picture.
            EXPECT_EQ(views[1]->getBottomText(UCScreenBottomMenu::DATETIME).right(8).toStdString(),
                      pictureTime(views[1]).toString("hh:mm:ss").toStdString());
        }
    window->hide();
}

// Played to the end of the recording, every view keeps its last picture and says "No Data" as
// soon as its data has ended, and stays at the end of its data, instead of a silent site's views
// that say so only after the idle timeout and again after every one.
TEST_F(PlaybackTest, PastTheEndOfTheRecordingEveryViewKeepsItsLastPictureAtTheEndOfItsData)
{
    play();
    window->resize(1300, 877);
    window->show();
    f->tbPBLast->click();
    ASSERT_TRUE(waitFor([&] {
        for (IDPWidget* v : views)
            if (!v->isEndOfData())
                return false;
        return true;
    }, 20000)) << [&] {
        std::string out;
        for (IDPWidget* v : views) {
            QDateTime t;
            v->getDateTime(t, 0);
            out += std::string(v->isEndOfData() ? "ended " : "not ended ") + t.toString("hh:mm:ss.zzz").toStdString()
                   + " " + v->getBottomText(UCScreenBottomMenu::MODE).toStdString() + "; ";
        }
        return out;
    }();
    QList<QImage> last;
    for (int i = 0; i < views.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(views[i]->getBottomText(UCScreenBottomMenu::MODE), "No Data");
        last << held(views[i]);
    }
    // Well over the idle timeout of the tab's tick with no picture coming.
    for (int i = 0; i < 400; ++i)
        tab()->rotateOneStep();
    pump(100);
    for (int i = 0; i < views.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(views[i]->isEndOfData());
        EXPECT_FALSE(isBlank(views[i]));
        EXPECT_TRUE(held(views[i]) == last[i]) << "not the last picture any more";
        QDateTime shown;
        ASSERT_TRUE(views[i]->getDateTime(shown, 0));
        EXPECT_EQ(shown, local(9, 30, 59)) << "the last picture of the recording";
    }
    window->hide();
}

// A recorder of more than 32 cameras: the end of a camera above the 32nd is told too.
TEST_F(PlaybackTest, ARecordingOfACameraAboveThe32ndEndsWithNoDataToo)
{
    FolderPlan p = playertest::recordingPlan(TestEnvironment::makeTempDir(QStringLiteral("camera41")), 2);
    p.channelList = {40};
    p.channels = 1;
    const QString folder = playertest::writeDayFolder(p);
    ASSERT_FALSE(folder.isEmpty());
    const QDir day(folder);
    const QStringList files = day.entryList({QStringLiteral("*.ssf")}, QDir::Files);
    ASSERT_EQ(files.size(), 1);

    tab()->openFileItem(1, QPoint(-1, -1), day.filePath(files.first()), p.start, 40, QString());
    QList<IDPWidget*> opened;
    for (QObject* child : tab()->children())
        if (auto* view = dynamic_cast<IDPWidget*>(child))
            opened << view;
    ASSERT_EQ(opened.size(), 1);
    IDPWidget* view = opened.first();
    EXPECT_EQ(view->getChannel(0), 40);
    ASSERT_TRUE(waitFor([&] { return playertest::showsPicture(view); }));
    ASSERT_TRUE(waitFor([&] { return view->isEndOfData(); }, 20000))
        << view->getBottomText(UCScreenBottomMenu::MODE).toStdString();
    EXPECT_EQ(view->getBottomText(UCScreenBottomMenu::MODE), "No Data");
    EXPECT_FALSE(isBlank(view));
}

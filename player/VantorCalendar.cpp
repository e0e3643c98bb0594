// The go-to panel (a month calendar, a date, a time and a search button) above the play controls,
// the seeks it asks for, the day marks of a site's month calendar, and the glue that keeps the
// time table on the focused view's recording.
#include "Vantor.h"
#include "ui_Vantor.h"

#include "CConfiguration.h"
#include "SiteRecords.h"
#include "UCDisplayFrame.h"
#include "UCTimeTableGraphicsView.h"
#include "UCTimeTableWidget.h"

#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QTextCharFormat>

namespace {

// The date as one decimal number, year first, so 7 March 2024 is 20240307.
int dayKey(const QDate& d)
{
    return d.year() * 10000 + d.month() * 100 + d.day();
}

// A month is asked for with the key of its first day: March 2024 gives 20240301, the same number
// dayKey gives for 1 March.
int monthKey(int year, int month)
{
    return year * 10000 + month * 100 + 1;
}

QString dateText(const QDate& d)
{
    return QStringLiteral("%1-%2-%3").arg(d.year()).arg(d.month(), 2, 10, QLatin1Char('0')).arg(d.day(), 2, 10, QLatin1Char('0'));
}

// The mark of a day by its flags: events green, motion or sensor red, continuous yellow.
Qt::GlobalColor dayColour(unsigned char flags)
{
    // The order ranks the marks: flags 0x05 are green although the lowest bit is set too, and 0x11
    // is red. The first two tests look at single bits, the yellow one at the whole value. A day
    // with no flags ends up light gray.
    if (flags & 0x04)
        return Qt::green;
    if (flags & 0x18)
        return Qt::red;
    if (flags == 1 || flags == 2)
        return Qt::yellow;
    return Qt::lightGray;
}

} // namespace

// ---- The go-to panel ----

void Vantor::slotGotoClndClicked()
{
    // Three cases: an open panel without its search part gets that part and stays open, a complete
    // one is closed, and a closed one is prepared and shown. mCalendarVisible has to match the
    // outcome, since reservedBottom and reArrangeUi go by it.
    QWidget* panel = ui->wgGoto;
    if (panel->isVisible()) {
        mCalendarVisible = false;
        if (ui->wgSearch->isHidden()) {
            ui->wgSearch->show();
            mCalendarVisible = true;
        } else {
            panel->hide();
        }
    } else {
        mCalendarVisible = true;
        QWidget* controls = ui->wgBgPlayControl;
        // move() counts in the coordinates of the panel's parent, so the corner is mapped to that
        // widget, which must be an ancestor of the controls.
        const QPoint corner = controls->mapTo(panel->parentWidget(), QPoint(0, 0));
        modifyCalendar();
        // Asks for the day marks of the selected date's month; slotRecvCalendar puts them on the
        // calendar.
        if (mCurrentDisplay) {
            const QDate d = ui->cwCalendar->selectedDate();
            mCurrentDisplay->requestCalendar(monthKey(d.year(), d.month()));
        }
        // Its bottom-right corner one pixel above the top-right corner of the play controls.
        panel->move(corner.x() + controls->width() - panel->width(), corner.y() - panel->height());
        panel->show();
        panel->raise();
        ui->wgSearch->show();
        ui->gotoDate->setText(dateText(ui->cwCalendar->selectedDate()));
    }
    // Comes last because the animation reads the panel's visibility to choose the height of the
    // left bar.
    calendarAnimation();
}

// Slides the left bar's lower edge to make room for the panel or to take the room back; its left,
// top and width stay. With a window height of 800, a top bar of 40, controls of 60, a panel of 220
// and a show/hide strip of 20, the bar becomes 460 high. Closed, with a bottom bar of 80, it is
// 680.
void Vantor::calendarAnimation()
{
    QWidget* bar = ui->wgLeftBar;
    const int h = ui->wgGoto->isVisible()
                      ? height() - ui->wgTopBar->height() - ui->wgBgPlayControl->height() - ui->wgGoto->height()
                            - ui->wgBgShowHideBottom->height()
                      : height() - ui->wgTopBar->height() - ui->wgBottomBar->height();
    const QRect from = bar->geometry();
    auto* group = new QParallelAnimationGroup(this);
    auto* grow = new QPropertyAnimation(bar, "geometry", group);
    grow->setDuration(500);
    grow->setEasingCurve(QEasingCurve::OutCubic);
    grow->setStartValue(from);
    grow->setEndValue(QRect(from.left(), from.top(), from.width(), h));
    group->addAnimation(grow);
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void Vantor::slotCalendarSelChanged()
{
    if (!mCurrentDisplay)
        return;
    const QDate d = ui->cwCalendar->selectedDate();
    mCurrentDisplay->requestCalendar(dayKey(d));
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime a(d, now.time());
    // The wall clock stands in for the play position when the focused view has none.
    QDateTime play = now;
    QDateTime focused;
    if (mCurrentDisplay->getFocusedPlayTime(focused))
        play = focused;
    // The same time of day as the play position, a little before it, unless that is later than
    // the wall clock's time of day.
    const QDateTime before = QDateTime(d, play.time()).addSecs(-configuration.PBSECONDBEFORE);
    // With PBSECONDBEFORE at 10 and the wall clock at 09:30, a play time of 08:00:00 gives
    // 07:59:50, while 14:00:00 is cut to 09:30. For today this keeps the target out of the future.
    const QDateTime target = before < a ? before : a;
    mCurrentDisplay->requestTimegoto(target, nullptr);
    followSeek(target);
    // Shows the target's date, not the selected one: a play time of 00:00:05 less 10 seconds falls
    // on the evening before.
    ui->gotoDate->setText(dateText(target.date()));
}

void Vantor::slotGotoSearch()
{
    if (!mCurrentDisplay)
        return;
    const QDate d = ui->cwCalendar->selectedDate();
    ui->gotoDate->setText(dateText(d));
    mCurrentDisplay->requestCalendar(dayKey(d));
    // The typed time is used as it is, without the lead or the wall clock limit that
    // slotCalendarSelChanged applies.
    const QDateTime target(d, ui->gotoTime->time());
    mCurrentDisplay->requestTimegoto(target, nullptr);
    followSeek(target);
}

void Vantor::slotChangeCalenderPage(int year, int month)
{
    modifyCalendar();
    if (mCurrentDisplay)
        mCurrentDisplay->requestCalendar(monthKey(year, month));
}

void Vantor::slotRecvCalendar(unsigned long long key)
{
    if (!mCurrentDisplay)
        return;
    CALENDARDATA record;
    if (!mCurrentDisplay->getCalendar(key, &record))
        return;
    QCalendarWidget* calendar = ui->cwCalendar;
    // The key's day part is cut off before comparing: 20240301 / 100 * 100 is 20240300, which
    // equals 2024 * 10000 + 3 * 100. An answer that arrives after the user has turned the page is
    // dropped this way.
    const int year = calendar->yearShown();
    const int month = calendar->monthShown();
    // Only the month on screen is marked.
    if (record.monthKey / 100 * 100 != year * 10000 + month * 100)
        return;
    // days[i] belongs to day i + 1. The loop always covers 31 days, and those the month does not
    // have, such as 30 February, are invalid dates and skipped.
    for (int i = 0; i < 31; ++i) {
        const QDate date(year, month, i + 1);
        if (!date.isValid())
            continue;
        // Starts from the date's present format, so that only the text colour changes and other
        // settings of that day survive.
        QTextCharFormat format = calendar->dateTextFormat(date);
        format.setForeground(QBrush(dayColour(record.days[i]), Qt::SolidPattern));
        calendar->setDateTextFormat(date, format);
    }
    calendar->repaint();
}

// ---- The time table on the focused view ----

bool Vantor::pointTimeTableAtFocus(unsigned long long& siteId, int& channel)
{
    // On true there is a current tab, siteId is not 0 and channel is not -1, so callers may use
    // mCurrentDisplay without another test. On false the two outputs may already have been changed
    // and must not be used.
    if (!mCurrentDisplay)
        return false;
    if (!mCurrentDisplay->getFocusedSiteId(siteId) || !mCurrentDisplay->getFocusedChannel(channel) || siteId == 0
        || channel == -1)
        return false;
    // A played-back folder: the time table reads its day indexes again.
    if (mCurrentDisplay->getFocusedPlayMode() == UCDisplayFrame::PLAYMODE_FILE) {
        QString path;
        if (!mCurrentDisplay->getFocusedSiteUrl(path))
            return false;
        ui->wgTimeTable->setCurSiteChannelInfo(path, channel);
    }
    return true;
}

void Vantor::slotRecStartEndDateTime()
{
    unsigned long long siteId = 0;
    int channel = -1;
    if (!pointTimeTableAtFocus(siteId, channel))
        return;
    const QDateTime now = QDateTime::currentDateTime();
    // The last 24 hours are the range unless the two calls below replace its ends.
    QDateTime start = now.addDays(-1);
    QDateTime end = now;
    mCurrentDisplay->getOldestRecordedTime(start);
    mCurrentDisplay->getLatestRecordedTime(end);
    ui->wgTimeTable->changeStartEndRecordTime(static_cast<long long>(siteId), channel, start, end);
}

void Vantor::slotViewOneDay()
{
    unsigned long long siteId = 0;
    int channel = -1;
    if (!pointTimeTableAtFocus(siteId, channel))
        return;
    // The day shown is that of the play position, else of the last played time, with today as the
    // starting value. It runs from 00:00:00 to 23:59:59.
    QDateTime t = QDateTime::currentDateTime();
    if (!mCurrentDisplay->getFocusedPlayTime(t))
        mCurrentDisplay->getFocusedLastPlayTime(t);
    ui->wgTimeTable->changeStartEndRecordTime(static_cast<long long>(siteId), channel, QDateTime(t.date(), QTime(0, 0, 0)),
                                              QDateTime(t.date(), QTime(23, 59, 59)));
}

void Vantor::slotTTWideView()
{
    ui->wgTimeTable->viewAll();
}

void Vantor::slotTTRefresh()
{
    unsigned long long siteId = 0;
    if (mCurrentDisplay)
        mCurrentDisplay->getFocusedSiteId(siteId);
}

void Vantor::slotNeedRecordedData()
{
    mReqRecDateInfoTimer.stop();
}

void Vantor::slotArriveRecDateInfo(void* info)
{
    // The cast is not checked, so the signal must carry a RECDATEINFO pointer. Without a current
    // tab the record is not touched.
    if (info && mCurrentDisplay)
        mCurrentDisplay->removeRecDateInfo(static_cast<RECDATEINFO*>(info));
}

// The record stays with the tab that sent it.
void Vantor::slotArriveRecordInfo(void*) {}

void Vantor::slotEditIndicatorMoved(int indicator, QDateTime time)
{
    UCTimeTableWidget* table = ui->wgTimeTable;
    // Indicator 1 is the start and 2 the end; other numbers are ignored. Only an indicator that is
    // already set follows the move, so a move never switches one on.
    if (indicator == 2 && table->isEndIndicator())
        table->setEndIndicator(true, time);
    else if (indicator == 1 && table->isStartIndicator())
        table->setStartIndicator(true, time);
}

void Vantor::getRecordIntervalTime()
{
    const QDateTime now = QDateTime::currentDateTime();
    // Unlike slotRecStartEndDateTime this needs no focused site: without a tab the view simply
    // gets the last 24 hours.
    QDateTime start = now.addDays(-1);
    QDateTime end = now;
    if (mCurrentDisplay) {
        mCurrentDisplay->getOldestRecordedTime(start);
        mCurrentDisplay->getLatestRecordedTime(end);
    }
    ui->timetableView->setStartEndRecordTime(start, end);
}

void Vantor::slotTTRefreshFinished(unsigned long long siteId)
{
    unsigned long long focused = 0;
    // Refreshes of other sites are ignored, because the table shows the focused view's recording.
    if (mCurrentDisplay && mCurrentDisplay->getFocusedSiteId(focused) && focused == siteId)
        ui->wgTimeTable->timeTableRecAutoUpdate();
}

// Playback control of the display tab: the play-time and identity queries the main window polls,
// the transport requests to the selected views' sites, the jumps to the first and last recorded
// time, the speed colours of the views' top bars, and the tab's own painting.
#include "UCDisplayFrame.h"

#include "SitePlayModes.h"
#include "ViewTexts.h"

#include <QMutexLocker>
#include <QPainter>

namespace {

// Answers playback queries and passes transport requests on to sites, working from two reference
// views: the time queries start at the focused view, while mode, pause, speed and identity start
// at the first selected one. Picture 0 stands for the whole view throughout. Pause, continue and
// single steps go to the first selected view's site, whereas forward, rewind, speed changes and
// jumps walk the selection. Live sites are turned away before a request is sent, and the view's
// top bar colour is updated after it. Some time queries also change state: they fill in a missing
// focus, which the sound follows.
const QColor kClear(0, 0, 0, 0);

// The fields are read as local wall time. A date or time out of range, such as month 0, gives an
// invalid QDateTime rather than an error.
QDateTime localDateTime(int year, int month, int day, int hour, int minute, int second)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::LocalTime);
}

// A site's open mode, read from a copy of its parameters.
int openModeOf(ISite* site)
{
    // A null site and a site without parameters both count as live, so the callers that refuse
    // live sites need no separate check for missing parameters.
    const OPENSITEPARAM* param = site ? site->getOpenSiteParam() : nullptr;
    return param ? OPENSITEPARAM(*param).openMode : OPENSITEPARAM::OPEN_LIVE;
}

// The daylight flag goes along because the wall time alone is ambiguous when clocks are set back:
// 01:30 can occur twice that night.
void seek(ISite* site, const QDateTime& t)
{
    const QDate d = t.date();
    const QTime c = t.time();
    site->requestTimeGoto(d.year(), d.month(), d.day(), c.hour(), c.minute(), c.second(), t.isDaylightTime());
}

} // namespace

ISite* UCDisplayFrame::selectedSite()
{
    if (mSelectedWidgetList.isEmpty() || !mSelectedWidgetList.first())
        return nullptr;
    return mSelectedWidgetList.first()->getISitePtr(0);
}

// The choice is stored, not just returned, so later queries stay on the same view. With no
// selection and no views the focus stays null.
IDPWidget* UCDisplayFrame::focusedWithFallback()
{
    if (!mFocusedWidget) {
        if (!mSelectedWidgetList.isEmpty())
            mFocusedWidget = mSelectedWidgetList.first();
        else if (!mWidgetList.isEmpty())
            mFocusedWidget = mWidgetList.first();
        // The sound part keeps its own note of the focused site and channel, so it has to be told
        // whenever the focus changes here.
        noteAudioFocus();
    }
    return mFocusedWidget;
}

// Without a selection this gives the first view even if another one has the focus. Unlike
// focusedWithFallback, it leaves the stored focus alone.
IDPWidget* UCDisplayFrame::getFocusedDPWidget()
{
    if (mSelectedWidgetList.isEmpty())
        return mWidgetList.isEmpty() ? nullptr : mWidgetList.first();
    return mFocusedWidget ? mFocusedWidget : mSelectedWidgetList.first();
}

bool UCDisplayFrame::getFocusedPlayTime(QDateTime& time)
{
    IDPWidget* view = focusedWithFallback();
    ISite* site = view ? view->getISitePtr(0) : nullptr;
    if (!site)
        return false;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (!site->getPlayTimeByChannel(view->getChannel(0), &y, &mo, &d, &h, &mi, &s))
        return false;
    time = localDateTime(y, mo, d, h, mi, s);
    return true;
}

// Asks the view itself, not its site, and does not pick a focus when there is none.
bool UCDisplayFrame::getFocusedLastPlayTime(QDateTime& time)
{
    return mFocusedWidget && mFocusedWidget->getDateTime(time, 0);
}

bool UCDisplayFrame::getFocusedLastTimegoto(QDateTime& time)
{
    if (!mFocusedWidget) {
        // Only sets the focus for later calls; this one still reports no time, so a caller that
        // polls can get its answer next time round.
        focusedWithFallback();
        return false;
    }
    ISite* site = mFocusedWidget->getISitePtr(0);
    if (!mFocusedWidget->isPlaybackMode() || !site)
        return false;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (!site->getLastTimeGoto(&y, &mo, &d, &h, &mi, &s))
        return false;
    time = localDateTime(y, mo, d, h, mi, s);
    return true;
}

bool UCDisplayFrame::getFocusedSitePlayTime(QDateTime& time)
{
    if (!mFocusedWidget) {
        focusedWithFallback();
        return false;
    }
    ISite* site = mFocusedWidget->getISitePtr(0);
    if (!site)
        return false;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    // The time of the site as a whole; getFocusedPlayTime asks for that of the view's channel
    // instead.
    if (!site->getPlayTime(&y, &mo, &d, &h, &mi, &s))
        return false;
    time = localDateTime(y, mo, d, h, mi, s);
    return true;
}

// Live is also the answer when nothing is selected, when the view has no site and for any mode
// other than playback or backup file.
UCDisplayFrame::PLAYMODE UCDisplayFrame::getFocusedPlayMode()
{
    ISite* site = selectedSite();
    if (!site)
        return PLAYMODE_LIVE;
    const int mode = openModeOf(site);
    if (mode == OPENSITEPARAM::OPEN_PLAYBACK)
        return PLAYMODE_PLAYBACK;
    if (mode == OPENSITEPARAM::OPEN_BACKUP_FILE)
        return PLAYMODE_FILE;
    return PLAYMODE_LIVE;
}

bool UCDisplayFrame::getIsPBPaused()
{
    ISite* site = selectedSite();
    if (!site || openModeOf(site) == OPENSITEPARAM::OPEN_LIVE)
        return false;
    return isSiteHeld(site);
}

bool UCDisplayFrame::getPlaySpeed(int& speed)
{
    ISite* site = selectedSite();
    if (!site || openModeOf(site) == OPENSITEPARAM::OPEN_LIVE)
        return false;
    site->getSpeed(speed);
    // Speed belongs to the site, so every view whose first picture comes from it is recoloured,
    // selected or not. Polling the speed thus keeps the top bars up to date.
    for (IDPWidget* view : qAsConst(mWidgetList))
        if (view->getISitePtr(0) == site)
            setPlaySpeedColor(view, speed);
    return true;
}

bool UCDisplayFrame::getFocusedSiteId(unsigned long long& siteId)
{
    ISite* site = selectedSite();
    const OPENSITEPARAM* param = site ? site->getOpenSiteParam() : nullptr;
    if (!param)
        return false;
    siteId = param->siteId;
    return true;
}

bool UCDisplayFrame::getFocusedChannel(int& channel)
{
    if (mSelectedWidgetList.isEmpty() || !mSelectedWidgetList.first())
        return false;
    channel = mSelectedWidgetList.first()->getChannel(0);
    return true;
}

bool UCDisplayFrame::getFocusedSiteUrl(QString& url)
{
    ISite* site = selectedSite();
    const OPENSITEPARAM* param = site ? site->getOpenSiteParam() : nullptr;
    if (!param)
        return false;
    url = QString::fromStdString(param->siteUrl);
    return true;
}

void UCDisplayFrame::setPlaySpeedColor(IDPWidget* view, int speed)
{
    if (view)
        view->setTopBkColor(speedColor(speed));
}

namespace {

// One transport request on the selected view's site, which must not be live.
template <typename Request>
void onSelected(QList<IDPWidget*>& selected, Request request)
{
    // Only the first selected view counts, and its speed colour is cleared after the request.
    IDPWidget* view = selected.isEmpty() ? nullptr : selected.first();
    ISite* site = view ? view->getISitePtr(0) : nullptr;
    if (!site || openModeOf(site) == OPENSITEPARAM::OPEN_LIVE)
        return;
    request(site);
    view->setTopBkColor(kClear);
}

} // namespace

void UCDisplayFrame::requestPBPause()
{
    onSelected(mSelectedWidgetList, [](ISite* s) { s->requestPBPause(); });
}

void UCDisplayFrame::requestPBContinue()
{
    onSelected(mSelectedWidgetList, [](ISite* s) { s->requestPBContinue(); });
}

void UCDisplayFrame::requestPBFFrame()
{
    onSelected(mSelectedWidgetList, [](ISite* s) { s->requestPBFFStep(); });
}

void UCDisplayFrame::requestPBBFrame()
{
    onSelected(mSelectedWidgetList, [](ISite* s) { s->requestPBBWStep(); });
}

void UCDisplayFrame::requestPBFW()
{
    // The loop runs over a copy, so a change to the selection while a request is handled cannot
    // disturb it.
    const QList<IDPWidget*> selected = mSelectedWidgetList;
    for (IDPWidget* view : selected) {
        if (!view)
            continue;
        ISite* site = view->getISitePtr(0);
        if (!site || openModeOf(site) == OPENSITEPARAM::OPEN_LIVE)
            return;
        site->requestPBFW();
        view->setTopBkColor(kClear);
    }
}

void UCDisplayFrame::requestPBRW()
{
    const QList<IDPWidget*> selected = mSelectedWidgetList;
    for (IDPWidget* view : selected) {
        ISite* site = view ? view->getISitePtr(0) : nullptr;
        if (!site || openModeOf(site) == OPENSITEPARAM::OPEN_LIVE)
            continue;
        site->requestPBRW();
        view->setTopBkColor(kClear);
    }
}

void UCDisplayFrame::requestPBChangeSpeed(int speed, bool flag)
{
    const QList<IDPWidget*> selected = mSelectedWidgetList;
    for (IDPWidget* view : selected) {
        ISite* site = view ? view->getISitePtr(0) : nullptr;
        if (!site || openModeOf(site) == OPENSITEPARAM::OPEN_LIVE)
            continue;
        site->requestPBChangeSpeed(speed, flag);
        setPlaySpeedColor(view, speed);
    }
}

// Seeks the sites of the selected views one after another. A live site or a failed time lookup
// ends the walk with false, but sites already sent to their new time stay there. Views without a
// site are skipped, and an empty selection returns true with the time untouched.
bool UCDisplayFrame::gotoRecordedEnd(QDateTime& time, bool latest)
{
    const QList<IDPWidget*> selected = mSelectedWidgetList;
    for (IDPWidget* view : selected) {
        ISite* site = view ? view->getISitePtr(0) : nullptr;
        if (!site)
            continue;
        if (openModeOf(site) == OPENSITEPARAM::OPEN_LIVE)
            return false;
        // Answered for the first selected view's site, whichever view the loop is at.
        if (latest)
            time = QDateTime::currentDateTime();
        if (!(latest ? getLatestRecordedTime(time) : getOldestRecordedTime(time)))
            return false;
        seek(site, time);
    }
    return true;
}

bool UCDisplayFrame::requestPBGotoLast(QDateTime& time)
{
    return gotoRecordedEnd(time, true);
}

bool UCDisplayFrame::requestPBGotoFirst(QDateTime& time)
{
    return gotoRecordedEnd(time, false);
}

// Must be called from within paintEvent, since a QPainter may only draw on a widget there.
void UCDisplayFrame::drawGrid()
{
    if (!mIsDragEnter || !mLayout)
        return;
    QPainter painter(this);
    mLayout->drawDragGrid(&painter);
    mLayout->drawDragEnter(&painter, mDragPos, mDragWidget);
    painter.end();
}

void UCDisplayFrame::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (mIsDragEnter && mFrameType != FRAME_TYPE_FIXED)
        drawGrid();
    if (mLongPressWidget && mLayout) {
        QPainter painter(this);
        mLayout->drawSiteGroup(&painter, mLongPressWidget);
    }
    if (mIsRubberBand && mSelectRectWidget) {
        const QPoint a = mapFromGlobal(mRubberStart);
        const QPoint b = mapFromGlobal(mRubberEnd);
        // The drag can run in any direction, so the corners are sorted first: from (300, 200) to
        // (100, 250) the rectangle spans (100, 200) to (300, 250). The points are kept in screen
        // coordinates and mapped to the tab at each paint.
        mSelectRectWidget->setGeometry(QRect(QPoint(qMin(a.x(), b.x()), qMin(a.y(), b.y())),
                                             QPoint(qMax(a.x(), b.x()), qMax(a.y(), b.y()))));
    }
}

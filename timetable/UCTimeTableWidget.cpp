// Construction, layout of the overlays, the play time and the span operations of the time table.
// Mouse handling and the backup marks are in UCTimeTableWidgetMouse.cpp, the record bars of a
// backup folder in ...Folder.cpp, the thumbnail row in ...Thumb.cpp and the site cache in ...Cache.cpp.
#include "UCTimeTableWidget.h"

#include "CConfiguration.h"
#include "UCTimeTableGraphicsView.h"
#include "UCWidgetUtility.h"
#include "VantorResources.h"

#include <QDir>
#include <QFont>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>

const int UCTimeTableWidget::mThumbWidth = 72;
const int UCTimeTableWidget::mThumbHeight = 54;
const int UCTimeTableWidget::mIndicatorWidth = 8;
const int UCTimeTableWidget::mLeftMargin = 5;
const int UCTimeTableWidget::mRightMargin = 5;
const int UCTimeTableWidget::mTopMargin = 50;
const int UCTimeTableWidget::mBottomMargin = 0;
const int UCTimeTableWidget::mTimetableViewHeight = 80;
const int UCTimeTableWidget::mBackupIndicatorWidth = 16;
const int UCTimeTableWidget::mBackupIndicatorHeight = 80;

namespace {

// Pads with a leading zero, so 7 gives 07; longer numbers are not cut.
QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// The picture stretches with the label, so setting a geometry is enough to resize an indicator.
QLabel* scaledLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setScaledContents(true);
    return label;
}

} // namespace

// Creates the overlays as children, which Qt deletes with the widget. They get their working
// positions later, from slotResizeEndTimer() once the size has settled.
UCTimeTableWidget::UCTimeTableWidget(QWidget* parent)
    : QWidget(parent)
{
    VantorResources::init();
    setAttribute(Qt::WA_MouseTracking);

    mBackground = new QWidget(this);
    mBackground->setObjectName(QStringLiteral("TimeTableWidgetBK"));

    mPlayIndicator = scaledLabel(this);
    UCWidgetUtility::addImgToQLable(mPlayIndicator, skinImagePath(QStringLiteral("time_line.png")));

    mStartIndicator = scaledLabel(this);
    UCWidgetUtility::addImgToQLable(mStartIndicator, QStringLiteral(":/OSTREL/images/time_line_S.png"));
    mStartIndicator->hide();

    mEndIndicator = scaledLabel(this);
    UCWidgetUtility::addImgToQLable(mEndIndicator, QStringLiteral(":/OSTREL/images/time_line_E.png"));
    mEndIndicator->hide();

    mPlayTimeLabel = new QLabel(this);
    mPlayTimeLabel->setStyleSheet(
        QStringLiteral("background-image:url(%1);font-size:10px;color:white;qproperty-alignment: AlignCenter;")
            .arg(skinImagePath(QStringLiteral("time_line_1.png"))));
    QFont font = mPlayTimeLabel->font();
    font.setFamily(QStringLiteral("Tahoma"));
    mPlayTimeLabel->setFont(font);

    mShowHideButton = new QPushButton(this);
    mShowHideButton->setStyleSheet(QStringLiteral("QPushButton{background:transparent;}"));
    mShowHideButton->setMaximumWidth(53);
    mShowHideButton->setMaximumHeight(13);
    QIcon icon;
    icon.addFile(QStringLiteral(":/OSTREL/images/hidden_bt_bottom_nor.png"), QSize(), QIcon::Normal, QIcon::Off);
    mShowHideButton->setIcon(icon);
    mShowHideButton->setIconSize(QSize(53, 13));
    mShowHideButton->setFlat(true);
    mShowHideButton->hide();

    mLiveIndicator = scaledLabel(this);
    UCWidgetUtility::addImgToQLable(mLiveIndicator, skinImagePath(QStringLiteral("time_live_line.png")));
    // These labels lie over the timeline and would take its mouse events; the filter lets this
    // widget see them first.
    for (QLabel* overlay : {mPlayIndicator, mStartIndicator, mEndIndicator, mPlayTimeLabel, mLiveIndicator})
        overlay->installEventFilter(this);

    connect(&mOneSecTimer, &QTimer::timeout, this, &UCTimeTableWidget::slotOneSecTimer);
    connect(&mRecTimeTimer, &QTimer::timeout, this, &UCTimeTableWidget::slotRetriveRecStartEndDateTime);
    connect(&mResizeTimer, &QTimer::timeout, this, &UCTimeTableWidget::slotResizeEndTimer);
    connect(&mUpdateTimer, &QTimer::timeout, this, &UCTimeTableWidget::slotUpdate);
    // The view's signal of the same name is forwarded to this one, so a change in the view ends in
    // setPlayTime() without a time, which places the indicator again for the last play time.
    connect(this, &UCTimeTableWidget::signalSetPlayTime, this, qOverload<>(&UCTimeTableWidget::setPlayTime));
    mOneSecTimer.start(1000);
    mRecTimeTimer.start(120000);

    mBackupRange = new QWidget(this);
    mBackupRange->setStyleSheet(QStringLiteral("background: rgba(255, 255, 0, 20%);"));
    // With this attribute close() deletes the widget while mBackupRange still points to it, so
    // take it off the screen with hide().
    mBackupRange->setAttribute(Qt::WA_DeleteOnClose);
    mBackupRange->hide();

    // A database that cannot be opened is not reported here; the site road then finds no site.
    mDBManager.openDB(CDBManager::getDBPath(QDir::homePath()).toUtf8().constData(), false);
}

UCTimeTableWidget::~UCTimeTableWidget()
{
    mUpdateTimer.stop();
    mResizeTimer.stop();
    mOneSecTimer.stop();
    mRecTimeTimer.stop();
    mDBManager.db.close();
}

// Null is accepted and leaves the widget without a view; timeAt() and xOfTime() then return false
// and the span calls do nothing.
void UCTimeTableWidget::setTimeTableView(UCTimeTableGraphicsView* view)
{
    if (mTimeTableView)
        disconnect(mTimeTableView, nullptr, this, nullptr);
    mTimeTableView = view;
    if (!mTimeTableView)
        return;
    connect(mTimeTableView, &UCTimeTableGraphicsView::signalTameTableViewClear, this,
            &UCTimeTableWidget::slotResteFocus);
    connect(mTimeTableView, &UCTimeTableGraphicsView::signalRequestThumb, this,
            &UCTimeTableWidget::signalRequestThumb);
    connect(mTimeTableView, &UCTimeTableGraphicsView::signalStartEndTimeExtension, this,
            &UCTimeTableWidget::signalStartEndTimeExtension);
    connect(mTimeTableView, &UCTimeTableGraphicsView::signalSetPlayTime, this,
            &UCTimeTableWidget::signalSetPlayTime);
    connect(mTimeTableView, &UCTimeTableGraphicsView::signalRequestBackupIndicatorMoved, this,
            &UCTimeTableWidget::signalRequestBackupIndicatorMoved);
    // The wheel and drags of the timeline, and the user's own use of its scroll bar.
    connect(mTimeTableView, &UCTimeTableGraphicsView::signalRequestBackupIndicatorMoved, this,
            &UCTimeTableWidget::noteUserMovedTimeline);
    // actionTriggered comes from user actions, not from setValue(), so scrolling done by code that
    // way does not count as the user looking elsewhere.
    connect(mTimeTableView->horizontalScrollBar(), &QAbstractSlider::actionTriggered, this,
            &UCTimeTableWidget::noteUserMovedTimeline);
}

// The profile is matched case-sensitively and wins over the skin. With no match, skin 1 turns
// time_line.png into :/OSTREL/images/light/time_line.png, and a skin other than 1 or 2 uses the
// images folder itself.
QString UCTimeTableWidget::skinImagePath(const QString& name)
{
    const QString profile = configuration.getOEMString(-1);
    QString folder;
    if (profile.contains(QLatin1String("solvane"), Qt::CaseSensitive))
        folder = QStringLiteral("solvane/");
    else if (profile.contains(QLatin1String("lumis"), Qt::CaseSensitive))
        folder = QStringLiteral("lumis/");
    else if (configuration.lookSkin() == 1)
        folder = QStringLiteral("light/");
    else if (configuration.lookSkin() == 2)
        folder = QStringLiteral("gray/");
    return QStringLiteral(":/OSTREL/images/") + folder + name;
}

// Month and day stay unpadded while the clock is padded: month 3 stays 3, but 9:05:02 becomes
// 09:05:02. The month name is English whatever the system locale. A DATE_FORMAT other than 0 or 1
// gives an empty text, without the clock.
QString UCTimeTableWidget::playTimeText(const QDateTime& t)
{
    const QDate d = t.date();
    const QTime c = t.time();
    QString text;
    if (configuration.DATE_FORMAT == 0) {
        text = QStringLiteral("%1/%2/%3\r\n").arg(d.year()).arg(d.month()).arg(d.day());
    } else if (configuration.DATE_FORMAT == 1) {
        if (configuration.LANGUAGE == 1)
            text = QStringLiteral("%1/%2/%3\r\n").arg(d.month()).arg(d.day()).arg(d.year());
        else
            text = QStringLiteral("%1 %2, %3\r\n")
                       .arg(QLocale(QLocale::English, QLocale::UnitedStates).monthName(d.month(), QLocale::ShortFormat))
                       .arg(d.day())
                       .arg(d.year());
    } else {
        return QString();
    }
    return text + QStringLiteral("%1:%2:%3").arg(twoDigits(c.hour()), twoDigits(c.minute()), twoDigits(c.second()));
}

// ---- Geometry ----

QRect UCTimeTableWidget::liveIndicatorRect() const
{
    const QMargins m = layout() ? layout()->contentsMargins() : QMargins();
    return QRect(width() - m.right() + 1, m.top(), 27, 85);
}

int UCTimeTableWidget::indicatorHeight() const
{
    // bottom() is the last row inside the rectangle: with a top of 50 and a height of 85 it is
    // 134, which gives 80. The live indicator must have its geometry by now, even if it is hidden.
    return mLiveIndicator->geometry().bottom() - 54;
}

// x is the left edge, not the middle. The label comes last because it follows the position left
// after clamping.
void UCTimeTableWidget::placePlayIndicator(int x)
{
    mPlayIndicator->setGeometry(x, mTopMargin, mIndicatorWidth, indicatorHeight());
    clampPlayIndicator();
    placePlayTimeLabel();
}

// The right limit is the spot stored by resetIndicatorPos(), which must have run first, as the
// limit starts at 0. On the left, an x of -1 becomes -4, so the middle of the 8 pixel indicator
// stands on the widget's edge.
void UCTimeTableWidget::clampPlayIndicator()
{
    const int h = indicatorHeight();
    if (mIndicatorLimit.x() < mPlayIndicator->x())
        mPlayIndicator->setGeometry(mIndicatorLimit.x(), mIndicatorLimit.y(), mIndicatorWidth, h);
    else if (mPlayIndicator->x() < 0)
        mPlayIndicator->setGeometry(-mIndicatorWidth / 2, mTopMargin, mIndicatorWidth, h);
}

void UCTimeTableWidget::placePlayTimeLabel()
{
    const int x = mPlayIndicator->x();
    // Keeps the 80 pixel label inside the widget. At a width of 800, an x of 30 gives 0, 300 gives
    // 260, and 790 gives 720 instead of 750.
    const int l = x <= 40 ? 0 : qMin(x - 40, width() - 80);
    mPlayTimeLabel->setGeometry(l, mPlayIndicator->y() - 32, 80, 32);
    if (mShowHideButton && !mShowHideButton->isHidden())
        placeShowHideButton();
}

// Parks the indicator at the right end and stores that spot as the limit for later placing, so it
// has to run again after a change of width. With a width of 800 and a right margin of 5 the limit
// is x 792.
void UCTimeTableWidget::resetIndicatorPos()
{
    const int right = layout() ? layout()->contentsMargins().right() : 0;
    mPlayIndicator->setGeometry(width() - right - 3, mTopMargin, mIndicatorWidth, indicatorHeight());
    mPlayIndicator->show();
    mPlayIndicator->raise();
    mIndicatorLimit = mPlayIndicator->geometry().topLeft();
    mLiveRect = mLiveIndicator->geometry();
    placePlayTimeLabel();
    mPlayTimeLabel->show();
    mPlayTimeLabel->raise();
}

void UCTimeTableWidget::showHideButton(bool show)
{
    if (!show) {
        mShowHideButton->hide();
        return;
    }
    mShowHideButton->show();
    placeShowHideButton();
    mShowHideButton->raise();
}

// Right edge at half the view's width, directly above the view; while the play-time bubble
// stands there, beside the bubble, which would otherwise cover all but a sliver of it.
void UCTimeTableWidget::placeShowHideButton()
{
    const int viewWidth = mTimeTableView ? mTimeTableView->width() : 0;
    const int viewTop = mTimeTableView ? mTimeTableView->y() : 0;
    const QSize s = mShowHideButton->size().boundedTo(mShowHideButton->maximumSize());
    // With a view 800 wide at y 50 and a button of 53 by 13, the top left corner is (347, 37).
    QRect place(viewWidth / 2 - s.width(), viewTop - s.height(), s.width(), s.height());
    // An empty rectangle intersects nothing, so a hidden bubble leaves the button where it is.
    const QRect bubble = mPlayTimeLabel->isHidden() ? QRect() : mPlayTimeLabel->geometry();
    if (place.intersects(bubble)) {
        place.moveLeft(bubble.right() + 1);
        // No room to the right of the bubble: the button goes to its left side instead.
        if (place.right() >= width())
            place.moveRight(bubble.left() - 1);
    }
    mShowHideButton->setGeometry(place);
}

void UCTimeTableWidget::showLiveIndicator(bool show)
{
    // The geometry is set even when hiding, because indicatorHeight() and resetIndicatorPos() read
    // it from the hidden label.
    mLiveIndicator->setGeometry(liveIndicatorRect());
    if (show) {
        mLiveIndicator->raise();
        mLiveIndicator->show();
    } else {
        mLiveIndicator->hide();
    }
}

// The view works in its viewport's coordinates; the overlays lie in the widget's.
QPoint UCTimeTableWidget::toViewPos(QPoint widgetPos) const
{
    // Uses the view unchecked, so callers go through timeAt() or xOfTime(), which test it first.
    // Global coordinates work however deep the viewport is nested.
    QWidget* viewport = mTimeTableView->viewport();
    return viewport->mapFromGlobal(mapToGlobal(widgetPos));
}

int UCTimeTableWidget::fromViewX(QPoint viewPos) const
{
    QWidget* viewport = mTimeTableView->viewport();
    return mapFromGlobal(viewport->mapToGlobal(viewPos)).x();
}

bool UCTimeTableWidget::timeAt(QPoint widgetPos, QDateTime& time) const
{
    return mTimeTableView && mTimeTableView->getTimeByPos(toViewPos(widgetPos), time);
}

bool UCTimeTableWidget::xOfTime(const QDateTime& time, int& x) const
{
    QPoint p;
    if (!mTimeTableView || !mTimeTableView->getPosByTime(time, p))
        return false;
    // Written only on success; the caller's x stays as it was when the view has no position for
    // the time.
    x = fromViewX(p);
    return true;
}

void UCTimeTableWidget::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    mBackground->setGeometry(0, 72, width(), height());
    // Each resize starts the second anew, so the costlier relayout runs once, after the size has
    // been still for that long.
    mResizeTimer.stop();
    mResizeTimer.start(1000);
}

void UCTimeTableWidget::slotResizeEndTimer()
{
    mResizeTimer.stop();
    if (mThumbMode) {
        removeThumb();
        createThumb();
    }
    // The order matters from here: the live indicator's rectangle depends on these margins, and
    // the play indicator's height and limit depend on that rectangle.
    if (layout())
        layout()->setContentsMargins(mLeftMargin, mTopMargin, mRightMargin, 0);
    showLiveIndicator(false);
    showHideButton(!mThumbMode);
    resetIndicatorPos();
    if (mThumbMode && mSiteId != -1)
        emit signalRequestThumb();
}

// ---- Play time ----

void UCTimeTableWidget::setPlayTime()
{
    setPlayTime(QDateTime());
}

// An invalid t means the last play time again. mSkipCount is the number of coming calls that leave
// the label and an indicator inside the span alone: at 2, two calls pass and the third updates
// them. Calls made during a drag do not use up the count.
void UCTimeTableWidget::setPlayTime(QDateTime t)
{
    if (t.isValid()) {
        // Must come before mLastPlayTime is overwritten, since following depends on whether the
        // previous time was in sight.
        followPlayTime(mLastPlayTime, t);
        mLastPlayTime = t;
    } else {
        t = mLastPlayTime;
    }
    // During a drag the new time is only remembered; the indicator stays where the user holds it.
    if (mDragPlay)
        return;
    // Before the first play time there is nothing to show (a zoom asks for the last one again).
    if (!t.isValid()) {
        if (mSkipCount > 0)
            --mSkipCount;
        return;
    }
    if (mSkipCount == 0)
        mPlayTimeLabel->setText(playTimeText(t));

    QDateTime first, last;
    const bool markers = mTimeTableView && mTimeTableView->getStartEndMarkerTime(first, last);
    // Without a marker span no time can be mapped to a position, so the indicator waits at the
    // right end.
    if (!markers && mSkipCount == 0)
        resetIndicatorPos();

    // Times outside the span go to the nearer end even while calls are being skipped: later ones
    // to the right limit, earlier ones to the left edge.
    if (markers && (t < first || last < t)) {
        const int h = indicatorHeight();
        if (last < t)
            mPlayIndicator->setGeometry(mIndicatorLimit.x(), mIndicatorLimit.y(), mIndicatorWidth, h);
        else
            mPlayIndicator->setGeometry(-mIndicatorWidth / 2, mTopMargin, mIndicatorWidth, h);
        placePlayTimeLabel();
    } else if (markers && mSkipCount == 0) {
        int x = 0;
        // The indicator's middle stands on the time.
        if (xOfTime(t, x))
            placePlayIndicator(x - mIndicatorWidth / 2);
        else
            resetIndicatorPos();
    }
    if (mSkipCount > 0)
        --mSkipCount;
}

// A zoomed timeline scrolls with playback while the play time was in sight; one the user took
// elsewhere (scrolled or zoomed away from the play time) is left there for a while, then it
// comes back to the play time.
void UCTimeTableWidget::followPlayTime(const QDateTime& previous, const QDateTime& next)
{
    // The timeline must not scroll under a pressed mouse or a drag, nor while updates are being
    // skipped.
    if (!mTimeTableView || mDragPlay || mPressed || mSkipCount > 0)
        return;
    const bool userLooksElsewhere = mUserMovedTimeline.isValid() && mUserMovedTimeline.elapsed() < kUserLookMs;
    // If the previous time was in sight, the view follows even right after a scroll. If it was
    // not, a scroll 3 seconds ago leaves the view alone, and one 6 seconds ago lets it return.
    if (mTimeTableView->isTimeInSight(previous) || !userLooksElsewhere)
        mTimeTableView->keepTimeInSight(next);
}

void UCTimeTableWidget::noteUserMovedTimeline()
{
    // Starting again resets the clock, so each further move gives the user the full wait.
    mUserMovedTimeline.start();
}

void UCTimeTableWidget::slotOneSecTimer()
{
    // Whatever is raised last lies on top, so the thumbnails go first and end up below the
    // indicators.
    raiseThumbs();
    mPlayIndicator->raise();
    mPlayTimeLabel->raise();
    mStartIndicator->raise();
    mEndIndicator->raise();
    if (!mTimeTableView)
        return;
    // Raised again after the start and end marks, so that the play indicator and then its label
    // end above them.
    mPlayIndicator->raise();
    mPlayTimeLabel->raise();
    QDateTime time;
    // Probes the timeline at the indicator's middle, halfway down the live rectangle stored by
    // resetIndicatorPos().
    const QPoint probe(mPlayIndicator->x() + mPlayIndicator->width() / 2, (mLiveRect.top() + mLiveRect.bottom()) / 2);
    // setPlayTime() leaves the label alone during a drag, so here it gets the time under the
    // indicator instead.
    if (timeAt(probe, time) && mDragPlay)
        mPlayTimeLabel->setText(playTimeText(time));
}

void UCTimeTableWidget::slotRetriveRecStartEndDateTime()
{
    emit signalRequestRecStartEndDateTime();
}

// Drops both the folder and the site, so span calls that carry a real site id are ignored until a
// new focus is set.
void UCTimeTableWidget::slotResteFocus()
{
    mFolderPath.clear();
    mChannel = -1;
    mSiteId = -1;
}

// ---- Span ----

void UCTimeTableWidget::setStartEndRecordTime(long long siteId, int, QDateTime start, QDateTime end)
{
    // An answer for a site that is no longer shown is dropped; the channel plays no part in the
    // check.
    if (siteId != mSiteId)
        return;
    if (mTimeTableView)
        mTimeTableView->reset(start, end, true);
    if (mThumbMode)
        emit signalRequestThumb();
}

void UCTimeTableWidget::changeStartEndRecordTime(long long siteId, int, QDateTime start, QDateTime end)
{
    if (siteId == mSiteId && mTimeTableView)
        mTimeTableView->changeStartEndTime(start, end);
}

// start and end stay untouched when the site differs or there is no view, so the caller should set
// them beforehand.
void UCTimeTableWidget::getStartEndRecordTime(long long siteId, int, QDateTime& start, QDateTime& end)
{
    if (siteId == mSiteId && mTimeTableView)
        mTimeTableView->getStartEndTime(start, end);
}

void UCTimeTableWidget::getStartEndRealTime(long long siteId, int, QDateTime& start, QDateTime& end)
{
    if (siteId == mSiteId && mTimeTableView)
        mTimeTableView->getStartEndRecTime(start, end);
}

// Unlike setStartEndRecordTime(), this sets the span whatever site is shown and asks for no
// thumbnails.
void UCTimeTableWidget::reset(QDateTime start, QDateTime end)
{
    if (mTimeTableView)
        mTimeTableView->reset(start, end, true);
}

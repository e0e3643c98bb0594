// The thumbnail row of the time table: labels from the right end leftwards, each standing for the
// time under its centre when a record bar lies there.
#include "UCTimeTableWidget.h"

#include "UCThumbWidget.h"
#include "UCTimeTableGraphicsView.h"

#include <QLabel>
#include <QPushButton>

// Adds a row of labels without removing an earlier one, which is why clearThumb calls removeThumb
// first.
void UCTimeTableWidget::createThumb()
{
    if (!mTimeTableView)
        return;
    const int w = width();
    // Rounds up so the row reaches the left edge. A width of 300 gives 5 labels with left edges at
    // 224, 152, 80, 8 and -64, the last one partly outside; a width of 0 gives none.
    const int n = (72 + w - 1) / 72;
    for (int i = 0; i < n; ++i) {
        const int d = w - 72 * i;
        auto* thumb = new UCThumbWidget(this);
        thumb->setScaledContents(true);
        thumb->setGeometry(d - 76, 2, 70, 52);
        // A child created after its parent is on screen stays hidden until it is shown explicitly.
        thumb->show();
        thumb->raise();
        connect(thumb, &UCThumbWidget::signalThumbClicked, this, &UCTimeTableWidget::slotThumbClicked);
        mThumbList.append(thumb);
    }
    // The new labels were raised one by one, so the play indicator and its time must be lifted
    // above them again.
    mPlayIndicator->raise();
    mPlayTimeLabel->raise();
}

void UCTimeTableWidget::removeThumb()
{
    qDeleteAll(mThumbList);
    mThumbList.clear();
    mPlayIndicator->raise();
    mPlayTimeLabel->raise();
}

void UCTimeTableWidget::clearThumb()
{
    removeThumb();
    createThumb();
}

void UCTimeTableWidget::setSnapShotShowHide(bool show)
{
    mThumbMode = show;
    if (show) {
        mShowHideButton->hide();
        for (UCThumbWidget* thumb : qAsConst(mThumbList))
            thumb->show();
    } else {
        showHideButton(true);
        for (UCThumbWidget* thumb : qAsConst(mThumbList))
            thumb->hide();
    }
    slotResizeEndTimer();
}

// Appends to times without emptying it. True can come with nothing added, when no label lies over
// a record bar.
bool UCTimeTableWidget::requestThumb(long long siteId, int channel, QList<QDateTime>& times)
{
    if (!mTimeTableView)
        return false;
    for (UCThumbWidget* thumb : qAsConst(mThumbList)) {
        // The label's centre in the view's own coordinates; only x matters there.
        const QPoint c(toViewPos(QPoint(thumb->x() + thumb->width() / 2, 0)).x(), 0);
        RecordDataItem::RECTYPE type;
        if (!mTimeTableView->getRecByPos(c, type))
            continue;
        QDateTime t;
        if (!mTimeTableView->getTimeByPos(c, t))
            continue;
        // The label and the caller's list get the same time, which putImage later uses to find the
        // label again.
        thumb->setRequest(siteId, channel, t);
        times.append(t);
    }
    return true;
}

void UCTimeTableWidget::putImage(long long siteId, int channel, char* data, int length, QDateTime requestTime,
                                 QDateTime imageTime)
{
    // The search does not stop at the first match, so labels with equal requests share the
    // picture.
    for (UCThumbWidget* thumb : qAsConst(mThumbList))
        if (thumb->matches(siteId, channel, requestTime))
            thumb->putImage(data, length, imageTime);
    mPlayIndicator->raise();
    mPlayTimeLabel->raise();
}

void UCTimeTableWidget::raiseThumbs()
{
    for (UCThumbWidget* thumb : qAsConst(mThumbList))
        thumb->raise();
}

void UCTimeTableWidget::slotThumbClicked(QDateTime time)
{
    // Like a click on the timeline.
    mSkipCount = 2;
    emit signalIndicatorMoved(0, time);
}

// The thumbnail row of the time table. The row's labels are not built yet: the row stays empty,
// thumbnail mode stays off and no picture is asked for.
#include "UCTimeTableWidget.h"

#include <QLabel>
#include <QPushButton>

void UCTimeTableWidget::createThumb()
{
}

void UCTimeTableWidget::removeThumb()
{
    mPlayIndicator->raise();
    mPlayTimeLabel->raise();
}

void UCTimeTableWidget::clearThumb()
{
    removeThumb();
    createThumb();
}

void UCTimeTableWidget::setSnapShotShowHide(bool)
{
}

bool UCTimeTableWidget::requestThumb(long long, int, QList<QDateTime>&)
{
    return false;
}

void UCTimeTableWidget::putImage(long long, int, char*, int, QDateTime, QDateTime)
{
}

void UCTimeTableWidget::raiseThumbs()
{
}

void UCTimeTableWidget::slotThumbClicked(QDateTime time)
{
    // Like a click on the timeline.
    mSkipCount = 2;
    emit signalIndicatorMoved(0, time);
}

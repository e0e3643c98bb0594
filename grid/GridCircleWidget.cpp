// Busy circles of the grid drawn by the alarm marker.
#include "GridCircleWidget.h"

#include "IGridView.h"

GridCircleWidget::GridCircleWidget(QWidget* parent)
    : CircleWidget(parent)
{
    // Passes the base widget's close signal on as the interface's end report; with no handler set,
    // the end goes unreported.
    connect(this, &CircleWidget::signalCloseCircleWidget, this, [this](CircleWidget*) {
        // A copy: the handler may replace itself or schedule this circle's deletion.
        const ClosedHandler handler = mClosedHandler;
        if (handler)
            handler(this);
    });
}

void GridCircleWidget::install()
{
    SetGridCircleFactory([](QWidget* parent) -> IGridCircle* { return new GridCircleWidget(parent); });
}

void GridCircleWidget::setClosedHandler(ClosedHandler handler)
{
    mClosedHandler = std::move(handler);
}

void GridCircleWidget::stop()
{
    CircleWidget::stop();
}

void GridCircleWidget::setRectWidget(IGridView** view)
{
    // Keeps the address of the caller's pointer, not the view itself, so that pointer variable
    // must outlive the following. A null argument or an empty slot keeps the former target.
    if (view && *view)
        mGridView = view;
    placeAroundView();
}

bool GridCircleWidget::followedGeometry(QRect& rect)
{
    // The slot is read afresh on each call, so a view cleared by its owner shows up here as false.
    if (!mGridView || !*mGridView)
        return false;
    rect = (*mGridView)->geometry();
    return true;
}

void GridCircleWidget::setDuration(int milliseconds)
{
    CircleWidget::setDuration(milliseconds);
}

void GridCircleWidget::setAntialiased(bool on)
{
    CircleWidget::setAntialiased(on);
}

void GridCircleWidget::setAnimation(bool on)
{
    CircleWidget::setAnimation(on);
}

void GridCircleWidget::setTextEnable(bool on, QString text)
{
    CircleWidget::setTextEnable(on, text);
}

bool GridCircleWidget::isAnimating()
{
    return CircleWidget::isAnimating();
}

bool GridCircleWidget::isTextEnabled()
{
    return CircleWidget::isTextMode();
}

void GridCircleWidget::showRaised()
{
    show();
    raise();
}

void GridCircleWidget::deleteLater()
{
    // Both bases have a deleteLater; naming QObject's queues the deletion, where an unqualified
    // call would recurse.
    QObject::deleteLater();
}

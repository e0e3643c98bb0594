// A busy circle drawn around a view of the grid for a while, optionally with a text. The grid
// creates them through CreateGridCircle, so the widget that draws them can come from elsewhere.
#pragma once

#include <QString>

#include <functional>

class IGridView;
class QWidget;

class IGridCircle
{
public:
    // Called when the circle has ended by itself or by stop().
    using ClosedHandler = std::function<void(IGridCircle*)>;

    virtual ~IGridCircle() = default;

    virtual void setClosedHandler(ClosedHandler handler) = 0;
    // Hides the circle, stops its timer, clears both flags and reports the end.
    virtual void stop() = 0;
    // Follows the view held in *view; the circle ends once that pointer is null.
    virtual void setRectWidget(IGridView** view) = 0;
    virtual void setDuration(int milliseconds) = 0;
    virtual void setAntialiased(bool on) = 0;
    virtual void setAnimation(bool on) = 0;
    virtual void setTextEnable(bool on, QString text) = 0;
    virtual bool isAnimating() = 0;
    virtual bool isTextEnabled() = 0;
    virtual void showRaised() = 0;
    // Deletion from the circle's own report must wait for the event loop.
    virtual void deleteLater() = 0;
};

using GridCircleFactory = std::function<IGridCircle*(QWidget* parent)>;

// Null while no factory is set: the grid then shows no circles.
IGridCircle* CreateGridCircle(QWidget* parent);
// The program sets its circle widget here once at start-up; an empty function removes it.
void SetGridCircleFactory(GridCircleFactory factory);

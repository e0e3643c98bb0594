// The grid's busy circle drawn by the tiles' alarm marker: the marker follows a grid view
// instead of a tile and reports its end to the grid's handler.
#pragma once

#include "CircleWidget.h"
#include "IGridCircle.h"

class GridCircleWidget : public CircleWidget, public IGridCircle
{
    Q_OBJECT
public:
    explicit GridCircleWidget(QWidget* parent);

    // Makes the grid draw its circles with this widget; the program calls it once at start-up.
    static void install();

    void setClosedHandler(ClosedHandler handler) override;
    void stop() override;
    using CircleWidget::setRectWidget;
    void setRectWidget(IGridView** view) override;
    void setDuration(int milliseconds) override;
    void setAntialiased(bool on) override;
    void setAnimation(bool on) override;
    void setTextEnable(bool on, QString text) override;
    bool isAnimating() override;
    bool isTextEnabled() override;
    void showRaised() override;
    void deleteLater() override;

protected:
    bool followedGeometry(QRect& rect) override;

private:
    IGridView** mGridView = nullptr;
    ClosedHandler mClosedHandler;
};

// A rectangle on one of a tile's area editors that the user moves by dragging and resizes from
// its lower right corner. The editors' item classes add their close button and look.
#pragma once

#include <QLabel>
#include <QRect>

class OverlayRectItem : public QLabel
{
    Q_OBJECT
public:
    // Side of the square at the lower right corner that resizes instead of moving.
    static constexpr int RESIZE_CORNER = 19;
    // Smallest size a resize leaves, so that an item stays visible and can be grabbed again.
    static constexpr int MIN_SIZE = 20;

    explicit OverlayRectItem(QWidget* parent);

    // The geometry last set by the editor or by moving and resizing.
    QRect storedGeometry() const { return mGeometry; }
    void setStoredGeometry(const QRect& rect) { mGeometry = rect; }
    bool isMoved() const { return mMoved; }
    bool isResizing() const { return mResizing; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    QWidget* mParent = nullptr;
    bool mMoved = false;
    QRect mGeometry;
    QRect mResizeStart;
    bool mResizing = false;
    int mPressX = 0;
    int mPressY = 0;

private:
    bool inResizeCorner(const QPoint& p) const;
};

// The area rectangle editor: a transparent layer over a tile on which the user draws numbered
// rectangles by dragging; it reports them, with their start and closing times, as a list.
#pragma once

#include "IDP_SELECTION_RECT.h"

#include <QDateTime>
#include <QFrame>
#include <QList>
#include <QPoint>

class DrawRectItem;

class DragRectWidget : public QFrame
{
    Q_OBJECT
public:
    // Smallest rectangle a drag leaves behind.
    static constexpr int MIN_SIZE = 20;

    explicit DragRectWidget(QWidget* parent);
    ~DragRectWidget() override;

    // Rebuilt on every call and owned by the layer.
    QList<IDP_SELECTION_RECT>* getDrawRectList();
    void displayDrawRectList(QList<IDP_SELECTION_RECT>* list, bool geometryOnly);

    // The time stamped into rectangles when they are accepted and closed: the owner's shown time.
    void setCurrentTime(const QDateTime& time) { mCurrentTime = time; }
    QDateTime currentTime() const { return mCurrentTime; }
    // Accepted rectangles in creation order, closed ones included.
    const QList<DrawRectItem*>& items() const { return mItems; }
    int counter() const { return mCounter; }

signals:
    void signalNewDragRect(int number);
    void signalSetDrawRectList(QList<IDP_SELECTION_RECT>* list);
    void signalPressEvent(QMouseEvent* event);

public slots:
    void slotCloseButton(DrawRectItem* item);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    DrawRectItem* mCurrentItem = nullptr;
    QPoint mPressPoint{0, 0};
    int mCounter = 0;
    QDateTime mCurrentTime;
    QList<DrawRectItem*> mItems;
    QList<IDP_SELECTION_RECT> mResultList;
};

// The selection grid editor: a transparent layer over a tile divided into 16 x 12 cells. Dragged
// rectangles snap to whole cells; the selection travels as a text of 192 "1"/"0" fields.
#pragma once

#include "IDP_SELECTION_RECT.h"

#include <QFrame>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

class SelectItem;

class SelectWidget : public QFrame
{
    Q_OBJECT
public:
    static constexpr int COLUMNS = 16;
    static constexpr int ROWS = 12;
    static constexpr int MIN_SIZE = 20;

    explicit SelectWidget(QWidget* parent);
    ~SelectWidget() override;

    QString getSelectAreaString();
    void setSelectAreaString(QString text);
    void setImageSize(int width, int height, bool force);
    bool intersectsArea(QRect rect);
    bool intersectsRect(QRect rect, bool remove);
    // Rebuilt on every call and owned by the layer.
    QList<IDP_SELECTION_RECT>* getDrawRectList();
    void displaySelectList(QList<IDP_SELECTION_RECT>* list);

    // Cell (column, row) of a surface of width x height; empty when the surface is too small.
    static QRect cellRect(int column, int row, int width, int height);

    const QList<SelectItem*>& items() const { return mItems; }
    const QList<QRect>& imageCells() const { return mImageCells; }
    bool isCellSelected(int column, int row) const { return mGrid[row][column]; }

signals:
    void signalSetDrawRectList(QList<IDP_SELECTION_RECT>* list);
    void signalPressEvent(QMouseEvent* event);

public slots:
    void slotCloseButton(SelectItem* item);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    SelectItem* newItem();
    // Removes and deletes every item whose stored geometry intersects rect; true when any went.
    bool removeIntersecting(const QRect& rect);
    void readText(const QString& text);

    bool mGrid[ROWS][COLUMNS] = {};
    SelectItem* mCurrentItem = nullptr;
    QPoint mPressPoint{0, 0};
    QList<SelectItem*> mItems;
    QList<QRect> mImageCells;
    QList<IDP_SELECTION_RECT> mResultList;
    QString mText;
    int mImageWidth = 0;
    int mImageHeight = 0;
};

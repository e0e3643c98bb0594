// The grid model of one display tab: rows of cells holding the tab's views (a view may span
// several cells), the cell geometry inside the tab's layout rectangle, placement, drop targets,
// resizing a view across cells, screen modes and busy circles. The GUI thread's alone: no lock.
#pragma once

#include <QColor>
#include <QEasingCurve>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

class IGridCircle;
class IGridView;
class QMainWindow;
class QPainter;
class QParallelAnimationGroup;
class QWidget;
class UCCell;
class UCColumnItem;
class UCRowItem;

class UCDisplayLayout : public QObject
{
    Q_OBJECT
public:
    // Side of a cell the pointer is on while something is dragged over the tab.
    enum DIRECTION {
        DIRECTION_LEFT = 0,
        DIRECTION_RIGHT = 1,
        DIRECTION_TOP = 2,
        DIRECTION_BOTTOM = 3,
        DIRECTION_CENTER = 4,
    };
    // Which edges of a view moved inward during a border resize.
    enum RESIZE_DIRECTRION {
        RESIZE_LEFT = 1,
        RESIZE_RIGHT = 2,
        RESIZE_TOP = 3,
        RESIZE_BOTTOM = 4,
        RESIZE_TOP_LEFT = 5,
        RESIZE_BOTTOM_LEFT = 6,
        RESIZE_TOP_RIGHT = 7,
        RESIZE_BOTTOM_RIGHT = 8,
    };

    // Milliseconds of a cell animation.
    static int ANIMATION_TIME;
    static QColor mTransparentColor;
    static QColor mTransparentColor2;
    static QColor mTransparentColor3;
    static QColor mTransparentColor4;
    static QColor mTransparentColor5;

    explicit UCDisplayLayout(QWidget* parent);
    ~UCDisplayLayout() override;
    UCDisplayLayout(const UCDisplayLayout&) = delete;
    UCDisplayLayout& operator=(const UCDisplayLayout&) = delete;

    // Bookkeeping.
    UCRowItem* addRow(int n);
    void addColumn(int n);
    UCRowItem* insertRow(int row, bool keepSpans);
    void insertColumn(int col, bool noJoin);
    void clearAll();
    void setGeometry(QRect rect) { mGeometry = rect; }
    QRect getGeometry() const { return mGeometry; }
    QSize size() const { return mGeometry.size(); }
    void setMousePos(QPoint pos) { mMousePos = pos; }
    QPoint getMousePos() const { return mMousePos; }
    void setFullLayout(bool on);
    bool getFullScreen() const { return mFullLayout; }
    void setMainWindow(QMainWindow* window) { mMainWindow = window; }
    QMainWindow* getMainWindow() const { return mMainWindow; }
    IGridView* getWidget(int row, int col);
    UCCell* getCell(int row, int col);
    void setWidget(IGridView* view, int row, int col);

    // Geometry and placement; a group is owned and started by the caller, null moves at once.
    // The two trailing values of calcSize are taken for the tab's calls and not used.
    void calcSize(QParallelAnimationGroup* group, QEasingCurve::Type easing, int = 0, int = 0);
    void addWidgets(QList<IGridView*>* views, QList<QPoint> cells, QParallelAnimationGroup* group,
                    bool fromCurrent);
    void addWidget(IGridView* view, int row, int col, QParallelAnimationGroup* group);
    void addFavoriteWidget(IGridView* view, int row, int col, int rowSpan, int colSpan,
                           QParallelAnimationGroup* group, QRect start);
    void addAssistWidget(IGridView* view, int row, int col, QParallelAnimationGroup* group);
    void clearWidget(IGridView* view, QParallelAnimationGroup* group);
    void calcViewSize(QSize& size);
    bool cleanGrid();
    void relocate();

    // Lookups; cells in lists of QPoint carry the row in x and the column in y.
    bool findFirstEmptyCell(int& row, int& col, QList<QPoint>* reserved);
    bool findFirstEmptyCell(int& row, int& col, DIRECTION dir, int count, QList<QPoint>* reserved);
    bool findSlotWithViewGeo(QPoint point, IGridView** view);
    bool findSlotWithViewGeo(QPoint point, int& row, int& col, IGridView*& view);
    bool findViewContainsBy(QPoint a, QPoint b, QList<IGridView*>& out);
    void getAllWidthHeight(int& width, int& height);
    bool findSlot(IGridView* view, int& col, int& row);

    // Screen modes: a page of n views from start on, wrapping to the list's beginning.
    void setScreenMode(IGridView* start, int n, QList<IGridView*>* views);
    // Readies the sites of a view coming into a page: reading resumed and the stream its size
    // calls for (when it chooses by itself), and its present size or the one it is taking.
    static void preparePageStreams(IGridView* view, QSize size = QSize());

    // Drop targets and drag feedback.
    bool findSlot(QPoint point, int& row, int& col, IGridView*& view, DIRECTION& dir);
    bool changeWidget(QParallelAnimationGroup* group, int row1, int col1, int row2, int col2);
    void drawDragGrid(QPainter* painter);
    void drawDragEnter(QPainter* painter, QPoint point, IGridView* dragged);
    void clearDragDraw();
    void drawSiteGroup(QPainter* painter, IGridView* view);
    bool isDragGridDrawn() const { return mDragGridDrawn; }

    // Resizing a view across cells after a border drag released at point.
    bool resizeWidget(IGridView* view, QPoint point);
    bool findDest(QPoint point, int& dRow, int& dCol, int& aRow, int& aCol);
    void resizeUp(int& aRow, int& aCol, int& dRow, int& dCol, IGridView* view, QPoint slotPos, QSize slotSize);
    void resizeDown(int& aRow, int& aCol, int& dRow, int& dCol, IGridView* view, QPoint slotPos, QSize slotSize);
    void resizeLeft(int& aRow, int& aCol, int& dRow, int& dCol, IGridView* view, QPoint slotPos, QSize slotSize);
    void resizeRight(int& aRow, int& aCol, int& dRow, int& dCol, IGridView* view, QPoint slotPos, QSize slotSize);
    void downSize(int& aRow, int& aCol, int& dRow, int& dCol, IGridView* view, QPoint slotPos, QSize slotSize,
                  RESIZE_DIRECTRION dir);
    int countTakenRowSlot(int first, int last, int col, bool);
    int countTakenColumnSlot(int first, int last, int row, bool fromRight);
    int findCellStartRow(int from, bool& ok);
    int findCellStartRow2(int from, bool& ok);
    int findCellStartCol(int from, bool& ok);
    int findCellStartCol2(int from, bool& ok);

    // Busy circles over the views of one site channel.
    void setWidgetCircle(unsigned long long siteId, int channel, bool on);
    void setWidgetCircleText(unsigned long long siteId, int channel, QString text, bool force);
    bool getWidgetCircleText(unsigned long long siteId, int channel);

    // Read by the display tab.
    int mColumnCount = 0;
    int mRowCount = 0;

signals:
    void signalCloseWidget(IGridView* view);

public slots:
    void slotCloseCircleWidget(IGridCircle* circle);

private:
    UCCell* cellAt(int row, int col) const;
    // Largest size of the display aspect inside size (unchanged in full layout).
    QSize fitSize(QSize size) const;
    void startOwnGroup(QParallelAnimationGroup* group);
    void addGeometryAnimation(QParallelAnimationGroup* group, IGridView* view, QRect from, QRect to,
                              int duration, QEasingCurve::Type easing);
    bool findAnchor(IGridView* view, int& row, int& col) const;
    // Writes the new span into the anchor and covers the rest of its block.
    void setResizedBlock(int aRow, int aCol, int rowSpan, int colSpan, IGridView* view, QPoint slotPos,
                         QSize slotSize);
    void releaseBlock(int row, int col, int rowSpan, int colSpan);
    bool viewMatches(IGridView* view, unsigned long long siteId, int channel) const;
    void dropCircle(UCColumnItem* item);
    QRect pitchRect(const UCCell* cell) const;

    QWidget* mParent;
    QMainWindow* mMainWindow = nullptr;
    QList<UCRowItem*> mRows;
    QRect mGeometry;
    QPoint mMousePos{-1, -1};
    bool mFullLayout = false;
    bool mDragGridDrawn = false;
};

// A display tab for the pointer, drop, zoom, screen-mode and text tests: a clock, a screen width
// and a drag the test sets, the main window's bars as the test wants them, views placed in the
// grid, animations run to their end, and mouse events built by hand (Qt 5's QTest carries no
// button state on moves).
#pragma once

#include "DisplayFrameFixture.h"
#include "GridFixture.h"

#include "NDWidget.h"
#include "TileClock.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QAbstractAnimation>
#include <QParallelAnimationGroup>
#include <QPixmap>
#include <QResizeEvent>
#include <QShortcut>
#include <QWheelEvent>

#include <functional>
#include <memory>

class LayoutFrame : public TestFrame
{
public:
    // The wheel's pacing counts from the test's clock.
    LayoutFrame() { mLastWheelTime = 0; }

    using UCDisplayFrame::mAnimationGroup;
    using UCDisplayFrame::mAnimationGroup2;
    using UCDisplayFrame::mDeleteShortcut;
    using UCDisplayFrame::mDragWidget;
    using UCDisplayFrame::mFpsPressCount;
    using UCDisplayFrame::mIsHighZoom;
    using UCDisplayFrame::mIsLargeScreen;
    using UCDisplayFrame::mIsPressed;
    using UCDisplayFrame::mIsRubberBand;
    using UCDisplayFrame::mLayoutHistory;
    using UCDisplayFrame::mLongKeyTimer;
    using UCDisplayFrame::mLongPressWidget;
    using UCDisplayFrame::mOtherFrameChannel;
    using UCDisplayFrame::mPopupTimer;
    using UCDisplayFrame::mResizeEndTimer;
    using UCDisplayFrame::mResizeWidget;
    using UCDisplayFrame::mSelectRectWidget;
    using UCDisplayFrame::mSiteIdList;
    using UCDisplayFrame::mSiteIdMutex;
    using UCDisplayFrame::mDBAiLogManager;
    using UCDisplayFrame::mLastWheelTime;
    using UCDisplayFrame::mIsOneChannel;

    // What the seams answer.
    qint64 clock = 1000000;
    int screen = 1920;
    // Called inside the tab's own drag, as the drop would come during QDrag::exec.
    std::function<void(QDrag*)> onDrag;
    int drags = 0;
    QString dragText;
    QSize dragPixmap;
    QPoint dragHotSpot;

protected:
    qint64 nowMs() const override { return clock; }
    int screenWidth() const override { return screen; }
    Qt::DropAction execDrag(QDrag* drag) override
    {
        ++drags;
        dragText = drag->mimeData()->text();
        dragPixmap = drag->pixmap().size();
        dragHotSpot = drag->hotSpot();
        if (onDrag)
            onDrag(drag);
        return Qt::MoveAction;
    }
};

// A painter tile whose border can be said to be under the pointer, recording what the tab
// forwards to it while it resizes.
class ProbeView : public NDWidget
{
public:
    explicit ProbeView(QWidget* tab)
        : NDWidget(nullptr, IDPWidget::DISPLAY_PAINTER, IDPWidget::WIDGET_VIDEO, tab, IDPWidget::PANORAMA_HORIZONTAL, 1)
    {
    }
    int border = 0;
    int presses = 0;
    int moves = 0;
    int releases = 0;
    int getMouseResizeDirection(QPoint) override { return border; }
    void emulMousePressEvent(QMouseEvent*) override { ++presses; }
    void emulMouseMoveEvent(QMouseEvent*) override { ++moves; }
    void emulMouseReleaseEvent(QMouseEvent*) override { ++releases; }
};

// The main window's bars as the tab asks about them.
struct FakeBars
{
    bool left = false;
    bool right = false;
    bool bottom = false;
    QRect leftRect{0, 32, 300, 800};
    QRect rightRect{953, 96, 47, 360};
    QRect bottomRect{0, 700, 1000, 188};

    void attach(UCDisplayFrame* tab, QObject* context)
    {
        QObject::connect(tab, &UCDisplayFrame::signalLeftBarVisible, context, [this] { return left; });
        QObject::connect(tab, &UCDisplayFrame::signalRightBarVisible, context, [this] { return right; });
        QObject::connect(tab, &UCDisplayFrame::signalBottomBarVisible, context, [this] { return bottom; });
        QObject::connect(tab, &UCDisplayFrame::signalLeftBarGeometry, context, [this] { return leftRect; });
        QObject::connect(tab, &UCDisplayFrame::signalRightBarGeometry, context, [this] { return rightRect; });
        QObject::connect(tab, &UCDisplayFrame::signalBottomBarGeometry, context, [this] { return bottomRect; });
    }
};

class LayoutTest : public DisplayFrameTest
{
protected:
    void SetUp() override
    {
        DisplayFrameTest::SetUp();
        qRegisterMetaType<UCDisplayFrame*>("UCDisplayFrame*");
        CConfiguration& c = configuration;
        layoutSettings.keep(c.SCREEN_RATIO, c.TOP_SPACE, c.BOTTOM_SPACE, c.LEFT_SPACE, c.RIGHT_SPACE, c.CELL_SPACE,
                            c.FREE_RESIZE, c.permissionMask, c.ENABLE_LIVE_META_DATA, c.EVENTPOPUP_AUTOCLOSE,
                            c.SHOW_TEXT_MODE, c.SHOW_TEXT_PTZ, c.SHOW_TEXT_DZOOM, c.SHOW_TEXT_DATETIME,
                            c.SHOW_TEXT_RESOLUTION, c.SHOW_TEXT_SITENAME, c.SHOW_TEXT_CHANNEL_TITLE, c.SHOW_TEXT_FPS,
                            c.SHOW_TEXT_BACKGROUND);
        useDefaultLayoutSettings();
        tab.reset();
        auto made = std::make_unique<LayoutFrame>();
        frame = made.get();
        tab = std::move(made);
        tab->mSiteCloseWaitMs = 0;
        tab->resize(1000, 800);
        // The resize a shown tab gets at once: the grid takes the tab's size.
        QResizeEvent resized(tab->size(), QSize());
        QApplication::sendEvent(tab.get(), &resized);
        tab->setAttribute(Qt::WA_PendingResizeEvent, false);
        bars.attach(tab.get(), &context);
        // Presses a test makes one after another are single presses: the tiles' clock moves on
        // past their double-click window between any two readings.
        TileClock::setSource([t = qint64(0)]() mutable { return t += 1000; });
    }

    void TearDown() override
    {
        TileClock::setSource(nullptr);
        frame = nullptr;
        DisplayFrameTest::TearDown();
        layoutSettings.restore();
    }

    UCDisplayLayout* grid() { return tab->layout(); }

    // n views packed into the grid (near square), each on a fake site of its own (id 100 + i; the
    // tab frees them) when asked, laid out at once.
    QList<IDPWidget*> placeViews(int n, bool withSites = false)
    {
        QList<IDPWidget*> made;
        for (int i = 0; i < n; ++i) {
            ShownSite* site = withSites ? new ShownSite(100 + i) : nullptr;
            if (site)
                sites.push_back(site);
            made.append(addView(site, 0));
        }
        tab->relocateCells(nullptr);
        return made;
    }

    // A probe tile placed in the tab's list (not yet in the grid).
    ProbeView* addProbe()
    {
        auto* view = new ProbeView(tab.get());
        tab->appendWidget(view);
        return view;
    }

    // Runs every animation the tab, its grid model or its views started to its end.
    void finish()
    {
        for (QParallelAnimationGroup* group : {frame->mAnimationGroup, frame->mAnimationGroup2})
            if (group && group->state() == QAbstractAnimation::Running)
                group->setCurrentTime(group->totalDuration());
        QList<QAbstractAnimation*> others = tab->findChildren<QAbstractAnimation*>();
        if (grid())
            others += grid()->findChildren<QAbstractAnimation*>();
        for (QAbstractAnimation* a : others)
            if (!a->group() && a->state() == QAbstractAnimation::Running)
                a->setCurrentTime(a->totalDuration());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The centre of a view, in the tab's coordinates.
    static QPoint centre(IDPWidget* view) { return view->geometry().center(); }

    // A mouse event sent to a widget at a point of the tab's coordinates, with the buttons held.
    void mouse(QWidget* target, QEvent::Type type, QPoint inTab, Qt::MouseButton button, Qt::MouseButtons held,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPoint global = tab->mapToGlobal(inTab);
        QMouseEvent e(type, target->mapFromGlobal(global), global, button, held, modifiers);
        QApplication::sendEvent(target, &e);
    }
    void press(QPoint p, Qt::MouseButton button = Qt::LeftButton, QWidget* on = nullptr)
    {
        mouse(on ? on : tab.get(), QEvent::MouseButtonPress, p, button, button);
    }
    void moveHeld(QPoint p) { mouse(tab.get(), QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton); }
    void release(QPoint p, Qt::MouseButton button = Qt::LeftButton)
    {
        mouse(tab.get(), QEvent::MouseButtonRelease, p, button, Qt::NoButton);
    }
    // The tab's own drag of a view, dropped at a point of the tab; `meanwhile` runs inside the drag,
    // before the drop (as what the drag's event loop may run). Returns the drag's text.
    QString dragViewTo(IDPWidget* view, QPoint at, const std::function<void()>& meanwhile = {})
    {
        frame->drags = 0;
        frame->onDrag = [&](QDrag* drag) {
            if (meanwhile)
                meanwhile();
            QDragEnterEvent enter(at, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(tab.get(), &enter);
            QDropEvent drop(QPointF(at), Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(tab.get(), &drop);
        };
        const QPoint from = centre(view);
        press(from, Qt::LeftButton, dynamic_cast<QWidget*>(view));
        moveHeld(from + QPoint(QApplication::startDragDistance(), 0));
        frame->onDrag = nullptr;
        finish();
        return frame->drags == 1 ? frame->dragText : QString();
    }
    void wheel(QPoint p, int delta)
    {
        QWheelEvent e(QPointF(p), QPointF(tab->mapToGlobal(p)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(tab.get(), &e);
    }

    // Every cell of the grid as "view index:rowspan x colspan", "." for empty, "+" for covered.
    QString cells(const QList<IDPWidget*>& views)
    {
        QStringList rows;
        for (int r = 0; r < grid()->mRowCount; ++r) {
            QStringList row;
            for (int c = 0; c < grid()->mColumnCount; ++c) {
                const UCCell* cell = grid()->getCell(r, c);
                if (cell->mView)
                    row << QStringLiteral("%1:%2x%3")
                               .arg(views.indexOf(dynamic_cast<IDPWidget*>(cell->mView)))
                               .arg(cell->mRowSpan)
                               .arg(cell->mColSpan);
                else
                    row << (cell->mTakenBy ? "+" : ".");
            }
            rows << row.join(' ');
        }
        return rows.join(QStringLiteral(" / "));
    }

    SettingsGuard layoutSettings;
    LayoutFrame* frame = nullptr;
    FakeBars bars;
    QObject context;
    std::vector<ShownSite*> sites; // owned by the tab
};

// A tab-sized parent widget with one grid model over it, default layout settings restored after
// every test, and helpers to build grids, place views, finish animations and check the grid.
#pragma once

#include "GridFakes.h"
#include "GridInvariant.h"

#include "CConfiguration.h"
#include "SettingsGuard.h"
#include "UCCell.h"
#include "UCDisplayLayout.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QWidget>

#include <memory>

// The layout settings at their defaults: native ratio, the five spaces, free resizing.
inline void useDefaultLayoutSettings()
{
    configuration.SCREEN_RATIO = 0;
    configuration.TOP_SPACE = 10;
    configuration.BOTTOM_SPACE = 15;
    configuration.LEFT_SPACE = 20;
    configuration.RIGHT_SPACE = 20;
    configuration.CELL_SPACE = 8;
    configuration.FREE_RESIZE = true;
}

class GridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        settings.keep(configuration.SCREEN_RATIO, configuration.TOP_SPACE, configuration.BOTTOM_SPACE,
                      configuration.LEFT_SPACE, configuration.RIGHT_SPACE, configuration.CELL_SPACE,
                      configuration.FREE_RESIZE, configuration.EVENTALARM_DURATION, configuration.VIDEOLOSS_DISPLAY);
        useDefaultLayoutSettings();
        configuration.EVENTALARM_DURATION = 3;
        configuration.VIDEOLOSS_DISPLAY = true;
        tab = std::make_unique<QWidget>();
        tab->resize(1000, 800);
        layout = new UCDisplayLayout(tab.get());
        layout->setGeometry(QRect(0, 0, 1000, 800));
    }

    void TearDown() override
    {
        views.clear();
        tab.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settings.restore();
    }

    void build(int rows, int cols)
    {
        layout->addRow(rows);
        layout->addColumn(cols);
    }

    FakeView* makeView(ISite* site = nullptr, int channel = 0)
    {
        views.push_back(std::make_unique<FakeView>(tab.get(), site, channel));
        return views.back().get();
    }

    // A view anchored at (row, col) and the grid laid out at once.
    FakeView* place(int row, int col, int rowSpan = 1, int colSpan = 1)
    {
        FakeView* view = makeView();
        layout->addFavoriteWidget(view, row, col, rowSpan, colSpan, nullptr, QRect());
        layout->calcSize(nullptr, QEasingCurve::OutCubic);
        return view;
    }

    QRect slot(int row, int col) { return layout->getCell(row, col)->mSlotRect; }
    QRect rect(int row, int col) { return layout->getCell(row, col)->mRect; }

    // Runs every animation group the grid started by itself to its end.
    void finishOwnAnimations()
    {
        for (QParallelAnimationGroup* group : layout->findChildren<QParallelAnimationGroup*>())
            if (group->state() == QAbstractAnimation::Running)
                group->setCurrentTime(group->totalDuration());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Property animations apply values only while running.
    static void runToEnd(QParallelAnimationGroup& group)
    {
        group.start();
        group.setCurrentTime(group.totalDuration());
    }

    static QPropertyAnimation* animationOf(QParallelAnimationGroup& group, QObject* target)
    {
        for (int i = 0; i < group.animationCount(); ++i) {
            auto* a = qobject_cast<QPropertyAnimation*>(group.animationAt(i));
            if (a && a->targetObject() == target)
                return a;
        }
        return nullptr;
    }

    // Every view has one anchor, and exactly the other cells of its block are covered by it.
    ::testing::AssertionResult consistent() { return gridConsistent(layout); }

    // Row, column and spans of a view's anchor; (-1, -1, 0, 0) when it is not in the grid.
    QRect blockOf(IGridView* view)
    {
        for (int r = 0; r < layout->mRowCount; ++r)
            for (int c = 0; c < layout->mColumnCount; ++c) {
                UCCell* cell = layout->getCell(r, c);
                if (cell->mView == view)
                    return QRect(c, r, cell->mColSpan, cell->mRowSpan);
            }
        return QRect(-1, -1, 0, 0);
    }

    SettingsGuard settings;
    std::unique_ptr<QWidget> tab;
    UCDisplayLayout* layout = nullptr;
    std::vector<std::unique_ptr<FakeView>> views;
};

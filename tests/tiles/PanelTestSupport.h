// Stand-ins for the widgets around the tiles' panels: a parent tile that records the panel's calls
// and its own presses, and a main window with the event-play slot.
#pragma once

#include "TileTestSupport.h"

#include <QDateTime>
#include <QStringList>
#include <QWidget>

namespace TileTest {

// The slots of a tile that an information panel calls, and the presses that reach the tile.
class FakeTile : public QWidget
{
    Q_OBJECT
public:
    QStringList calls;
    int presses = 0;
    int moves = 0;

    FakeTile() { setMouseTracking(true); }

public slots:
    void slotCloseClicked() { calls << "close"; }
    void slotInfoClicked(bool on) { calls << (on ? "info on" : "info off"); }

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    void mouseMoveEvent(QMouseEvent*) override { ++moves; }
};

class GotoPlayMain : public FakeMain
{
    Q_OBJECT
public:
    QList<QDateTime> gotoTimes;

public slots:
    void slotPBGotoPlay(QDateTime time) { gotoTimes << time; }
};

} // namespace TileTest

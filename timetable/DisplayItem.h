// One marker of the timeline: a time, its scene x and how it is drawn.
#pragma once

#include <QColor>
#include <QDateTime>
#include <QPointF>

struct DisplayItem
{
    enum MARKERLEVEL : int {
        LEVEL_YEAR = 0,
        LEVEL_MONTH = 1,
        LEVEL_DAY = 2,
        LEVEL_HOUR = 3,
        LEVEL_MINUTE = 4,
        LEVEL_SECOND = 5,
        LEVEL_NONE = 6,
    };

    QDateTime dateTime;
    double x = 0;
    double height = 0;
    MARKERLEVEL level = LEVEL_NONE;
    int depth = 0;
    QColor color;
    int spacing = 0;
    QPointF zoomCenter;
};

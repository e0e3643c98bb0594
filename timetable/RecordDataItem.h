// One record bar of the timeline: a run of minutes of one record type.
#pragma once

#include <QDateTime>
#include <QRectF>

struct RecordDataItem
{
    // The per-minute record type of the day index; values outside these draw as events.
    enum RECTYPE : int {
        REC_NONE = 0,
        REC_CONTINUOUS = 1,
        REC_MOTION = 2,
        REC_SENSOR = 3,
        REC_CONTINUOUS_HATCHED = 11,
        REC_MOTION_HATCHED = 12,
        REC_SENSOR_HATCHED = 13,
        REC_EVENT_HATCHED = 14,
    };

    int type = REC_NONE;
    QDateTime startDateTime;
    QDateTime endDateTime;
    QRectF rect; // scene rectangle of the last drawing
};

// One rectangle of a tile's area editors, as they report their items.
#pragma once

#include <QList>
#include <QMetaType>

struct IDP_SELECTION_RECT {
    int index = -1; // rectangle number, -1 from the selection grid
    int param1 = -1;
    int param2 = -1;
    int x = 0; // tile coordinates
    int y = 0;
    int width = 0;
    int height = 0;
    int startDate = -1; // yyyymmdd
    int startTime = -1; // hhmmss
    int startMsec = -1;
    int endDate = -1;
    int endTime = -1;
    int endMsec = -1;
    bool flag = false;
};

Q_DECLARE_METATYPE(IDP_SELECTION_RECT)
Q_DECLARE_METATYPE(QList<IDP_SELECTION_RECT>*)

// Unit arithmetic for a timeline: rounding to multiples of a unit, stepping, unit texts.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

class UCTimeTableLevel : public QObject
{
    Q_OBJECT
public:
    enum UNIT_LEVEL : int {
        LEVEL_YEAR = 1,
        LEVEL_MONTH = 2,
        LEVEL_DAY = 4,
        LEVEL_HOUR = 8,
        LEVEL_MINUTE = 16,
        LEVEL_SECOND = 32,
    };

    explicit UCTimeTableLevel(QObject* parent = nullptr);

    void reset();

    // time moved by x pixels at the current unit, rounded down to a multiple of the unit count;
    // offset gets the rounding in pixels. Invalid without a usable level, width and count.
    QDateTime getRevisedDateTime(QDateTime time, double x, double& offset);

    // time advanced by n units of level, rounded down to a multiple of n; invalid for n < 1.
    static QDateTime getNextDateTime(QDateTime time, UNIT_LEVEL level, int n, bool wrapEarly);
    static QString getMarkerText(QDateTime time, UNIT_LEVEL level, int form, bool f1, bool f2);
    // Whether time lies in another enclosing unit than last; last becomes time.
    static bool checkChangeDateTime(QDateTime& last, QDateTime time, UNIT_LEVEL level);

protected:
    int mLevel = 0;
    double mUnitWidth = 0;
    int mUnitCount = 0;
};

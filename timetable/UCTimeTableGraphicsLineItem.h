// Marker line of the timeline whose geometry and opacity can be animated.
#pragma once

#include <QDateTime>
#include <QGraphicsLineItem>
#include <QLineF>
#include <QObject>

// Lets a QPropertyAnimation drive a scene line: the QObject base makes it a possible animation
// target, and each written "geometry" value becomes the item's line. The stored date-time is only
// carried along and does not place the line.
class UCTimeTableGraphicsLineItem : public QObject, public QGraphicsLineItem
{
    Q_OBJECT
    Q_PROPERTY(qreal opacity READ opacity WRITE setOpacity)
    Q_PROPERTY(QLineF geometry READ geometry WRITE setGeometry)
public:
    explicit UCTimeTableGraphicsLineItem(QGraphicsItem* parent = nullptr);

    QLineF geometry() const { return line(); }
    void setGeometry(QLineF geometry) { setLine(geometry); }

    void setDateTime(QDateTime dateTime) { mDateTime = dateTime; }
    QDateTime getDateTime() const { return mDateTime; }

private:
    QDateTime mDateTime;
};

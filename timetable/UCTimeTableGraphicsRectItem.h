// Rectangle of the timeline whose geometry can be animated.
#pragma once

#include <QGraphicsRectItem>
#include <QObject>
#include <QRectF>

class UCTimeTableGraphicsRectItem : public QObject, public QGraphicsRectItem
{
    Q_OBJECT
    Q_PROPERTY(QRectF geometry READ geometry WRITE setGeometry)
public:
    explicit UCTimeTableGraphicsRectItem(QGraphicsItem* parent = nullptr);

    QRectF geometry() const { return rect(); }
    void setGeometry(QRectF geometry) { setRect(geometry); }
};

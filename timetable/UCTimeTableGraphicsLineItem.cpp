// Marker line of the timeline; the grey pen is the look before a marker colour is given.
#include "UCTimeTableGraphicsLineItem.h"

#include <QPen>

UCTimeTableGraphicsLineItem::UCTimeTableGraphicsLineItem(QGraphicsItem* parent)
    : QObject(nullptr)
    , QGraphicsLineItem(parent)
{
    setPen(QPen(QBrush(QColor(119, 119, 119, 255)), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
}

// Animatable rectangle of the timeline.
#include "UCTimeTableGraphicsRectItem.h"

UCTimeTableGraphicsRectItem::UCTimeTableGraphicsRectItem(QGraphicsItem* parent)
    : QObject(nullptr)
    , QGraphicsRectItem(parent)
{
}

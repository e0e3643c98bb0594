#include "UCTimeTableGraphicsRectItem.h"

UCTimeTableGraphicsRectItem::UCTimeTableGraphicsRectItem(QGraphicsItem* parent)
    : QObject(nullptr)
    , QGraphicsRectItem(parent)
{
}

// Marker and band texts of the timeline, white on the dark bands.
#include "UCTimeTableGraphicsTextItem.h"

#include <QFont>

UCTimeTableGraphicsTextItem::UCTimeTableGraphicsTextItem(QGraphicsItem* parent)
    : QGraphicsTextItem(parent)
{
    setDefaultTextColor(QColor(255, 255, 255, 255));
    setFontSize(11, false);
}

void UCTimeTableGraphicsTextItem::setFontSize(int size, bool bold)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(size);
    font.setWeight(bold ? 75 : 50);
    setFont(font);
}

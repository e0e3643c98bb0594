// A rectangle of the selection grid editor; its close button asks the editor to drop it.
#include "SelectItem.h"

#include "TileImages.h"

#include <QIcon>
#include <QPushButton>
#include <QResizeEvent>

// Adds a close button to the movable rectangle, keeps it in the top right corner on each resize,
// and turns its click into a signal carrying the item, so that the receiver does the removal.
SelectItem::SelectItem(QWidget* parent)
    : OverlayRectItem(parent)
{
    mCloseButton = new QPushButton(this);
    mCloseButton->setObjectName(QStringLiteral("pbSelectItemClose"));
    connect(mCloseButton, &QPushButton::clicked, this, &SelectItem::slotCloseButton);
    mCloseButton->setIcon(QIcon(TileImages::path(QStringLiteral("top_close_nor_24.png"))));
    mCloseButton->setIconSize(QSize(36, 36));
    mCloseButton->setStyleSheet(QStringLiteral("background:transparent; border-style:solid; border-color:white;"));
    mCloseButton->show();
    setMouseTracking(true);
}

void SelectItem::resizeEvent(QResizeEvent* event)
{
    // A QRect made from two points includes both, so this is 36 by 36 pixels. In an item narrower
    // than that the button starts left of the edge: at width 20 its x is -16.
    mCloseButton->setGeometry(QRect(QPoint(width() - 36, 0), QPoint(width() - 1, 35)));
    mCloseButton->raise();
    OverlayRectItem::resizeEvent(event);
}

void SelectItem::slotCloseButton()
{
    emit signalCloseButton(this);
}

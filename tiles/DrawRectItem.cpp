// A rectangle of the area rectangle editor: close and track buttons hide it and report it.
#include "DrawRectItem.h"

#include "TileImages.h"

#include <QIcon>
#include <QPushButton>
#include <QResizeEvent>

// Builds the rectangle's close button, keeps it in the top right corner and turns both slots into
// signals. Each slot hides the item first and then passes its pointer out; nothing here deletes
// it, so its fate is the receiver's choice.
DrawRectItem::DrawRectItem(QWidget* parent)
    : OverlayRectItem(parent)
{
    mCloseButton = new QPushButton(this);
    mCloseButton->setObjectName(QStringLiteral("pbClose"));
    connect(mCloseButton, &QPushButton::clicked, this, &DrawRectItem::slotCloseButton);
    mCloseButton->show();
    mCloseButton->setIcon(QIcon(TileImages::path(QStringLiteral("top_close_nor_24.png"))));
    mCloseButton->setStyleSheet(QStringLiteral("background:transparent;"));
    setMouseTracking(true);
}

void DrawRectItem::resizeEvent(QResizeEvent* event)
{
    // A QRect made from two points includes both, so this is a 24 by 24 square: at width 100 it
    // covers x 76 to 99.
    mCloseButton->setGeometry(QRect(QPoint(width() - 24, 0), QPoint(width() - 1, 23)));
    mCloseButton->raise();
    OverlayRectItem::resizeEvent(event);
}

void DrawRectItem::slotCloseButton()
{
    hide();
    emit signalCloseButton(this);
}

void DrawRectItem::slotTrackButton()
{
    hide();
    emit signalTrackButton(mNumber);
    emit signalCloseButton(this);
}

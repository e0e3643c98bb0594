// Marker text of the timeline; "appear" fades it in.
#pragma once

#include <QDateTime>
#include <QGraphicsTextItem>

class UCTimeTableGraphicsTextItem : public QGraphicsTextItem
{
    Q_OBJECT
    Q_PROPERTY(qreal appear READ appear WRITE setAppear)
public:
    explicit UCTimeTableGraphicsTextItem(QGraphicsItem* parent = nullptr);

    qreal appear() const { return opacity(); }
    void setAppear(double value) { setOpacity(value); }

    // A new "Arial" font of that pixel size, bold or normal.
    void setFontSize(int size, bool bold);

    void setDateTime(QDateTime dateTime) { mDateTime = dateTime; }
    QDateTime getDateTime() const { return mDateTime; }

private:
    QDateTime mDateTime;
};

// One numbered rectangle of the area rectangle editor, with its own close button.
#pragma once

#include "OverlayRectItem.h"

#include <QDateTime>

// Carries a rectangle's number, times and close button for its owner, which sets the number and
// times from outside. The setters store values unchecked, and the signals hand out either the item
// itself or its number.
class QPushButton;

class DrawRectItem : public OverlayRectItem
{
    Q_OBJECT
public:
    explicit DrawRectItem(QWidget* parent);

    int number() const { return mNumber; }
    void setNumber(int number) { mNumber = number; }
    QDateTime startTime() const { return mStartTime; }
    void setStartTime(const QDateTime& time) { mStartTime = time; }
    QDateTime endTime() const { return mEndTime; }
    void setEndTime(const QDateTime& time) { mEndTime = time; }
    QPushButton* closeButton() const { return mCloseButton; }

signals:
    void signalCloseButton(DrawRectItem* item);
    void signalTrackButton(int number);

public slots:
    void slotCloseButton();
    void slotTrackButton();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Stays 0 until setNumber is called; slotTrackButton sends it.
    int mNumber = 0;
    QPushButton* mCloseButton = nullptr;
    // A null QDateTime until set, like mEndTime.
    QDateTime mStartTime;
    QDateTime mEndTime;
};

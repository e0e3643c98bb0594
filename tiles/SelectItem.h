// One rectangle of the selection grid editor, snapped to whole cells, with a close button.
#pragma once

#include "OverlayRectItem.h"

class QPushButton;

class SelectItem : public OverlayRectItem
{
    Q_OBJECT
public:
    explicit SelectItem(QWidget* parent);

    QPushButton* closeButton() const { return mCloseButton; }

signals:
    void signalCloseButton(SelectItem* item);

public slots:
    void slotCloseButton();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPushButton* mCloseButton = nullptr;
};

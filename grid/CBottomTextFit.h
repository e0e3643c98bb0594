// Fits the bottom texts of a display tab's views to their width: the largest overlay font, up to
// the tab's, at which the texts do not overlap; texts that still collide at the smallest font are
// hidden until there is room and shown again then. It keeps, by view, which texts it hid. The GUI
// thread alone calls it (the tab's sizing, texts and view events); no lock.
#pragma once

#include "IDPWidget.h"

#include <QHash>
#include <QList>

class CBottomTextFit
{
public:
    void fit(IDPWidget* view, int fontSize);
    // Shows or hides one text as the user asked, over any hiding for want of room; the caller
    // fits the view again.
    void setVisible(IDPWidget* view, UCScreenBottomMenu::POSITION pos, bool visible);
    // The view goes: what it hid is forgotten.
    void forget(IDPWidget* view) { mHiddenForRoom.remove(view); }
    QList<UCScreenBottomMenu::POSITION> hiddenForRoom(IDPWidget* view) const { return mHiddenForRoom.value(view); }

private:
    // Bottom texts a view's width had no room for, to show again once there is room.
    QHash<IDPWidget*, QList<UCScreenBottomMenu::POSITION>> mHiddenForRoom;
};

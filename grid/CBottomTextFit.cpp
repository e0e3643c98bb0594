#include "CBottomTextFit.h"

#include <QSignalBlocker>
#include <QWidget>

void CBottomTextFit::fit(IDPWidget* view, int fontSize)
{
    auto* widget = dynamic_cast<QWidget*>(view);
    UCScreenBottomMenu* bar = widget ? widget->findChild<UCScreenBottomMenu*>() : nullptr;
    if (!bar)
        return;
    // The fit's own font and visibility changes move the rectangles too.
    const QSignalBlocker quiet(bar);
    // Texts hidden for want of room come back first; they are hidden again if still in the way.
    QList<UCScreenBottomMenu::POSITION> hidden = mHiddenForRoom.take(view);
    for (UCScreenBottomMenu::POSITION pos : qAsConst(hidden))
        view->setBottomTextVisible(pos, true);
    hidden.clear();
    // The markers belong to their owners (export, zoom, PTZ), who switch them on and off; they are
    // only left out of the drawing while there is no room.
    const UCScreenBottomMenu::POSITION markers[] = {UCScreenBottomMenu::PTZ, UCScreenBottomMenu::DZOOM,
                                                    UCScreenBottomMenu::RECORDING};
    for (UCScreenBottomMenu::POSITION pos : markers)
        bar->setOutOfRoom(pos, false);

    auto collide = [bar, widget] {
        using P = UCScreenBottomMenu;
        QList<QRect> rects;
        for (P::POSITION pos : {P::MODE, P::PTZ, P::RECORDING, P::DZOOM, P::DATETIME, P::RESOLUTION}) {
            // The date's rectangle stays reserved while its text is empty: the next picture fills it.
            if (!bar->isDrawn(pos) || (pos != P::DATETIME && bar->getText(pos).trimmed().isEmpty()))
                continue;
            const QRect r = bar->textRect(pos);
            if (r.left() < 0 || r.right() >= widget->width())
                return true;
            for (const QRect& other : qAsConst(rects))
                if (r.intersects(other))
                    return true;
            rects.append(r);
        }
        return false;
    };
    // The font the user chose stays as long as the date alone has room for it: the resolution,
    // the mode word and the markers give way first, and come back where a smaller font is needed
    // anyway and leaves room for them.
    int size = fontSize;
    view->setChangeFontSize(size);
    auto giveWay = [&] {
        for (UCScreenBottomMenu::POSITION pos : {UCScreenBottomMenu::RESOLUTION, UCScreenBottomMenu::MODE}) {
            if (!collide())
                return;
            if (!bar->isVisible(pos))
                continue;
            view->setBottomTextVisible(pos, false);
            hidden.append(pos);
        }
        for (UCScreenBottomMenu::POSITION pos : markers) {
            if (!collide())
                return;
            bar->setOutOfRoom(pos, true);
        }
    };
    auto takeBack = [&] {
        for (int i = hidden.size() - 1; i >= 0; --i) {
            view->setBottomTextVisible(hidden[i], true);
            if (collide()) {
                view->setBottomTextVisible(hidden[i], false);
                return;
            }
            hidden.removeAt(i);
        }
    };
    giveWay();
    if (size >= 0 && size <= 5 && collide()) {
        while (size > 0 && collide())
            view->setChangeFontSize(--size);
        for (UCScreenBottomMenu::POSITION pos : markers)
            bar->setOutOfRoom(pos, false);
        takeBack();
        giveWay();
    }
    if (!hidden.isEmpty())
        mHiddenForRoom.insert(view, hidden);
}

void CBottomTextFit::setVisible(IDPWidget* view, UCScreenBottomMenu::POSITION pos, bool visible)
{
    // The user's choice wins over a text hidden for want of room.
    auto hidden = mHiddenForRoom.find(view);
    if (hidden != mHiddenForRoom.end())
        hidden->removeAll(pos);
    view->setBottomTextVisible(pos, visible);
}

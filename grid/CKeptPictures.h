// The newest picture of each site channel that only stopped views of a display tab show. A
// paused or stepping site sends no picture until it plays on, so a view shown again would keep
// the one from when it stopped. The GUI thread alone calls it (the tab's routing and its tick),
// so it takes no lock; the views are the tab's, handed in.
#pragma once

#include "IDPWidget.h"
#include "PUSHVIDEO.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>

#include <functional>
#include <memory>

class ISite;

class CKeptPictures
{
public:
    // A routed frame, already a copy of its own: kept (the one before goes) while a stopped
    // view shows its channel, else freed; while the tab closes, always freed.
    void keepOrFree(PUSHVIDEO* frame, const QList<IDPWidget*>& views, bool closing);
    // Every tick, after the views' own: when the stopped views changed, the views that play
    // again since the last tick get their channels' kept pictures through route if their site
    // is held or at its end, and pictures no stopped view shows any more go.
    void tick(const QList<IDPWidget*>& views, const std::function<void(const PUSHVIDEO&)>& route);

private:
    void show(const QList<IDPWidget*>& resumed, const QList<IDPWidget*>& views,
              const std::function<void(const PUSHVIDEO&)>& route);

    QHash<QPair<ISite*, int>, std::shared_ptr<PUSHVIDEO>> mPictures;
    // The views stopped at the last tick.
    QSet<IDPWidget*> mStoppedAtTick;
};

#include "CKeptPictures.h"

#include "CFrameRouting.h"
#include "SitePlayModes.h"

namespace {

bool shows(IDPWidget* view, const ISite* site, int channel)
{
    for (int i = 0; i < view->getTextureItemNum(); ++i)
        if (view->getISitePtr(i) == site && view->getChannel(i) == channel)
            return true;
    return false;
}

bool stoppedViewShows(const QList<IDPWidget*>& views, const ISite* site, int channel)
{
    for (IDPWidget* view : views)
        if (view->isStopDisplay() && shows(view, site, channel))
            return true;
    return false;
}

} // namespace

void CKeptPictures::keepOrFree(PUSHVIDEO* frame, const QList<IDPWidget*>& views, bool closing)
{
    if (!frame)
        return;
    if (closing || frame->thermal != 0 || !frame->image || !stoppedViewShows(views, frame->site, frame->channel)) {
        CFrameRouting::freeFrame(frame);
        return;
    }
    mPictures.insert(qMakePair(frame->site, int(frame->channel)),
                     std::shared_ptr<PUSHVIDEO>(frame, CFrameRouting::freeFrame));
}

void CKeptPictures::tick(const QList<IDPWidget*>& views, const std::function<void(const PUSHVIDEO&)>& route)
{
    QSet<IDPWidget*> stopped;
    QList<IDPWidget*> resumed;
    for (IDPWidget* view : views) {
        if (view->isStopDisplay())
            stopped.insert(view);
        else if (mStoppedAtTick.contains(view))
            resumed << view;
    }
    if (stopped == mStoppedAtTick)
        return;
    mStoppedAtTick = stopped;
    show(resumed, views, route);
}

void CKeptPictures::show(const QList<IDPWidget*>& resumed, const QList<IDPWidget*>& views,
                         const std::function<void(const PUSHVIDEO&)>& route)
{
    for (IDPWidget* view : resumed) {
        // A playing site's next picture comes anyway; the blank stays until it does.
        const bool ended = view->isEndOfData();
        if (!isSiteHeld(view->getISitePtr(0)) && !ended)
            continue;
        for (int i = 0; i < view->getTextureItemNum(); ++i) {
            const auto kept = mPictures.value(qMakePair(view->getISitePtr(i), view->getChannel(i)));
            // Routed as a frame of the site, so the view's texts follow it as well.
            if (kept)
                route(*kept);
        }
        // The last picture of an ended channel does not start it again.
        if (ended && !view->isEndOfData())
            view->setEndOfData(true);
    }
    // Nothing more to keep for channels no stopped view shows.
    for (auto it = mPictures.begin(); it != mPictures.end();)
        it = stoppedViewShows(views, it.key().first, it.key().second) ? std::next(it) : mPictures.erase(it);
}

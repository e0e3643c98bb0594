// The newest picture of a channel that only stopped views show. A paused or stepping site sends
// no picture until it plays on, so a view shown again would keep the one from when it stopped.
#include "UCDisplayFrame.h"

#include "SitePlayModes.h"

namespace {

bool shows(IDPWidget* view, const ISite* site, int channel)
{
    for (int i = 0; i < view->getTextureItemNum(); ++i)
        if (view->getISitePtr(i) == site && view->getChannel(i) == channel)
            return true;
    return false;
}

} // namespace

void UCDisplayFrame::keepOrFreeFrame(PUSHVIDEO* frame)
{
    if (!frame)
        return;
    bool stoppedViewShows = false;
    for (IDPWidget* view : qAsConst(mWidgetList))
        stoppedViewShows = stoppedViewShows || (view->isStopDisplay() && shows(view, frame->site, frame->channel));
    if (!stoppedViewShows || frame->thermal != 0 || !frame->image || mIsClosing) {
        CFrameRouting::freeFrame(frame);
        return;
    }
    // Already a copy of its own: kept as it is, the one before goes.
    mKeptPictures.insert(qMakePair(frame->site, int(frame->channel)), std::shared_ptr<PUSHVIDEO>(frame, CFrameRouting::freeFrame));
}

void UCDisplayFrame::showKeptPictures(const QList<IDPWidget*>& resumed)
{
    for (IDPWidget* view : resumed) {
        // A playing site's next picture comes anyway; the blank stays until it does.
        const bool ended = view->isEndOfData();
        if (!isSiteHeld(view->getISitePtr(0)) && !ended)
            continue;
        for (int i = 0; i < view->getTextureItemNum(); ++i) {
            const auto kept = mKeptPictures.value(qMakePair(view->getISitePtr(i), view->getChannel(i)));
            if (!kept)
                continue;
            // Routed as a frame of the site, so the view's texts follow it as well.
            slotReceiveVideo(mFrameRouting.requeue(*kept));
        }
        // The last picture of an ended channel does not start it again.
        if (ended && !view->isEndOfData())
            view->setEndOfData(true);
    }
    // Nothing more to keep for channels no stopped view shows.
    for (auto it = mKeptPictures.begin(); it != mKeptPictures.end();) {
        bool needed = false;
        for (IDPWidget* view : qAsConst(mWidgetList))
            needed = needed || (view->isStopDisplay() && shows(view, it.key().first, it.key().second));
        it = needed ? std::next(it) : mKeptPictures.erase(it);
    }
}

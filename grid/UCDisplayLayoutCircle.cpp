// Busy circles over the views of one site channel: at most one per grid entry.
#include "UCDisplayLayout.h"

#include "CConfiguration.h"
#include "IGridCircle.h"
#include "IGridView.h"
#include "ISite.h"
#include "UCCell.h"
#include "UCColumnItem.h"
#include "UCRowItem.h"

// Walks the grid entries to find views whose channel and site id match, then creates, restarts,
// relabels or removes the circle an entry holds in mCircle. A circle leaves by one of two paths:
// dropCircle stops and deletes it at once, while one that reports its own end goes through
// slotCloseCircleWidget and is deleted later. Both clear the entry's pointer before the object
// goes. Matching looks at index 0 of a view and fails when it has no site or no open parameters.
bool UCDisplayLayout::viewMatches(IGridView* view, unsigned long long siteId, int channel) const
{
    if (!view || view->getChannel(0) != channel)
        return false;
    ISite* site = view->getISitePtr(0);
    if (!site)
        return false;
    const OPENSITEPARAM* param = site->getOpenSiteParam();
    return param && param->siteId == siteId;
}

void UCDisplayLayout::dropCircle(UCColumnItem* item)
{
    IGridCircle* circle = item->mCircle;
    if (!circle)
        return;
    item->mCircle = nullptr;
    // Stopping reports the end; this entry is already done with it.
    circle->setClosedHandler({});
    circle->stop();
    delete circle;
}

void UCDisplayLayout::setWidgetCircle(unsigned long long siteId, int channel, bool on)
{
    for (UCRowItem* row : qAsConst(mRows))
        for (UCColumnItem* item : qAsConst(row->mColumns)) {
            UCCell* cell = item->mCell;
            IGridView* view = cell->mView;
            if (!view)
                continue;
            // Switching off bypasses this test, so a view that entered playback after its circle
            // started still loses it.
            if (on && view->isPlaybackMode())
                continue;
            if (!viewMatches(view, siteId, channel))
                continue;
            if (!on) {
                dropCircle(item);
                continue;
            }
            if (!item->mCircle) {
                item->mCircle = CreateGridCircle(mParent);
                if (!item->mCircle)
                    continue;
                item->mCircle->setClosedHandler([this](IGridCircle* circle) { slotCloseCircleWidget(circle); });
            }
            IGridCircle* circle = item->mCircle;
            // A running circle is left alone, so repeated calls do not restart its duration.
            if (circle->isAnimating())
                continue;
            circle->setTextEnable(false, QString());
            // This passes the address of the cell's pointer, not the view, so a later change of
            // the cell's view shows through it.
            circle->setRectWidget(&cell->mView);
            circle->setDuration(configuration.EVENTALARM_DURATION * 1000);
            circle->setAntialiased(true);
            circle->setAnimation(true);
            circle->showRaised();
        }
}

void UCDisplayLayout::setWidgetCircleText(unsigned long long siteId, int channel, QString text, bool force)
{
    for (UCRowItem* row : qAsConst(mRows))
        for (UCColumnItem* item : qAsConst(row->mColumns)) {
            UCCell* cell = item->mCell;
            IGridView* view = cell->mView;
            if (!view || !viewMatches(view, siteId, channel))
                continue;
            if (view->isPlaybackMode() && !force)
                continue;
            // The view gets its text even when the setting below suppresses the circle.
            view->setBottomText(UCScreenBottomMenu::MODE, text);
            // With force set, neither this setting nor the playback test above holds the circle
            // back.
            if (!configuration.VIDEOLOSS_DISPLAY && !force) {
                dropCircle(item);
                continue;
            }
            if (!item->mCircle) {
                item->mCircle = CreateGridCircle(mParent);
                if (!item->mCircle)
                    continue;
            }
            IGridCircle* circle = item->mCircle;
            // A text circle stays until it is switched off; the restart below must not end it.
            circle->setClosedHandler({});
            circle->stop();
            circle->setRectWidget(&cell->mView);
            circle->setDuration(configuration.EVENTALARM_DURATION * 1000);
            circle->setAntialiased(true);
            circle->setTextEnable(true, text);
            circle->showRaised();
        }
}

bool UCDisplayLayout::getWidgetCircleText(unsigned long long siteId, int channel)
{
    for (UCRowItem* row : qAsConst(mRows))
        for (UCColumnItem* item : qAsConst(row->mColumns)) {
            // Empty cells need no check of their own, as viewMatches rejects null. The first match
            // in row order decides the answer.
            if (!viewMatches(item->mCell->mView, siteId, channel))
                continue;
            return item->mCircle && item->mCircle->isTextEnabled();
        }
    return false;
}

void UCDisplayLayout::slotCloseCircleWidget(IGridCircle* circle)
{
    if (!circle)
        return;
    bool held = false;
    // Every entry that holds it lets go, also one whose view has left the cell meanwhile.
    for (UCRowItem* row : qAsConst(mRows))
        for (UCColumnItem* item : qAsConst(row->mColumns))
            if (item->mCircle == circle) {
                item->mCircle = nullptr;
                held = true;
            }
    // The call can come from the circle's own handler, where an immediate delete would destroy an
    // object still executing. A circle that no entry held is left untouched.
    if (held)
        circle->deleteLater();
}

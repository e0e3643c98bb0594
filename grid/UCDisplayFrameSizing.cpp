// The display tab's view sizes: repacking, the stream each view's size calls for, the decode size
// of its site, the height ratio and the overlay font size.
#include "UCDisplayFrame.h"

#include "CConfiguration.h"
#include "GridCells.h"
#include "IGridView.h"

#include <QEvent>
#include <QMutexLocker>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>

#include <cmath>

// The split is saved first because relocateCells empties the layout.
void UCDisplayFrame::relocate()
{
    layoutSplitSave();
    relocateCells(nullptr);
}

// Packs all views anew into a nearly square grid. The column count is the rounded root of the view
// count, taken from a third more views when SCREEN_RATIO is 3 or above. Twelve views give a root
// of 3.46, so 3 columns and 4 rows; on the wider setting 12 counts as 16, so 4 columns and 3 rows.
void UCDisplayFrame::relocateCells(QParallelAnimationGroup* group)
{
    if (!mLayout)
        return;
    mLayout->clearAll();
    const int n = mWidgetList.size();
    const double wide = configuration.SCREEN_RATIO < 3 ? double(n) : double(n * 4 / 3);
    const int d = int(std::floor(std::sqrt(wide) + 0.5));
    // Happens only without views; the layout stays empty and the division below by d is avoided.
    if (d == 0)
        return;
    // Rounds up so the last, partly filled row is counted: 10 views in 3 columns need 4 rows.
    mLayout->addRow((n + d - 1) / d);
    mLayout->addColumn(d);
    QList<QPoint> cells;
    QList<IGridView*> views;
    for (IDPWidget* view : qAsConst(mWidgetList)) {
        // The views enter the layout only with addWidgets after the loop, so the cells already
        // given out are carried along in this list, in the same order as the views.
        takeCell(*mLayout, nullptr, 0, &cells);
        views.append(view);
        if (view->isPopScreen()) {
            view->setPopScreen(false, QRect());
            mPopupWidget = nullptr;
        }
        // A fixed tab keeps its full screen view through repacking. Elsewhere the view's state and
        // mFullScreenWidget are reset together, as endRequestWithSelection would otherwise raise a
        // view that is back in its cell.
        if (mFrameType != FRAME_TYPE_FIXED && view->isFullScreen()) {
            view->setFullScreen(false, QRect());
            setGlwidgetStopDisplay(false, view);
            mFullScreenWidget = nullptr;
        }
    }
    mLayout->addWidgets(&views, cells, group, mFrameType == FRAME_TYPE_FIXED);
}

// Goes through every channel a view shows, since a panorama has several. Stream and pause are
// touched only for views on automatic stream and not in one-channel mode; the size goes to the
// site in all cases. With pauseHidden false, reading is left as it is, so a mere resize does not
// resume a paused channel.
void UCDisplayFrame::fitStreamsToView(IDPWidget* view, bool pauseHidden, bool shown, bool fullDecode)
{
    for (int i = 0; i < view->getTextureItemNum(); ++i) {
        ISite* site = view->getISitePtr(i);
        const int channel = view->getChannel(i);
        if (!mIsOneChannel && view->isAutoStream() && site) {
            const int want = view->wantedStreamNum();
            if (pauseHidden)
                site->setStopReadStream(channel, !shown);
            // Asked only when the number differs, so repeated resizes within the same range do not
            // restart the stream.
            if (site->getStreamNum(channel) != want)
                site->changeStreamNum(want, channel, 0, 0);
        }
        if (site)
            view->pushSizeToSite(site, channel, fullDecode, sizeTaking(view));
    }
}

// Gives the size the view will have once its running geometry animation ends, or an invalid QSize
// when none is running.
QSize UCDisplayFrame::sizeTaking(IDPWidget* view) const
{
    // A view shown while it grows into its cell would otherwise have its site decode at the size
    // of that moment until the next refresh, seconds later. The growths are the tab's own and
    // its layout's.
    const QObject* widget = dynamic_cast<QObject*>(view);
    // An animation can turn up twice, through the tab and through its group; that does no harm
    // because the first match ends the search.
    QList<QPropertyAnimation*> growths = findChildren<QPropertyAnimation*>();
    for (const QParallelAnimationGroup* group : {mAnimationGroup, mAnimationGroup2})
        if (group)
            growths += group->findChildren<QPropertyAnimation*>();
    for (const QPropertyAnimation* growth : growths)
        if (growth->state() == QAbstractAnimation::Running && growth->targetObject() == widget
            && growth->propertyName() == "geometry")
            return growth->endValue().toRect().size();
    return QSize();
}

// A point with -1 in it means the view has merely changed size; any other point is passed to the
// layout to resize its cell first. The streams are fitted last, to the size that results.
void UCDisplayFrame::slotDPWidgetResized(QPoint point, IDPWidget* view)
{
    if (mFrameRouting.isResizing() || !view)
        return;
    if (point.x() != -1 && point.y() != -1 && mLayout) {
        layoutSplitSave();
        mLayout->resizeWidget(static_cast<IGridView*>(view), point);
    }
    fitStreamsToView(view, false, true, !view->isFullScreen());
}

void UCDisplayFrame::slotDPWidgetShowHide(bool shown, IDPWidget* view)
{
    if (view)
        fitStreamsToView(view, true, shown, true);
}

// Speaks for the first selected view and its first channel. Automatic is answered before the site
// is asked, because the site knows only the number now running. A number outside the enum becomes
// STREAM_NONE.
UCDisplayFrame::STREAMTYPE UCDisplayFrame::getStreamNumber()
{
    if (mSelectedWidgetList.isEmpty())
        return STREAM_NONE;
    IDPWidget* view = mSelectedWidgetList.first();
    ISite* site = view->getTextureItemNum() > 0 ? view->getISitePtr(0) : nullptr;
    if (!site)
        return STREAM_NONE;
    if (view->isAutoStream())
        return STREAM_AUTO;
    const int stream = site->getStreamNum(view->getChannel(0));
    return stream >= STREAM_AUTO && stream <= STREAM_NONE ? STREAMTYPE(stream) : STREAM_NONE;
}

// The limit is tested before any view is changed, so a refused choice leaves the whole selection
// as it was.
void UCDisplayFrame::setStreamNumber(STREAMTYPE type)
{
    int count = 0;
    for (IDPWidget* view : qAsConst(mWidgetList)) {
        ISite* site = view->getTextureItemNum() > 0 ? view->getISitePtr(0) : nullptr;
        if (site && site->getStreamNum(view->getChannel(0)) == 1)
            ++count;
    }
    if (type == STREAM_FIRST)
        count += mSelectedWidgetList.size();
    if (count > mMaxMainStream) {
        emit signalAutoCloseMessage(tr("Maximum first stream"),
                                    tr("Supports up to %1 first stream.").arg(mMaxMainStream), 5, QString());
        return;
    }
    for (IDPWidget* view : qAsConst(mSelectedWidgetList)) {
        ISite* site = view->getTextureItemNum() > 0 ? view->getISitePtr(0) : nullptr;
        if (!site)
            continue;
        const int channel = view->getChannel(0);
        if (type == STREAM_AUTO) {
            view->setAutoStream(true);
            site->changeStreamNum(view->wantedStreamNum(), channel, 0, 0);
        } else {
            // Must be off for a choice by hand, or fitStreamsToView would switch the stream back
            // at the next resize.
            view->setAutoStream(false);
            site->changeStreamNum(int(type), channel, 0, 0);
        }
    }
}

// Without a selection, ratio keeps the caller's value and the result is still true, so it has to
// be initialised beforehand.
bool UCDisplayFrame::getRatio(double& ratio)
{
    if (!mSelectedWidgetList.isEmpty())
        ratio = mSelectedWidgetList.first()->getHeightRatio();
    return true;
}

// The ratio is remembered even if only the selected views get it. The grid is recalculated only
// when all views change.
void UCDisplayFrame::setRatio(double ratio, bool all)
{
    mRatio = ratio;
    const QList<IDPWidget*>& views = all ? mWidgetList : mSelectedWidgetList;
    for (IDPWidget* view : views)
        view->setHeightRatio(float(ratio));
    if (all && mLayout)
        mLayout->calcSize(nullptr, QEasingCurve::Type(6));
}

// The wanted size is kept apart from what fits, so eventFilter starts from it again and a view
// that grows wider gets its larger text back.
void UCDisplayFrame::changeFontSize(int size)
{
    // Every view gets the size, or the largest smaller one its width has room for.
    mFontSize = size;
    const QList<IDPWidget*> views = mWidgetList;
    for (IDPWidget* view : views)
        mBottomTexts.fit(view, mFontSize);
}

// The filter runs before the view handles the resize itself. The event is passed on and not
// swallowed, so the view still receives it.
bool UCDisplayFrame::eventFilter(QObject* watched, QEvent* event)
{
    // A view's texts are fitted the moment its width changes, not when its own refresh comes.
    if (event->type() == QEvent::Resize)
        if (auto* view = dynamic_cast<IDPWidget*>(watched))
            mBottomTexts.fit(view, mFontSize);
    return QWidget::eventFilter(watched, event);
}

void UCDisplayFrame::slotToggleSelectedViewMenuVisible()
{
    for (IDPWidget* view : qAsConst(mSelectedWidgetList))
        view->toggleMenuVisible();
}

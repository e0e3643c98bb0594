// Panorama views: one view showing up to four site channels side by side or two by two, made
// from the selected views or from a favourite scene, and the binding of a channel to one of its
// pictures.
#include "UCDisplayFrame.h"

#include "CConfiguration.h"
#include "DBItems.h"
#include "GridCells.h"

#include <QMutexLocker>
#include <QParallelAnimationGroup>

namespace {

constexpr int kMostPanoramaChannels = 4;

} // namespace

// Makes an empty panorama with count pictures; bindPanoramaChannel fills them afterwards. A row or
// col of -1 means any cell the grid offers, otherwise the view goes to the given cell and spans.
// With animate false the group is neither cleared nor started, so the caller can collect several
// views and start it once.
IDPWidget* UCDisplayFrame::openPanoramaItem(IDPWidget::PANORAMA_TYPE type, int count, int row, int col,
                                            int rowSpan, int colSpan, bool animate)
{
    if (animate) {
        mAnimationGroup->stop();
        mAnimationGroup->clear();
    }
    IDPWidget* view = nullptr;
    const IDPWidget::DISPLAY_TYPE display =
        configuration.SPEC_HIGH ? IDPWidget::DISPLAY_OPENGL : IDPWidget::DISPLAY_PAINTER;
    if (!CreateDPWidget(&view, display, mMainWindow, IDPWidget::WIDGET_PANORAMA, this, mIsLargeScreen, type, count))
        return nullptr;
    view->setBottomText(UCScreenBottomMenu::MODE, tr("No Channel"));
    if (row == -1 || col == -1) {
        QList<QPoint> none;
        const QPoint cell = takeCell(*mLayout, nullptr, 0, &none);
        appendWidget(view);
        mLayout->addWidget(view, cell.x(), cell.y(), mAnimationGroup);
    } else {
        appendWidget(view);
        mLayout->addFavoriteWidget(view, row, col, rowSpan, colSpan, mAnimationGroup, QRect());
        mLayout->calcSize(nullptr, QEasingCurve::OutCubic);
    }
    if (animate)
        mAnimationGroup->start();
    return view;
}

// Binds a channel to the picture at index. The channel's database item is found by its seq number;
// without a row or a match the site is still bound, just without an item.
void UCDisplayFrame::bindPanoramaChannel(ISite* site, int channel, int index, IDPWidget* view, PLAYMODE, QDateTime)
{
    if (!site || !view)
        return;
    const OPENSITEPARAM* param = site->getOpenSiteParam();
    SITE_DB_ITEM row;
    if (param && mDBManager.getSiteItem(param->siteId, &row)) {
        for (CHANNEL_DB_ITEM* item : qAsConst(row.channelList))
            if (item->seq == channel) {
                view->setChannelDbItem(item, index);
                break;
            }
    }
    emit signalPrintTopText(view, UCScreenMenu::SITE_NAME,
                            param ? QString::fromStdString(param->siteName) : QString());
    view->setSiteInfo(site, channel, index);
}

// All refusals come before the panorama is made, so a rejected selection leaves the grid as it
// was. Two to four views are accepted, but the quad type needs exactly four.
void UCDisplayFrame::setPanoramaGroup(IDPWidget::PANORAMA_TYPE type)
{
    const int n = mSelectedWidgetList.size();
    // Nothing to group: one view is already a view of its own, none would make an empty frame.
    if (n < 2)
        return;
    if (n > kMostPanoramaChannels) {
        mShowDialog(tr("Panorama Channel"), tr("Four channels can not exceed."), 1);
        return;
    }
    if (type == IDPWidget::PANORAMA_QUAD && n != kMostPanoramaChannels) {
        mShowDialog(tr("Panorama Channel"), tr("Only four channels."), 1);
        return;
    }
    // A copy, so a change of the selection while the panorama is placed cannot disturb the loops.
    const QList<IDPWidget*> selected = mSelectedWidgetList;
    for (IDPWidget* view : selected)
        if (view->getWidgetType() == IDPWidget::WIDGET_PANORAMA) {
            mShowDialog(tr("Panorama Channel"), tr("Existing panoramas can not be combined."), 1);
            return;
        }
    IDPWidget* panorama = openPanoramaItem(type, n, -1, -1, -1, -1, true);
    if (!panorama)
        return;
    // The index advances for views with a site only, which fills the pictures from 0 without gaps:
    // if the second of three views has no site, the others take pictures 0 and 1.
    int index = 0;
    for (IDPWidget* view : selected)
        if (ISite* site = view->getISitePtr(0))
            bindPanoramaChannel(site, view->getChannel(0), index++, panorama);
    emit signalDisplayFrameToMain(this, 2, 0);
}

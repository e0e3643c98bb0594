// Opening recorder sites, single channels and masks of channels into new views of the tab,
// reusing a site that is already open, and the connection rows of the log database. Only file
// sites can be made in the player, so a road that needs a new recorder site ends where no site
// comes back: the user is told and no view, cell or row is left behind.
#include "UCRecorderSites.h"

#include "CConfiguration.h"
#include "DBItems.h"
#include "GridCells.h"
#include "SYSLOG.h"
#include "UCUtility.h"

#include <QMutexLocker>
#include <QParallelAnimationGroup>

#include <cmath>

namespace {

// A site mask has one bit per channel.
constexpr int kMaskChannels = 64;
// Dimensions handed to setDetectionArea with each channel's select_area text; setDetectionAreas
// uses the same pair for every channel row.
constexpr int kAreaRows = 12;
constexpr int kAreaColumns = 16;

constexpr auto PLAYMODE_LIVE = UCDisplayFrame::PLAYMODE_LIVE;
constexpr auto PLAYMODE_PLAYBACK = UCDisplayFrame::PLAYMODE_PLAYBACK;

IDPWidget::DISPLAY_TYPE displayType()
{
    return configuration.SPEC_HIGH ? IDPWidget::DISPLAY_OPENGL : IDPWidget::DISPLAY_PAINTER;
}

} // namespace

// The connections are queued explicitly, so a slot runs from the tab's event loop after the
// emitter has gone on, even when both are on the GUI thread. That is why the slots test mIsClosing
// again: the tab may have begun to close in between. Queued arguments are copied, so their types
// must be known to Qt's meta-object system.
UCRecorderSites::UCRecorderSites(UCDisplayFrame& tab)
    : mTab(tab)
    , mSiteFactory(&CreateSite)
{
    QObject::connect(&tab, &UCDisplayFrame::signalCreateSiteItem, &tab, &UCDisplayFrame::slotCreateSiteItem,
                     Qt::QueuedConnection);
    QObject::connect(&tab, &UCDisplayFrame::signalCreateSiteItemPB, &tab, &UCDisplayFrame::slotCreateSiteItemPB,
                     Qt::QueuedConnection);
    QObject::connect(&tab, &UCDisplayFrame::signalCreateChannelItem, &tab, &UCDisplayFrame::slotCreateChannelItem,
                     Qt::QueuedConnection);
    QObject::connect(&tab, &UCDisplayFrame::signalCreateChannelItemPB, &tab,
                     &UCDisplayFrame::slotCreateChannelItemPB, Qt::QueuedConnection);
    QObject::connect(&tab, &UCDisplayFrame::signalCreateFavoriteChannelItem, &tab,
                     &UCDisplayFrame::slotCreateFavoriteChannelItem, Qt::QueuedConnection);
}

void UCRecorderSites::setSiteFactory(UCDisplayFrame::SiteFactory factory)
{
    // An empty factory puts CreateSite back, so makeSite can call mSiteFactory without testing it.
    mSiteFactory = factory ? std::move(factory) : UCDisplayFrame::SiteFactory(&CreateSite);
}

unsigned long long UCRecorderSites::channelBit(int channel)
{
    // The channel is wrapped into 0..63 because shifting a 64-bit value by 64 or more is
    // undefined. Channel 3 gives 0x8, but channel 64 gives the bit of channel 0 again, so loops
    // over a mask must stop at kMaskChannels.
    return 1ull << (unsigned(channel) & (kMaskChannels - 1));
}

// Matches on seq, not on the position in the list. The result points into the given row's own
// list, and null means the row has no such channel; createSiteView accepts that.
CHANNEL_DB_ITEM* UCRecorderSites::channelRowOf(const SITE_DB_ITEM& row, int channel)
{
    for (CHANNEL_DB_ITEM* item : row.channelList)
        if (item->seq == channel)
            return item;
    return nullptr;
}

// The model is written only when true is returned. Groups 2 and 10 share one model.
bool UCRecorderSites::siteModelOf(int modelGroup, ISite::MODEL& model)
{
    switch (modelGroup) {
    case 1:
        model = ISite::MODEL_RECORDER_0;
        return true;
    case 2:
    case 10:
        model = ISite::MODEL_RECORDER_1;
        return true;
    case 200:
        model = ISite::MODEL_RECORDER_3;
        return true;
    case 300:
        model = ISite::MODEL_RECORDER_6;
        return true;
    default:
        return false;
    }
}

// Null comes back for an unknown model group, before the factory is asked, and when the factory
// refuses. The site is only made here: it is neither opened nor entered in mSiteIdList, and the
// caller has to do both or destroy it.
ISite* UCRecorderSites::makeSite(int modelGroup)
{
    ISite::MODEL model;
    if (!siteModelOf(modelGroup, model))
        return nullptr;
    ISite* site = nullptr;
    if (!mSiteFactory(&site, model, ISite::SITE_TYPE_DEFAULT))
        return nullptr;
    return site;
}

bool UCRecorderSites::overChannelLimit(int more)
{
    // Reaching the limit exactly is allowed: with a maximum of 64 and 60 channels in
    // mOtherFrameChannel, 4 more pass and 5 are refused with a message.
    if (mTab.mMaxChannel >= more + mTab.mOtherFrameChannel)
        return false;
    emit mTab.signalAutoCloseMessage(tr("Maximum Channel"),
                                     tr("Supports up to %1 channels only.").arg(mTab.mMaxChannel), 5, QString());
    return true;
}

void UCRecorderSites::reportUnopenedSites()
{
    // A whole favourite says it once, after all its scenes.
    if (mCollectUnopened > 0 || mUnopenedSites.isEmpty())
        return;
    // One site can fail several times while messages are held back, so its name is shown once. The
    // list is emptied before the signal goes out, so the next request starts with none.
    mUnopenedSites.removeDuplicates();
    const QString names = mUnopenedSites.join(QStringLiteral(", "));
    mUnopenedSites.clear();
    emit mTab.signalAutoCloseMessage(tr("Site Connection"), tr("The site could not be opened.\r\n%1").arg(names), 5,
                                     QString());
}

// Fills req in one of three ways. An open site of the same id and mode is reused and isNew is not
// set; otherwise a new site is made and isNew is set, and the caller must then pass req to
// finishSiteRequest or abandonSiteRequest, or the site leaks. On false there is no site to give
// back, only a name in mUnopenedSites for reportUnopenedSites.
bool UCRecorderSites::beginSiteRequest(unsigned long long siteId, PLAYMODE mode, bool logConnection,
                                       SiteRequest& req)
{
    if (!mTab.mDBManager.getSiteItem(siteId, &req.row)) {
        mUnopenedSites.append(tr("Site %1").arg(siteId));
        return false;
    }
    req.name = QString::fromUtf8(req.row.name);
    // A reused site shows the name it was opened with, which may differ from the name now in the
    // database row. No connection is logged, since none is made.
    if (ISite* open = mTab.checkSite(siteId, mode)) {
        req.site = open;
        if (const OPENSITEPARAM* param = open->getOpenSiteParam())
            req.name = QString::fromStdString(param->siteName);
        return true;
    }
    req.site = makeSite(req.row.modelgroup);
    if (!req.site) {
        // Nothing is connected, so nothing is logged as a connection.
        mUnopenedSites.append(req.name);
        return false;
    }
    req.isNew = true;
    if (logConnection)
        UCUtility::writeLog(&mTab.mDBLogManager.db, SYSLOG::SYSLOG_SITE_CONNECT, configuration.LAST_EL1, req.name,
                            QString::fromUtf8(req.row.ip), -1, QString());
    return true;
}

void UCRecorderSites::abandonSiteRequest(SiteRequest& req)
{
    // Only a site made by this request is destroyed; a reused one belongs to the tab and may still
    // be shown by other views.
    if (req.isNew && req.site)
        DestroySite(&req.site);
    req.site = nullptr;
}

// Second half of a request, run once its views exist. A new site is opened with the whole mask; a
// reused one is only asked for the additional channels and cannot fail here. When null is
// returned, the views made for the request and the new site are already gone, so the caller has
// only a replaced view to put back. The flag given says the channel goes into the caller's own
// view, which makes an empty views list valid.
ISite* UCRecorderSites::finishSiteRequest(unsigned long long siteId, SiteRequest& req, unsigned long long mask,
                                          int audioChannel, PLAYMODE mode, const QDateTime& time,
                                          const QList<IDPWidget*>& views, bool given)
{
    if (req.isNew) {
        OPENSITEPARAM param;
        // A new site that no view shows would only run for nothing.
        if ((views.isEmpty() && !given) || !mTab.makeSiteOpenParam(siteId, mode, mask, time, &param)) {
            // The views go first: dropViews takes the site pointer out of each, so none still
            // holds it when the site is destroyed.
            dropViews(views);
            abandonSiteRequest(req);
            return nullptr;
        }
        startRecorderSite(req.site, param, audioChannel, req.row);
    } else {
        const OPENSITEPARAM* param = req.site->getOpenSiteParam();
        // Without open parameters the stream option falls back to 0.
        req.site->requestStream(mask, param ? param->streamOption : 0, 0, 0);
        setDetectionAreas(req.site, req.row);
    }
    return req.site;
}

// Opens a site without entering it in mSiteIdList. The reconnection pass calls this directly
// because replaceFailedSite has already listed the replacement; startRecorderSite would list it a
// second time.
void UCRecorderSites::startSite(ISite* site, OPENSITEPARAM& param, int audioChannel)
{
    site->Initialize(mTab.mNetworkService);
    site->Open(&param);
    site->setEnableAudio(mTab.mEnableAudio);
    site->startAudio(audioChannel);
    site->setLiveStorage(configuration.LIVESTORAGEPATH.toStdWString(), configuration.ENABLE_LIVE_STORAGE,
                         configuration.LIVE_STORAGE_I_FRAME);
}

void UCRecorderSites::startRecorderSite(ISite* site, OPENSITEPARAM& param, int audioChannel, const SITE_DB_ITEM& row)
{
    startSite(site, param, audioChannel);
    setDetectionAreas(site, row);
    // mSiteIdMutex is taken only for the append, not while the site is being opened.
    QMutexLocker ids(&mTab.mSiteIdMutex);
    mTab.mSiteIdList.append(site);
}

// Every channel row gets its area, whichever channels the mask asked for, so a channel opened
// later on the same site already has one.
void UCRecorderSites::setDetectionAreas(ISite* site, const SITE_DB_ITEM& row)
{
    for (CHANNEL_DB_ITEM* channel : row.channelList)
        site->setDetectionArea(channel->seq, std::string(channel->select_area), kAreaRows, kAreaColumns);
}

// Channels count from 0 in the code and from 1 in the log: channel 0 is written as 1. A live row
// carries the site's MAC, a playback row the requested time; another mode writes nothing.
void UCRecorderSites::writeChannelLog(const SITE_DB_ITEM& row, int channel, PLAYMODE mode, const QDateTime& time)
{
    const QString name = QString::fromUtf8(row.name);
    const QString ip = QString::fromUtf8(row.ip);
    if (mode == PLAYMODE_LIVE)
        UCUtility::writeLog(&mTab.mDBLogManager.db, SYSLOG::SYSLOG_SITE_LIVE, configuration.LAST_EL1, name, ip,
                            channel + 1, QString::fromUtf8(row.mac));
    else if (mode == PLAYMODE_PLAYBACK)
        UCUtility::writeLog(&mTab.mDBLogManager.db, SYSLOG::SYSLOG_SITE_PLAYBACK, configuration.LAST_EL1, name, ip,
                            channel + 1, time);
}

// The view joins the tab's widget list but gets no cell; placing it is the caller's part. It
// already holds the site, which may not be open yet, so a failed request must go through
// dropViews. On null, callers that build a mask leave the channel out of it.
IDPWidget* UCRecorderSites::createSiteView(ISite* site, int channel, const QString& siteName,
                                           CHANNEL_DB_ITEM* channelRow, PLAYMODE mode)
{
    IDPWidget* view = mTab.createView(displayType());
    if (!view)
        return nullptr;
    emit mTab.signalPrintTopText(view, UCScreenMenu::SITE_NAME, QStringLiteral("%1:").arg(siteName));
    view->setSiteInfo(site, channel, -1);
    if (channelRow)
        view->setChannelDbItem(channelRow, 0);
    view->setBottomText(UCScreenBottomMenu::MODE, tr("No Channel"));
    view->setPlaybackMode(mode != PLAYMODE_LIVE);
    mTab.appendWidget(view);
    return view;
}

// Turns a point into a grid cell, changing the grid when needed; in the returned QPoint x is the
// row and y the column. Near a cell's edge a row or column is inserted there and the new cell is
// returned. In the middle the cell itself is returned and hit names the view in it, if there is
// one. The direction is left for the caller, which needs it to tell a new cell from one that may
// be taken.
QPoint UCRecorderSites::dropCell(QPoint point, UCDisplayLayout::DIRECTION* dir, IDPWidget** hit)
{
    *hit = nullptr;
    *dir = UCDisplayLayout::DIRECTION_CENTER;
    QList<QPoint> none;
    // The point (-1, -1) stands for no position at all.
    if (point == QPoint(-1, -1))
        return takeCell(*mTab.layout(), nullptr, 0, &none);
    int row = -1;
    int col = -1;
    IGridView* under = nullptr;
    if (!mTab.mLayout->findSlot(point, row, col, under, *dir)) {
        *dir = UCDisplayLayout::DIRECTION_CENTER;
        // Beside the grid: an empty grid gets its first cell; otherwise the first free cell, so
        // no view already in the grid is covered.
        if (mTab.mLayout->mRowCount == 0 || mTab.mLayout->mColumnCount == 0) {
            // Only the missing dimension is added: a grid with 3 columns and no rows gets one row
            // and keeps its columns.
            if (mTab.mLayout->mRowCount == 0)
                mTab.mLayout->addRow(1);
            if (mTab.mLayout->mColumnCount == 0)
                mTab.mLayout->addColumn(1);
            mTab.mLayout->calcSize(nullptr, QEasingCurve::OutCubic);
            return QPoint(0, 0);
        }
        return takeCell(*mTab.layout(), nullptr, 0, &none);
    }
    QPoint target(row, col);
    switch (*dir) {
    case UCDisplayLayout::DIRECTION_LEFT:
        // The new column takes the index col and the old cell moves right, so the target stays as
        // it is. On the right side the insertion is at col + 1 and the target moves with it: for
        // column 2, left gives column 2 and right gives column 3. Rows work the same way.
        mTab.mLayout->insertColumn(col, false);
        break;
    case UCDisplayLayout::DIRECTION_RIGHT:
        mTab.mLayout->insertColumn(col + 1, false);
        target = QPoint(row, col + 1);
        break;
    case UCDisplayLayout::DIRECTION_TOP:
        mTab.mLayout->insertRow(row, false);
        break;
    case UCDisplayLayout::DIRECTION_BOTTOM:
        mTab.mLayout->insertRow(row + 1, false);
        target = QPoint(row + 1, col);
        break;
    // The grid is unchanged here, so the method returns without calcSize. A null hit means an
    // empty cell, or a view that is no IDPWidget.
    case UCDisplayLayout::DIRECTION_CENTER:
        *hit = dynamic_cast<IDPWidget*>(under);
        return target;
    }
    mTab.mLayout->calcSize(nullptr, QEasingCurve::OutCubic);
    return target;
}

void UCRecorderSites::dropViews(const QList<IDPWidget*>& views)
{
    for (IDPWidget* view : views) {
        // The views never had an opened site: they are taken out without touching one.
        view->setSiteInfo(nullptr, 0, -1);
        mTab.closeWidget(view);
    }
}

// Undoes what placeAtPoint did to the replaced view. It must run after finishSiteRequest has
// failed, since that takes the new view out of the cell first. A null view means nothing was
// replaced, so callers need no test of their own.
void UCRecorderSites::restoreReplaced(IDPWidget* view, QPoint cell)
{
    if (!view)
        return;
    mTab.mLayout->setWidget(view, cell.x(), cell.y());
    mTab.mLayout->calcSize(nullptr, QEasingCurve::OutCubic);
}

void UCRecorderSites::endRequestWithSelection(IDPWidget* view)
{
    // While a view fills the screen it is raised again and the selection stays as it was, so a new
    // view does not cover it.
    if (mTab.mFullScreenWidget) {
        if (QWidget* full = dynamic_cast<QWidget*>(mTab.mFullScreenWidget))
            full->raise();
    } else if (view) {
        mTab.clearSelectedWidgets();
        mTab.setWidgetSelected(view);
    }
}

// Opens every channel row of a site in its own view. With asDropped the cells are gathered first
// and all views enter the grid together after the loop, and a new connection is logged; without it
// each view is placed at once. The mask collects the channels that really got a view, and
// finishSiteRequest opens just those.
ISite* UCRecorderSites::openWholeSite(unsigned long long siteId, QPoint point, PLAYMODE mode,
                                      const QDateTime& time, bool asDropped)
{
    mTab.setLayoutGeometry(false, QSize(0, 0));
    SiteRequest req;
    if (!beginSiteRequest(siteId, mode, asDropped, req)) {
        reportUnopenedSites();
        return nullptr;
    }
    // The number of channels is known only from the site's row, so the limit is tested after the
    // site was made and a refusal has to give that site back.
    const int x = req.row.channelList.size();
    if (overChannelLimit(x)) {
        abandonSiteRequest(req);
        return nullptr;
    }
    emit mTab.signalLoadingSetRange(0, x);

    // A dropped site makes room for a square of n x n views by where it fell; otherwise only
    // the first view goes where the point is and the others take the free cells.
    const int n = int(std::ceil(std::sqrt(double(x))));
    // The side n is the square root rounded up: 4 channels give 2, 5 give 3, 16 give 4. Where
    // growGrid makes no room, onCell is false and takeCell is called without a direction.
    UCDisplayLayout::DIRECTION dir = UCDisplayLayout::DIRECTION_CENTER;
    const bool onCell = asDropped && x > 0 && growGrid(*mTab.layout(), point, n, dir);

    // QAnimationGroup::clear deletes the old animations, so the start below runs only those added
    // by this request.
    mTab.mAnimationGroup->stop();
    mTab.mAnimationGroup->clear();
    QList<IDPWidget*> views;
    QList<IGridView*> placed;
    QList<QPoint> cells;
    unsigned long long mask = 0;
    for (int i = 0; i < x; ++i) {
        emit mTab.signalLoadingSetValue(i);
        CHANNEL_DB_ITEM* channel = req.row.channelList[i];
        IDPWidget* view = createSiteView(req.site, channel->seq, req.name, channel, mode);
        if (!view)
            continue;
        // The dropped views are not in the grid during the loop, so cells carries the places
        // already given out from one takeCell call to the next. Its order must match placed, as
        // addWidgets gets both lists.
        if (asDropped) {
            takeCell(*mTab.layout(), onCell ? &dir : nullptr, n, &cells);
            placed.append(view);
        } else {
            UCDisplayLayout::DIRECTION at;
            IDPWidget* hit = nullptr;
            QList<QPoint> none;
            // Only the first view follows the point. Each view is in the grid before the next cell
            // is sought, so an empty list is enough for takeCell here.
            QPoint cell = views.isEmpty() ? dropCell(point, &at, &hit) : takeCell(*mTab.layout(), nullptr, 0, &none);
            // The middle of a taken cell: this road replaces nothing.
            if (hit)
                cell = takeCell(*mTab.layout(), nullptr, 0, &none);
            mTab.mLayout->addWidget(view, cell.x(), cell.y(), mTab.mAnimationGroup);
            mTab.mLayout->calcSize(nullptr, QEasingCurve::OutCubic);
        }
        views.append(view);
        mask |= channelBit(channel->seq);
    }
    if (asDropped)
        mTab.mLayout->addWidgets(&placed, cells, mTab.mAnimationGroup, false);
    mTab.mAnimationGroup->start();
    emit mTab.signalLoadingSetValue(x);

    if (!finishSiteRequest(siteId, req, mask, 0, mode, time, views, false))
        return nullptr;
    // Without the cap at 64, channelBit would wrap and channel 64 would be logged whenever channel
    // 0 is in the mask.
    const int cameras = qMin(mTab.getTotalNumberOfCamera(siteId), kMaskChannels);
    for (int i = 0; i < cameras; ++i)
        if (mask & channelBit(i))
            writeChannelLog(req.row, i, mode, time);
    if (mTab.mSelectedWidgetList.isEmpty() && !views.isEmpty())
        mTab.setWidgetSelected(views.first());
    return req.site;
}

// Common start of the single-channel and mask roads. The limit is tested before a site is made, so
// a refusal leaves nothing to abandon, and on false the caller can simply return. It is skipped
// when the channel goes into an existing view, which adds none.
bool UCRecorderSites::beginChannelRequest(unsigned long long siteId, PLAYMODE mode, bool checkLimit,
                                          SiteRequest& req)
{
    if (checkLimit && overChannelLimit(1))
        return false;
    mTab.setLayoutGeometry(false, QSize(0, 0));
    mTab.mAnimationGroup->stop();
    mTab.mAnimationGroup->clear();
    if (!beginSiteRequest(siteId, mode, true, req)) {
        reportUnopenedSites();
        return false;
    }
    return true;
}

// Gives a view its cell and adds its animation to the group. The outputs replaced and replacedCell
// are written only when a view is pushed out, so the caller must set replaced to null beforehand.
// That view is only taken out of its cell, not closed: the caller closes it on success or hands it
// to restoreReplaced.
QPoint UCRecorderSites::placeAtPoint(IDPWidget* view, QPoint point, bool mayReplace, IDPWidget** replaced,
                                     QPoint* replacedCell)
{
    UCDisplayLayout::DIRECTION dir;
    IDPWidget* hit = nullptr;
    QPoint cell = dropCell(point, &dir, &hit);
    if (hit && mayReplace) {
        // The view in the cell goes once the request has succeeded.
        mTab.mLayout->setWidget(nullptr, cell.x(), cell.y());
        *replaced = hit;
        *replacedCell = cell;
    } else if (dir == UCDisplayLayout::DIRECTION_CENTER && point != QPoint(-1, -1) && !mayReplace) {
        // Only one view takes the cell under the point; others would cover it.
        QList<QPoint> none;
        cell = takeCell(*mTab.layout(), nullptr, 0, &none);
    }
    mTab.mLayout->addWidget(view, cell.x(), cell.y(), mTab.mAnimationGroup);
    return cell;
}

// Opens the channels whose bits are set, up to the site's camera count: mask 0x5 opens channels 0
// and 2. Only the first view made may replace the one under the point. Dropped on the middle of a
// taken cell, channel 0 takes that cell and channel 2 a free one; near an edge each view gets a
// newly inserted row or column.
ISite* UCRecorderSites::openSiteItemMask(unsigned long long siteId, unsigned long long mask, QPoint point,
                                         PLAYMODE mode, const QDateTime& time)
{
    SiteRequest req;
    if (!beginChannelRequest(siteId, mode, true, req))
        return nullptr;
    QList<IDPWidget*> views;
    IDPWidget* replaced = nullptr;
    QPoint replacedCell;
    unsigned long long opened = 0;
    const int cameras = qMin(req.row.totalcamera, kMaskChannels);
    for (int i = 0; i < cameras; ++i) {
        if (!(mask & channelBit(i)))
            continue;
        IDPWidget* view = createSiteView(req.site, i, req.name, channelRowOf(req.row, i), mode);
        if (!view)
            continue;
        placeAtPoint(view, point, views.isEmpty(), &replaced, &replacedCell);
        views.append(view);
        opened |= channelBit(i);
        writeChannelLog(req.row, i, mode, time);
    }
    if (!finishSiteRequest(siteId, req, opened, 0, mode, time, views, false)) {
        restoreReplaced(replaced, replacedCell);
        return nullptr;
    }
    mTab.mAnimationGroup->start();
    if (replaced)
        mTab.closeWidget(replaced);
    endRequestWithSelection(views.isEmpty() ? nullptr : views.last());
    return req.site;
}

// Opens one channel, in a new view or for a view the caller gives. A given view is not touched
// here: binding it to the returned site is the caller's part. A new site starts its audio on this
// channel, where the other roads pass 0.
ISite* UCRecorderSites::openChannelItem(unsigned long long siteId, int channel, IDPWidget* view, QPoint point,
                                        PLAYMODE mode, const QDateTime& time)
{
    SiteRequest req;
    if (!beginChannelRequest(siteId, mode, !view, req))
        return nullptr;
    QList<IDPWidget*> views;
    IDPWidget* replaced = nullptr;
    QPoint replacedCell;
    if (!view) {
        if (IDPWidget* made = createSiteView(req.site, channel, req.name, channelRowOf(req.row, channel), mode)) {
            placeAtPoint(made, point, true, &replaced, &replacedCell);
            views.append(made);
        }
    }
    if (!finishSiteRequest(siteId, req, channelBit(channel), channel, mode, time, views, view != nullptr)) {
        restoreReplaced(replaced, replacedCell);
        return nullptr;
    }
    writeChannelLog(req.row, channel, mode, time);
    if (!view) {
        mTab.mAnimationGroup->start();
        if (replaced)
            mTab.closeWidget(replaced);
        endRequestWithSelection(views.isEmpty() ? nullptr : views.first());
    }
    return req.site;
}

// Asks for a channel again in the view that already shows it. Without an open live site or such a
// view nothing happens, so this never adds a view.
void UCRecorderSites::openVideoIn(unsigned long long siteId, int channel)
{
    ISite* site = mTab.checkSite(siteId, PLAYMODE_LIVE);
    if (!site)
        return;
    if (IDPWidget* view = mTab.findDPWidget(site, channel, PLAYMODE_LIVE))
        mTab.openChannelItem(siteId, channel, view, -1, -1, QPoint(-1, -1), PLAYMODE_LIVE,
                             QDateTime::currentDateTime());
}

// Closes the channel on the live site but leaves its view in place, where openVideoIn can look for
// it later.
void UCRecorderSites::closeVideoLoss(unsigned long long siteId, int channel)
{
    if (ISite* site = mTab.checkSite(siteId, PLAYMODE_LIVE)) {
        site->closeChannel(channel);
    }
}

bool UCRecorderSites::isOnTakenMiddle(QPoint point)
{
    int row = -1;
    int col = -1;
    IGridView* under = nullptr;
    // Starts with a direction other than the centre, so only findSlot can make the test true. An
    // empty cell fails on under and still accepts a drop.
    UCDisplayLayout::DIRECTION dir = UCDisplayLayout::DIRECTION_LEFT;
    return mTab.mLayout->findSlot(point, row, col, under, dir) && dir == UCDisplayLayout::DIRECTION_CENTER && under;
}

void UCRecorderSites::slotCreateSiteItem(unsigned long long siteId, QPoint point, PLAYMODE mode,
                                         const QDateTime& time)
{
    if (mTab.mIsClosing)
        return;
    // A whole site replaces no view, so a drop on the middle of a taken cell opens nothing. The
    // main window is signalled in either case.
    if (!isOnTakenMiddle(point))
        openWholeSite(siteId, point, mode, time, true);
    emit mTab.signalDisplayFrameToMain(&mTab, 1, siteId);
}

void UCRecorderSites::slotCreateChannelItem(unsigned long long siteId, int channel, QPoint point, PLAYMODE mode,
                                            const QDateTime& time)
{
    if (mTab.mIsClosing)
        return;
    // The result is not looked at: the main window gets its signal whether or not the channel
    // opened.
    mTab.openChannelItem(siteId, channel, nullptr, -1, -1, point, mode, time);
    emit mTab.signalDisplayFrameToMain(&mTab, 1, siteId);
}

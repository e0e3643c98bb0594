// Opening recorder sites, single channels and favourites into new views of the tab, reusing a
// site that is already open, and the connection rows of the log database. Only file sites can
// be made in this program, so a road that needs a new recorder site ends where no site comes
// back: the user is told and no view, cell or row is left behind.
#include "UCDisplayFrame.h"

#include "CConfiguration.h"
#include "DBItems.h"
#include "SYSLOG.h"
#include "UCUtility.h"
#include "UCWidgetUtility.h"

#include <QMutexLocker>
#include <QParallelAnimationGroup>

#include <cmath>

namespace {

// A site mask has one bit per channel.
constexpr int kMaskChannels = 64;
// Both numbers go along with each channel's select_area string in setDetectionAreas, so they must
// match the layout that string was stored with.
constexpr int kAreaRows = 12;
constexpr int kAreaColumns = 16;

// The channel is reduced to 0..63 before the shift, because shifting a 64-bit value by 64 or more
// is undefined. Channel 3 gives 8, while channel 64 wraps round and gives bit 0 again. For that
// reason the loops here that test mask bits stop at kMaskChannels.
unsigned long long channelBit(int channel)
{
    return 1ull << (unsigned(channel) & (kMaskChannels - 1));
}

// Matches on seq, the channel number within the site, not on the position in the list, so a list
// with gaps or in another order still works. Null is a normal answer: createSiteView then leaves
// out the channel row and still makes the view.
CHANNEL_DB_ITEM* channelRowOf(const SITE_DB_ITEM& row, int channel)
{
    for (CHANNEL_DB_ITEM* item : row.channelList)
        if (item->seq == channel)
            return item;
    return nullptr;
}

// Reads the setting on every call, so a change of SPEC_HIGH affects the views made afterwards and
// not those already in the grid.
IDPWidget::DISPLAY_TYPE displayType()
{
    return configuration.SPEC_HIGH ? IDPWidget::DISPLAY_OPENGL : IDPWidget::DISPLAY_PAINTER;
}

} // namespace

// What every road knows once the site row is read and the site is found or made.
struct UCDisplayFrame::SiteRequest
{
    // Filled before the site is looked for, so names, log fields and detection areas come from
    // here for a reused site as well as for a new one.
    SITE_DB_ITEM row;
    ISite* site = nullptr;
    // True only for a site this request made itself. It decides whether finishSiteRequest opens
    // the site or just asks for more streams, and whether abandonSiteRequest may destroy it.
    bool isNew = false;
    // For a reused site the name it was opened with wins over the name in the row, so new views
    // are titled like the ones already showing that site.
    QString name;
};

// Must run before the first request, since makeSite calls mSiteFactory. It also sets both
// replaceable functions to their defaults, so a factory or dialog function set earlier would be
// lost.
void UCDisplayFrame::connectSiteRoads()
{
    mSiteFactory = &CreateSite;
    mShowDialog = &UCWidgetUtility::showDialog;
    // Qt can carry an argument over a queued connection only if its type is registered; without
    // this, signals with IDP_AI_DATA sent from another thread would not be delivered.
    qRegisterMetaType<IDP_AI_DATA>("IDP_AI_DATA");

    // The five create signals are queued even when sent from the GUI thread. The slot therefore
    // runs from the event loop after the emitting code has returned, and the grid is not rebuilt
    // underneath it. The slots check mIsClosing because the tab may have begun to close in
    // between.
    connect(this, &UCDisplayFrame::signalCreateSiteItem, this, &UCDisplayFrame::slotCreateSiteItem,
            Qt::QueuedConnection);
    connect(this, &UCDisplayFrame::signalCreateSiteItemPB, this, &UCDisplayFrame::slotCreateSiteItemPB,
            Qt::QueuedConnection);
    connect(this, &UCDisplayFrame::signalCreateChannelItem, this, &UCDisplayFrame::slotCreateChannelItem,
            Qt::QueuedConnection);
    connect(this, &UCDisplayFrame::signalCreateChannelItemPB, this, &UCDisplayFrame::slotCreateChannelItemPB,
            Qt::QueuedConnection);
    connect(this, &UCDisplayFrame::signalCreateFavoriteChannelItem, this,
            &UCDisplayFrame::slotCreateFavoriteChannelItem, Qt::QueuedConnection);

    // Emitted on the sites' threads: automatic connections queue them to the GUI thread.
    connect(this, &UCDisplayFrame::signalReconnectStart, this, &UCDisplayFrame::slotReconnectStart);
    connect(this, &UCDisplayFrame::signalNetworkError, this, &UCDisplayFrame::slotNetworkError);
    connect(this, &UCDisplayFrame::signalReopenP2PChannel, this, &UCDisplayFrame::slotReopenP2PChannel);
    connect(this, &UCDisplayFrame::signalDestroyThumbSession, this, &UCDisplayFrame::slotDestroyThumbSession);
    connect(this, &UCDisplayFrame::signalDestroyRecDateInfoSession, this,
            &UCDisplayFrame::slotDestroyRecDateInfoSession);
    // Emitted on the GUI thread when a queued channel error is taken over.
    connect(this, &UCDisplayFrame::signalChannelError, this, &UCDisplayFrame::slotChannelError);
    connect(&mReconnectTimer, &QTimer::timeout, this, &UCDisplayFrame::slotReconnect);
}

// An empty factory puts CreateSite back instead of being stored, so makeSite can call mSiteFactory
// without testing it.
void UCDisplayFrame::setSiteFactory(SiteFactory factory)
{
    mSiteFactory = factory ? std::move(factory) : SiteFactory(&CreateSite);
}

void UCDisplayFrame::setDialogFunction(DialogFunction function)
{
    mShowDialog = function ? std::move(function) : DialogFunction(&UCWidgetUtility::showDialog);
}

// Groups 2 and 10 share one model. For an unknown group the result is false and model is left as
// it was, so a caller may read it only after true; makeSite relies on this with an uninitialised
// variable.
bool UCDisplayFrame::siteModelOf(int modelGroup, ISite::MODEL& model)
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

// Null has two causes, a model group without a model and a factory that refuses, and
// beginSiteRequest treats them alike. The site returned is neither initialised nor opened: until
// startRecorderSite takes it over, the request has to destroy it through abandonSiteRequest.
ISite* UCDisplayFrame::makeSite(int modelGroup)
{
    ISite::MODEL model;
    if (!siteModelOf(modelGroup, model))
        return nullptr;
    ISite* site = nullptr;
    if (!mSiteFactory(&site, model, ISite::SITE_TYPE_DEFAULT))
        return nullptr;
    return site;
}

// True means refused, and the user has then already been told, so callers just stop. Reaching the
// maximum exactly is allowed: with mMaxChannel 64 and mOtherFrameChannel 60, four more pass and
// five are refused.
bool UCDisplayFrame::overChannelLimit(int more)
{
    if (mMaxChannel >= more + mOtherFrameChannel)
        return false;
    emit signalAutoCloseMessage(tr("Maximum Channel"), tr("Supports up to %1 channels only.").arg(mMaxChannel), 5,
                                QString());
    return true;
}

// Turns the names gathered by beginSiteRequest into one message. While mCollectUnopened is above
// zero it returns at once and the names stay in the list for the later call.
void UCDisplayFrame::reportUnopenedSites()
{
    // A whole favourite says it once, after all its scenes.
    if (mCollectUnopened > 0 || mUnopenedSites.isEmpty())
        return;
    // A favourite with four scenes of one unreachable site adds its name four times; the user
    // should read it once.
    mUnopenedSites.removeDuplicates();
    const QString names = mUnopenedSites.join(QStringLiteral(", "));
    // Emptied before the message goes out, so the next failed request does not name these sites
    // again.
    mUnopenedSites.clear();
    emit signalAutoCloseMessage(tr("Site Connection"), tr("The site could not be opened.\r\n%1").arg(names), 5,
                                QString());
}

// Reads the row, then looks for a site already open in the same mode, and makes a new one only if
// there is none. On false, req.site is null and the name waits in mUnopenedSites, so the caller
// should go on to reportUnopenedSites. After true the caller must end with finishSiteRequest or
// abandonSiteRequest, otherwise a newly made site is neither opened nor destroyed.
bool UCDisplayFrame::beginSiteRequest(unsigned long long siteId, PLAYMODE mode, bool logConnection,
                                      SiteRequest& req)
{
    if (!mDBManager.getSiteItem(siteId, &req.row)) {
        mUnopenedSites.append(tr("Site %1").arg(siteId));
        return false;
    }
    req.name = QString::fromUtf8(req.row.name);
    if (ISite* open = checkSite(siteId, mode)) {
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
    // Reached only for a new site; reusing an open one is not a new connection. Favourites pass
    // false because openWholeFavorite writes a single row for the whole favourite.
    if (logConnection)
        UCUtility::writeLog(&mDBLogManager.db, SYSLOG::SYSLOG_SITE_CONNECT, configuration.LAST_EL1, req.name,
                            QString::fromUtf8(req.row.ip), -1, QString());
    return true;
}

// A reused site is merely forgotten, because other views may be showing it. A new one is
// destroyed, which is possible only while startRecorderSite has not yet put it into mSiteIdList.
void UCDisplayFrame::abandonSiteRequest(SiteRequest& req)
{
    if (req.isNew && req.site)
        DestroySite(&req.site);
    req.site = nullptr;
}

// Second half of every request, run once the views exist. A new site is opened with the channels
// in mask; a site already open is only asked for those channels in addition. The flag given says
// the caller brought its own view, so an empty list is then no reason to give up. Null comes back
// only for a new site, and by then its views are closed and the site destroyed.
ISite* UCDisplayFrame::finishSiteRequest(unsigned long long siteId, SiteRequest& req, unsigned long long mask,
                                         int audioChannel, PLAYMODE mode, const QDateTime& time,
                                         const QList<IDPWidget*>& views, bool given)
{
    if (req.isNew) {
        OPENSITEPARAM param;
        // A new site that no view shows would only run for nothing.
        if ((views.isEmpty() && !given) || !makeSiteOpenParam(siteId, mode, mask, time, &param)) {
            // The views go first: they hold a pointer to the site, and dropViews clears it before
            // abandonSiteRequest destroys the site.
            dropViews(views);
            abandonSiteRequest(req);
            return nullptr;
        }
        startRecorderSite(req.site, param, audioChannel, req.row);
    } else {
        const OPENSITEPARAM* param = req.site->getOpenSiteParam();
        QMutexLocker lock(&mWidgetMutex);
        // Without stored open parameters the stream option falls back to 0.
        req.site->requestStream(mask, param ? param->streamOption : 0, 0, 0);
        setDetectionAreas(req.site, req.row);
    }
    return req.site;
}

// Takes the new site over from the request: from here on it is in mSiteIdList and
// abandonSiteRequest must not be used on it. Initialize comes before Open, and the site is listed
// last, so code walking the list does not meet one that is half set up.
void UCDisplayFrame::startRecorderSite(ISite* site, OPENSITEPARAM& param, int audioChannel, const SITE_DB_ITEM& row)
{
    QMutexLocker lock(&mWidgetMutex);
    site->Initialize(mNetworkService);
    site->Open(&param);
    site->setEnableAudio(mEnableAudio);
    site->startAudio(audioChannel);
    site->setLiveStorage(configuration.LIVESTORAGEPATH.toStdWString(), configuration.ENABLE_LIVE_STORAGE,
                         configuration.LIVE_STORAGE_I_FRAME);
    setDetectionAreas(site, row);
    // Taken while mWidgetMutex is still held. Code that needs both mutexes must lock them in this
    // same order, or two threads could wait for each other for ever.
    QMutexLocker ids(&mSiteIdMutex);
    mSiteIdList.append(site);
}

// Both callers hold mWidgetMutex around this call. Areas are addressed by seq, as in channelRowOf,
// not by list position.
void UCDisplayFrame::setDetectionAreas(ISite* site, const SITE_DB_ITEM& row)
{
    for (CHANNEL_DB_ITEM* channel : row.channelList)
        site->setDetectionArea(channel->seq, std::string(channel->select_area), kAreaRows, kAreaColumns);
}

// Channels count from 0 in the program and from 1 in the log, so channel 0 is written as 1. The
// last field differs by mode: the MAC address for live, the requested time for playback. Any other
// mode writes nothing.
void UCDisplayFrame::writeChannelLog(const SITE_DB_ITEM& row, int channel, PLAYMODE mode, const QDateTime& time)
{
    const QString name = QString::fromUtf8(row.name);
    const QString ip = QString::fromUtf8(row.ip);
    if (mode == PLAYMODE_LIVE)
        UCUtility::writeLog(&mDBLogManager.db, SYSLOG::SYSLOG_SITE_LIVE, configuration.LAST_EL1, name, ip,
                            channel + 1, QString::fromUtf8(row.mac));
    else if (mode == PLAYMODE_PLAYBACK)
        UCUtility::writeLog(&mDBLogManager.db, SYSLOG::SYSLOG_SITE_PLAYBACK, configuration.LAST_EL1, name, ip,
                            channel + 1, time);
}

// The view returned is already in the tab's list but has no cell yet; placing it is the caller's
// job. If createView fails, nothing has been listed and the caller skips the channel. The site may
// still be unopened here, so on failure the view has to go through dropViews.
IDPWidget* UCDisplayFrame::createSiteView(ISite* site, int channel, const QString& siteName,
                                          CHANNEL_DB_ITEM* channelRow, PLAYMODE mode)
{
    IDPWidget* view = createView(displayType());
    if (!view)
        return nullptr;
    emit signalPrintTopText(view, UCScreenMenu::SITE_NAME, QStringLiteral("%1:").arg(siteName));
    view->setSiteInfo(site, channel, -1);
    if (channelRow)
        view->setChannelDbItem(channelRow, 0);
    view->setBottomText(UCScreenBottomMenu::MODE, tr("No Channel"));
    view->setPlaybackMode(mode != PLAYMODE_LIVE);
    appendWidget(view);
    return view;
}

// Finds the cell for a new view and makes room for it if need be. The result is a cell, not a
// screen position: x is the row and y the column. A point of (-1, -1) stands for no position and
// gives a free cell. An edge of a cell inserts a row or column there; the middle leaves the grid
// alone and reports the view lying in it through hit, null for an empty cell.
QPoint UCDisplayFrame::dropCell(QPoint point, UCDisplayLayout::DIRECTION* dir, IDPWidget** hit)
{
    *hit = nullptr;
    *dir = UCDisplayLayout::DIRECTION_CENTER;
    QList<QPoint> none;
    if (point == QPoint(-1, -1))
        return takeCell(nullptr, 0, &none);
    int row = -1;
    int col = -1;
    IGridView* under = nullptr;
    if (!mLayout->findSlot(point, row, col, under, *dir)) {
        *dir = UCDisplayLayout::DIRECTION_CENTER;
        // Beside the grid: an empty grid gets its first cell; otherwise the first free cell, so
        // no view already in the grid is covered.
        if (mLayout->mRowCount == 0 || mLayout->mColumnCount == 0) {
            if (mLayout->mRowCount == 0)
                mLayout->addRow(1);
            if (mLayout->mColumnCount == 0)
                mLayout->addColumn(1);
            mLayout->calcSize(nullptr, QEasingCurve::OutCubic);
            return QPoint(0, 0);
        }
        return takeCell(nullptr, 0, &none);
    }
    QPoint target(row, col);
    switch (*dir) {
    // On the left and top the new line takes the old index and the old cells move on; on the right
    // and bottom it comes one later. For cell (1, 2), a drop on the left edge returns (1, 2) and
    // one on the right edge returns (1, 3).
    case UCDisplayLayout::DIRECTION_LEFT:
        mLayout->insertColumn(col, false);
        break;
    case UCDisplayLayout::DIRECTION_RIGHT:
        mLayout->insertColumn(col + 1, false);
        target = QPoint(row, col + 1);
        break;
    case UCDisplayLayout::DIRECTION_TOP:
        mLayout->insertRow(row, false);
        break;
    case UCDisplayLayout::DIRECTION_BOTTOM:
        mLayout->insertRow(row + 1, false);
        target = QPoint(row + 1, col);
        break;
    // Returns past the calcSize below, since no row or column was added.
    case UCDisplayLayout::DIRECTION_CENTER:
        *hit = dynamic_cast<IDPWidget*>(under);
        return target;
    }
    mLayout->calcSize(nullptr, QEasingCurve::OutCubic);
    return target;
}

// Called only for a new site whose opening failed. It undoes createSiteView and the placing, both
// for views in the list and for their cells.
void UCDisplayFrame::dropViews(const QList<IDPWidget*>& views)
{
    for (IDPWidget* view : views) {
        // The views never had an opened site: they are taken out without touching one.
        view->setSiteInfo(nullptr, 0, -1);
        closeWidget(view);
    }
}

// Undoes what placeAtPoint did to the view in the cell. It must run after finishSiteRequest has
// failed, because by then the new view has been closed. A null view means nothing was replaced, so
// callers need not check.
void UCDisplayFrame::restoreReplaced(IDPWidget* view, QPoint cell)
{
    if (!view)
        return;
    mLayout->setWidget(view, cell.x(), cell.y());
    mLayout->calcSize(nullptr, QEasingCurve::OutCubic);
}

// While a view fills the screen it is raised back above the new one and the selection stays as it
// is. Otherwise the new view becomes the only selected one; with a null view nothing changes.
void UCDisplayFrame::endRequestWithSelection(IDPWidget* view)
{
    if (mFullScreenWidget) {
        if (QWidget* full = dynamic_cast<QWidget*>(mFullScreenWidget))
            full->raise();
    } else if (view) {
        clearSelectedWidgets();
        setWidgetSelected(view);
    }
}

// The direction is ignored, as openWholeSite works it out from the point. The parameter serves to
// pick this overload, which opens the site as dropped: the connection is logged and the views form
// a square.
ISite* UCDisplayFrame::openSiteItem(unsigned long long siteId, QPoint point, UCDisplayLayout::DIRECTION,
                                    PLAYMODE mode, QDateTime time)
{
    return openWholeSite(siteId, point, mode, time, true);
}

ISite* UCDisplayFrame::openSiteItem(unsigned long long siteId, QPoint point, PLAYMODE mode, QDateTime time)
{
    return openWholeSite(siteId, point, mode, time, false);
}

// Opens every channel row of a site in one go. Views are made and placed first, then the site is
// opened with the mask of those views, and the channel log is written last, so a failed opening
// leaves no channel rows.
ISite* UCDisplayFrame::openWholeSite(unsigned long long siteId, QPoint point, PLAYMODE mode, const QDateTime& time,
                                     bool asDropped)
{
    setLayoutGeometry(false, QSize(0, 0));
    SiteRequest req;
    if (!beginSiteRequest(siteId, mode, asDropped, req)) {
        reportUnopenedSites();
        return nullptr;
    }
    const int x = req.row.channelList.size();
    // The number of channels is known only from the row, and reading it may already have made a
    // new site, which therefore has to be given up here.
    if (overChannelLimit(x)) {
        abandonSiteRequest(req);
        return nullptr;
    }
    emit signalLoadingSetRange(0, x);

    // A dropped site makes room for a square of n x n views by where it fell; otherwise only
    // the first view goes where the point is and the others take the free cells.
    const int n = int(std::ceil(std::sqrt(double(x))));
    UCDisplayLayout::DIRECTION dir = UCDisplayLayout::DIRECTION_CENTER;
    // growGrid is not called for a site without channels. If it finds no place, takeCell below
    // searches without a direction.
    const bool onCell = asDropped && x > 0 && growGrid(point, n, dir);

    // Clearing the group deletes the animations of the last request; it is stopped first so none
    // of them is still moving a view.
    mAnimationGroup->stop();
    mAnimationGroup->clear();
    QList<IDPWidget*> views;
    QList<IGridView*> placed;
    QList<QPoint> cells;
    unsigned long long mask = 0;
    for (int i = 0; i < x; ++i) {
        emit signalLoadingSetValue(i);
        CHANNEL_DB_ITEM* channel = req.row.channelList[i];
        IDPWidget* view = createSiteView(req.site, channel->seq, req.name, channel, mode);
        if (!view)
            continue;
        if (asDropped) {
            // addWidgets pairs views and cells by position, so both lists grow in the same turn
            // and only for a view that was really made.
            takeCell(onCell ? &dir : nullptr, n, &cells);
            placed.append(view);
        } else {
            UCDisplayLayout::DIRECTION at;
            IDPWidget* hit = nullptr;
            QList<QPoint> none;
            // Only the first view uses the point; calling dropCell for each would insert a row or
            // column every time. The list of taken cells can start empty on each turn because the
            // earlier views are already in the layout.
            QPoint cell = views.isEmpty() ? dropCell(point, &at, &hit) : takeCell(nullptr, 0, &none);
            // The middle of a taken cell: this road replaces nothing.
            if (hit)
                cell = takeCell(nullptr, 0, &none);
            mLayout->addWidget(view, cell.x(), cell.y(), mAnimationGroup);
            mLayout->calcSize(nullptr, QEasingCurve::OutCubic);
        }
        views.append(view);
        // Set only once the view exists, so no stream is requested for a channel nobody sees.
        mask |= channelBit(channel->seq);
    }
    if (asDropped)
        mLayout->addWidgets(&placed, cells, mAnimationGroup, false);
    mAnimationGroup->start();
    emit signalLoadingSetValue(x);

    if (!finishSiteRequest(siteId, req, mask, 0, mode, time, views, false))
        return nullptr;
    // Capped at 64 because channelBit wraps: channel 64 would test the bit of channel 0 and be
    // logged by mistake.
    const int cameras = qMin(getTotalNumberOfCamera(siteId), kMaskChannels);
    for (int i = 0; i < cameras; ++i)
        if (mask & channelBit(i))
            writeChannelLog(req.row, i, mode, time);
    if (mSelectedWidgetList.isEmpty() && !views.isEmpty())
        setWidgetSelected(views.first());
    return req.site;
}

// Common start of the roads for chosen channels. The limit is tested before anything is made, so a
// refusal has nothing to undo. It is skipped when the caller brings an existing view, which adds
// no channel. After true the caller owes a finishSiteRequest.
bool UCDisplayFrame::beginChannelRequest(unsigned long long siteId, PLAYMODE mode, bool checkLimit,
                                         SiteRequest& req)
{
    if (checkLimit && overChannelLimit(1))
        return false;
    setLayoutGeometry(false, QSize(0, 0));
    mAnimationGroup->stop();
    mAnimationGroup->clear();
    if (!beginSiteRequest(siteId, mode, true, req)) {
        reportUnopenedSites();
        return false;
    }
    return true;
}

// Puts a view at the point and, if allowed, takes out the view lying there without closing it, so
// restoreReplaced can still put it back. The two output values are written only in that case, so
// callers must start with replaced as null.
QPoint UCDisplayFrame::placeAtPoint(IDPWidget* view, QPoint point, bool mayReplace, IDPWidget** replaced,
                                    QPoint* replacedCell)
{
    UCDisplayLayout::DIRECTION dir;
    IDPWidget* hit = nullptr;
    QPoint cell = dropCell(point, &dir, &hit);
    if (hit && mayReplace) {
        // The view in the cell goes once the request has succeeded.
        mLayout->setWidget(nullptr, cell.x(), cell.y());
        *replaced = hit;
        *replacedCell = cell;
    } else if (dir == UCDisplayLayout::DIRECTION_CENTER && point != QPoint(-1, -1) && !mayReplace) {
        // Only one view takes the cell under the point; others would cover it.
        QList<QPoint> none;
        cell = takeCell(nullptr, 0, &none);
    }
    mLayout->addWidget(view, cell.x(), cell.y(), mAnimationGroup);
    return cell;
}

// Opens the channels whose bits are set in mask. With mask 5 and four cameras these are channels 0
// and 2; bits at or above the camera count are ignored. The mask sent to the site is built again
// from the views that could be made.
ISite* UCDisplayFrame::openSiteItemMask(unsigned long long siteId, unsigned long long mask, QPoint point,
                                        PLAYMODE mode, QDateTime time)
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
        // Only the first view may replace the one under the point. For the second, the cell
        // already holds the first, so placeAtPoint looks for a free cell instead.
        placeAtPoint(view, point, views.isEmpty(), &replaced, &replacedCell);
        views.append(view);
        opened |= channelBit(i);
        writeChannelLog(req.row, i, mode, time);
    }
    if (!finishSiteRequest(siteId, req, opened, 0, mode, time, views, false)) {
        restoreReplaced(replaced, replacedCell);
        return nullptr;
    }
    mAnimationGroup->start();
    // Closed only now: up to this step a failure could still bring the old view back.
    if (replaced)
        closeWidget(replaced);
    endRequestWithSelection(views.isEmpty() ? nullptr : views.last());
    return req.site;
}

// With a view given, no view is made or placed and the selection stays; the site is just opened or
// asked for the channel again. Without one, a new view is placed at the point and may replace the
// one there. The two unnamed numbers are ignored.
ISite* UCDisplayFrame::openChannelItem(unsigned long long siteId, int channel, IDPWidget* view, int, int,
                                       QPoint point, PLAYMODE mode, QDateTime time)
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
    // The channel is also passed as the audio channel, so a new site starts its sound on the
    // channel being opened.
    if (!finishSiteRequest(siteId, req, channelBit(channel), channel, mode, time, views, view != nullptr)) {
        restoreReplaced(replaced, replacedCell);
        return nullptr;
    }
    writeChannelLog(req.row, channel, mode, time);
    if (!view) {
        mAnimationGroup->start();
        if (replaced)
            closeWidget(replaced);
        endRequestWithSelection(views.isEmpty() ? nullptr : views.first());
    }
    return req.site;
}

// Opens one scene of a favourite. It neither tests the channel limit nor clears or starts the
// animation group: openWholeFavorite tests once for all scenes, and the slot starts the animations
// gathered from them together. Clearing here would drop those of the scenes before.
ISite* UCDisplayFrame::openFavoriteItem(unsigned long long siteId, int channel, IDPWidget* view, int row, int col,
                                        int rowSpan, int colSpan, QPoint, PLAYMODE mode, QDateTime time)
{
    setLayoutGeometry(false, QSize(0, 0));
    SiteRequest req;
    if (!beginSiteRequest(siteId, mode, false, req)) {
        reportUnopenedSites();
        return nullptr;
    }
    QList<IDPWidget*> views;
    if (!view) {
        IDPWidget* made = createSiteView(req.site, channel, req.name, channelRowOf(req.row, channel), mode);
        if (made) {
            if (row != -1 && col != -1) {
                mLayout->addFavoriteWidget(made, row, col, rowSpan, colSpan, mAnimationGroup, QRect());
                mLayout->calcSize(nullptr, QEasingCurve::OutCubic);
            } else {
                // A scene without a place still gets a cell, so the view is not left floating.
                QList<QPoint> none;
                const QPoint cell = takeCell(nullptr, 0, &none);
                mLayout->addWidget(made, cell.x(), cell.y(), mAnimationGroup);
            }
            views.append(made);
        }
    }
    if (!finishSiteRequest(siteId, req, channelBit(channel), channel, mode, time, views, view != nullptr))
        return nullptr;
    if (mSelectedWidgetList.isEmpty() && !views.isEmpty())
        setWidgetSelected(views.first());
    return req.site;
}

// Works only on a live site that is already open and already has a view for this channel;
// otherwise nothing happens. The existing view is passed on, so the channel is requested again
// without a new cell.
void UCDisplayFrame::openVideoIn(unsigned long long siteId, int channel)
{
    ISite* site = checkSite(siteId, PLAYMODE_LIVE);
    if (!site)
        return;
    if (IDPWidget* view = findDPWidget(site, channel, PLAYMODE_LIVE))
        openChannelItem(siteId, channel, view, -1, -1, QPoint(-1, -1), PLAYMODE_LIVE, QDateTime::currentDateTime());
}

// Closes the channel at the site but leaves its view in the grid, where openVideoIn can find it
// again.
void UCDisplayFrame::closeVideoLoss(unsigned long long siteId, int channel)
{
    if (ISite* site = checkSite(siteId, PLAYMODE_LIVE)) {
        QMutexLocker lock(&mWidgetMutex);
        site->closeChannel(channel);
    }
}

// Asks where a drop would land without changing the grid, which dropCell might do. An empty cell
// does not count as taken, nor does a point outside the grid.
bool UCDisplayFrame::isOnTakenMiddle(QPoint point)
{
    int row = -1;
    int col = -1;
    IGridView* under = nullptr;
    UCDisplayLayout::DIRECTION dir = UCDisplayLayout::DIRECTION_LEFT;
    return mLayout->findSlot(point, row, col, under, dir) && dir == UCDisplayLayout::DIRECTION_CENTER && under;
}

// A drop on the middle of a view opens nothing, since a whole site does not replace a single view.
// The main window is told in either case, also when the site could not be opened.
void UCDisplayFrame::slotCreateSiteItem(unsigned long long siteId, QPoint point)
{
    if (mIsClosing)
        return;
    if (!isOnTakenMiddle(point))
        openSiteItem(siteId, point, UCDisplayLayout::DIRECTION_LEFT, PLAYMODE_LIVE, QDateTime::currentDateTime());
    emit signalDisplayFrameToMain(this, 1, siteId);
}

void UCDisplayFrame::slotCreateSiteItemPB(unsigned long long siteId, QPoint point, int date, int time)
{
    if (mIsClosing)
        return;
    if (!isOnTakenMiddle(point))
        openSiteItem(siteId, point, UCDisplayLayout::DIRECTION_LEFT, PLAYMODE_PLAYBACK,
                     UCUtility::getDateTimeFromInt(date, time));
    emit signalDisplayFrameToMain(this, 1, siteId);
}

// There is no test for a taken middle here, unlike for whole sites: a single channel may replace
// the view it is dropped on.
void UCDisplayFrame::slotCreateChannelItem(unsigned long long siteId, int channel, QPoint point)
{
    if (mIsClosing)
        return;
    openChannelItem(siteId, channel, nullptr, -1, -1, point, PLAYMODE_LIVE, QDateTime::currentDateTime());
    emit signalDisplayFrameToMain(this, 1, siteId);
}

void UCDisplayFrame::slotCreateChannelItemPB(unsigned long long siteId, int channel, QPoint point, int date,
                                             int time)
{
    if (mIsClosing)
        return;
    openChannelItem(siteId, channel, nullptr, -1, -1, point, PLAYMODE_PLAYBACK,
                    UCUtility::getDateTimeFromInt(date, time));
    emit signalDisplayFrameToMain(this, 1, siteId);
}

// The ids change meaning with channel. At -1, id is a favourite and all its scenes are opened.
// Otherwise id is the site and channel is the id of a channel row, from which seq gives the
// channel number within the site.
void UCDisplayFrame::slotCreateFavoriteChannelItem(unsigned long long id, int channel, QPoint point)
{
    if (mIsClosing)
        return;
    setLayoutGeometry(false, QSize(0, 0));
    if (!isOnTakenMiddle(point)) {
        mAnimationGroup->stop();
        mAnimationGroup->clear();
        if (channel == -1) {
            if (!openWholeFavorite(id))
                return;
        } else {
            CHANNEL_DB_ITEM item;
            if (mDBManager.getChannelItem(quint64(channel), &item)) {
                // openChannelItem tests the limit as well, but only here is the loading dialog
                // closed when it refuses.
                if (overChannelLimit(1)) {
                    emit signalLoadingDialogClose();
                    return;
                }
                openChannelItem(id, item.seq, nullptr, -1, -1, point, PLAYMODE_LIVE, QDateTime::currentDateTime());
            }
        }
    }
    mAnimationGroup->start();
    emit signalDisplayFrameToMain(this, 3, id);
}

// False means only that the channel limit refused the favourite, and the slot then stops. A
// favourite that cannot be read gives true, so the slot still reports to the main window.
bool UCDisplayFrame::openWholeFavorite(unsigned long long id)
{
    FAVORITE_DB_ITEM favorite;
    if (!mDBManager.getFavoriteItem(id, &favorite))
        return true;
    const int scenes = favorite.scenes.size();
    if (overChannelLimit(scenes)) {
        emit signalLoadingDialogClose();
        return false;
    }
    // Kept to tell afterwards whether the grid was enlarged for this favourite, so that it is
    // tidied only if nothing opened and it really grew.
    const int rowsBefore = mLayout->mRowCount;
    const int colsBefore = mLayout->mColumnCount;
    if (mLayout->mRowCount < favorite.rowcount)
        mLayout->addRow(favorite.rowcount);
    if (mLayout->mColumnCount < favorite.colcount)
        mLayout->addColumn(favorite.colcount);
    emit signalLoadingSetRange(0, scenes);
    const int viewsBefore = mWidgetList.size();
    // Holds back the message of each failed scene. It must come down again before
    // reportUnopenedSites at the end, so the loop may skip a scene but must not return.
    ++mCollectUnopened;
    for (int g = 0; g < scenes; ++g) {
        emit signalLoadingSetValue(g);
        const FAVORITE_DB_SCENE_ITEM* scene = favorite.scenes[g];
        if (scene->channel_count > 1) {
            const int type = scene->panorama_type;
            // A stored type outside the known range falls back to horizontal, so the cast does not
            // produce a value the enum lacks. The channel count is cut to four, the number of ids
            // a scene holds.
            IDPWidget* panorama =
                openPanoramaItem(type >= IDPWidget::PANORAMA_HORIZONTAL && type <= IDPWidget::PANORAMA_QUAD
                                     ? IDPWidget::PANORAMA_TYPE(type)
                                     : IDPWidget::PANORAMA_HORIZONTAL,
                                 qMin(scene->channel_count, 4), scene->row,
                                 scene->col, scene->rowspan, scene->colspan, false);
            if (!panorama)
                continue;
            const int ids[] = {scene->channel_id_0, scene->channel_id_1, scene->channel_id_2, scene->channel_id_3};
            bool bound = false;
            for (int i = 0; i < qMin(scene->channel_count, 4); ++i) {
                CHANNEL_DB_ITEM item;
                if (ids[i] < 0 || !mDBManager.getChannelItem(quint64(ids[i]), &item))
                    continue;
                ISite* site = openFavoriteItem(quint64(item.siteid), item.seq, panorama, -1, -1, 1, 1, QPoint(0, 0),
                                               PLAYMODE_LIVE, QDateTime::currentDateTime());
                if (site) {
                    // The index is the channel's place in the scene, not a count of those opened:
                    // with ids 7, -1 and 9, channel row 9 still goes to place 2.
                    bindPanoramaChannel(site, item.seq, i, panorama);
                    bound = true;
                }
            }
            // A panorama none of whose sites could be opened would stay an empty frame.
            if (!bound)
                closeWidget(panorama);
        } else {
            CHANNEL_DB_ITEM item;
            // Tested before the cast, because -1 as an unsigned 64-bit number would become a huge
            // id.
            if (scene->channel_id >= 0 && mDBManager.getChannelItem(quint64(scene->channel_id), &item))
                openFavoriteItem(quint64(scene->site_id), item.seq, nullptr, scene->row, scene->col, scene->rowspan,
                                 scene->colspan, QPoint(0, 0), PLAYMODE_LIVE, QDateTime::currentDateTime());
        }
    }
    emit signalLoadingSetValue(scenes);
    --mCollectUnopened;
    // Compares the number of views instead of counting successes, so scenes that failed and
    // panoramas closed again do not count.
    if (mWidgetList.size() > viewsBefore) {
        UCUtility::writeLog(&mDBLogManager.db, SYSLOG::SYSLOG_FAVORITE_CONNECT, configuration.LAST_EL1,
                            QString::fromUtf8(favorite.name), tr("Favorite"), -1, QString());
    } else if (mLayout->mRowCount != rowsBefore || mLayout->mColumnCount != colsBefore) {
        // Nothing could be opened: the rows and columns made for the favourite go again.
        mLayout->cleanGrid();
        mLayout->calcSize(nullptr, QEasingCurve::OutCubic);
    }
    reportUnopenedSites();
    return true;
}

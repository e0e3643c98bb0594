// Opening backup folders and files as sites with one view per channel, finding open sites, and
// the seek of the selected playback views.
#include "UCDisplayFrame.h"

#include "CConfiguration.h"
#include "DBItems.h"
#include "EngineSettings.h"
#include "EVENTDATA.h"
#include "GridCells.h"
#include "SitePlayModes.h"
#include "ViewTexts.h"

#include <QFileInfo>
#include <QMutexLocker>
#include <QParallelAnimationGroup>
#include <QSet>

#include <cmath>

namespace {

// A site mask has one bit per channel.
constexpr int kMaskChannels = 64;

// Packs the date into one decimal number: 7 March 2024 becomes 2024 * 10000 + 3 * 100 + 7 =
// 20240307. An invalid date gives 0.
int dateOf(const QDateTime& time)
{
    const QDate d = time.date();
    return d.isValid() ? d.year() * 10000 + d.month() * 100 + d.day() : 0;
}

// Packs the time the same way, so 14:05:09 becomes 140509. Midnight gives 0 as well, so 0 alone
// does not mean an invalid time.
int timeOf(const QDateTime& time)
{
    const QTime t = time.time();
    return t.isValid() ? t.hour() * 10000 + t.minute() * 100 + t.second() : 0;
}

} // namespace

// Makes a one-picture video view and hooks it to this tab, but does not put it in mWidgetList or
// the grid; the callers do that. Returns null when the factory fails, so callers have to test the
// result.
IDPWidget* UCDisplayFrame::createView(IDPWidget::DISPLAY_TYPE type)
{
    IDPWidget* view = nullptr;
    if (!CreateDPWidget(&view, type, mMainWindow, IDPWidget::WIDGET_VIDEO, this, mIsLargeScreen,
                        IDPWidget::PANORAMA_HORIZONTAL, 1))
        return nullptr;
    if (auto* widget = dynamic_cast<QWidget*>(view)) {
        widget->installEventFilter(this);
        // Every road that changes a bottom text (mode words, markers, the first date) is fitted.
        if (auto* bar = widget->findChild<UCScreenBottomMenu*>())
            connect(bar, &UCScreenBottomMenu::signalTextRectChanged, this, [this, view] {
                // The lambda holds a raw pointer, so the view is looked up in the list before it
                // is used. Text changes made before appendWidget are therefore not fitted here.
                if (mWidgetList.contains(view))
                    mBottomTexts.fit(view, mFontSize);
            });
    }
    return view;
}

// Fills the open parameters for a backup file: the path travels in siteUrl, the port is 0 and no
// database row is read, unlike in makeSiteOpenParam. The callbacks capture this tab's raw pointer,
// so the tab has to outlive any call made through them.
OPENSITEPARAM UCDisplayFrame::fileSiteParam(unsigned long long siteId, const QString& path, const QDateTime& time,
                                            unsigned long long mask, int channels, const QString& password,
                                            bool snapshots)
{
    OPENSITEPARAM param;
    param.owner = this;
    param.siteId = siteId;
    param.siteUrl = path.toStdString();
    param.port = 0;
    param.password = password.toStdString();
    param.openMode = OPENSITEPARAM::OPEN_BACKUP_FILE;
    param.startDate = dateOf(time);
    param.startTime = timeOf(time);
    param.channelMask = mask;
    param.channelCount = channels;
    for (signed char& stream : param.streamNumber)
        stream = static_cast<signed char>(configuration.STREAM_TYPE);
    param.useP2p = false;
    param.audioCallback = [this](_AUDIODATA* block) { receiveAudio(block); };
    param.videoCallback = [this](PUSHVIDEO* frame, bool capture) { receiveVideo(frame, capture); };
    // openFolderItem asks for snapshots, openFileItem does not; without the flag the callback
    // stays as a new OPENSITEPARAM has it.
    if (snapshots)
        param.snapShotCallback = [this](SNAPSHOT* s) { receiveSnapShot(s); };
    param.recDateInfoCallback = [this](RECDATEINFO* r) { receiveRecDateInfo(r); };
    param.recordInfoCallback = [this](RECORDTABLEINFO* r) { receiveRecordInfo(r); };
    param.calendarCallback = [this](unsigned long long key) { receiveCalendar(key); };
    param.errorCallback = [this](unsigned long long id, int channelMask, int code, char* text, int sourceType,
                                 unsigned long long owner) {
        receiveErrorCode(id, channelMask, code, text, sourceType, owner);
    };
    return param;
}

// Turns away what cannot be opened before any view is placed, then creates the site, grows the
// grid, binds the views and opens the site last, so the views are in place when pictures arrive.
// Every way out emits signalLoadingDialogClose; a new early return has to do so too.
void UCDisplayFrame::openFolderItem(unsigned long long siteId, QPoint point, QString path, QDateTime time,
                                    int channels, QString password)
{
    const QFileInfo info(path);
    // The suffix is tested for an existing file; a folder goes on. completeSuffix takes everything
    // after the first dot, so "day.ssf" passes while "day.1.ssf" yields "1.ssf" and is turned
    // away.
    if (info.isFile() && info.completeSuffix() != QLatin1String("ssf")) {
        emit signalLoadingDialogClose();
        return;
    }
    setLayoutGeometry(false, QSize(0, 0));
    // A file site that is already shown is not opened twice. It is sent to the new time instead,
    // and that reaches it through the selected views.
    if (ISite* open = checkSite(siteId, PLAYMODE_FILE)) {
        requestTimegoto(time, open);
        emit signalLoadingDialogClose();
        return;
    }
    // The limit is tested with the count as requested, before it is cut to the mask size. With a
    // limit of 64 and 40 in mOtherFrameChannel, 24 channels still fit and 25 are refused.
    if (mMaxChannel < channels + mOtherFrameChannel) {
        emit signalAutoCloseMessage(tr("Maximum Channel"), tr("Supports up to %1 channels only.").arg(mMaxChannel), 5,
                                    QString());
        emit signalLoadingDialogClose();
        return;
    }
    // Without a channel there is nothing to show; more than a mask holds cannot be opened.
    channels = qMin(channels, kMaskChannels);
    if (channels < 1) {
        emit signalLoadingDialogClose();
        return;
    }
    ISite* site = nullptr;
    // The site is created before the grid grows, so a failure here leaves no empty cells or views
    // without a site.
    if (!CreateSite(&site, ISite::MODEL_BACKUP_FILE, ISite::SITE_TYPE_DEFAULT) || !site) {
        emit signalLoadingDialogClose();
        return;
    }
    emit signalLoadingSetRange(0, channels);

    // The side of the smallest square block that holds all channels: 5 channels give a root of
    // about 2.24, rounded up to 3, so a block of 3 by 3.
    const int k = int(std::ceil(std::sqrt(double(channels))));
    UCDisplayLayout::DIRECTION dir = UCDisplayLayout::DIRECTION_CENTER;
    const bool onCell = growGrid(*mLayout, point, k, dir);

    // The group is emptied before it is filled again; clear also deletes the animations it held,
    // so no pointer to them may be kept.
    mAnimationGroup->stop();
    mAnimationGroup->clear();
    const IDPWidget::DISPLAY_TYPE type =
        configuration.SPEC_HIGH ? IDPWidget::DISPLAY_OPENGL : IDPWidget::DISPLAY_PAINTER;
    QList<IGridView*> placed;
    QList<QPoint> cells;
    IDPWidget* first = nullptr;
    unsigned long long mask = 0;
    // j is both the channel number and its bit in the mask. When a view cannot be made its bit
    // stays 0: if channel 2 of 4 fails, the mask is 1 + 2 + 8 = 11, while channelCount remains 4.
    for (int j = 0; j < channels; ++j) {
        emit signalLoadingSetValue(j);
        IDPWidget* view = createView(type);
        if (!view)
            continue;
        if (!first)
            first = view;
        setUpFileView(view, site, j, time);
        appendWidget(view);
        // One cell is taken per view that was made, so placed and cells keep the same length and
        // order, and addWidgets below can pair them by position.
        takeCell(*mLayout, onCell ? &dir : nullptr, k, &cells);
        mLayout->calcSize(nullptr, QEasingCurve::OutCubic);
        placed.append(view);
        mask |= 1ull << j;
    }
    mLayout->addWidgets(&placed, cells, mAnimationGroup, false);
    mAnimationGroup->start();
    emit signalLoadingSetValue(channels);

    OPENSITEPARAM param = fileSiteParam(siteId, path, time, mask, channels, password, true);
    startFileSite(site, param);
    if (mSelectedWidgetList.isEmpty())
        setWidgetSelected(first);
    emit signalLoadingDialogClose();
}

// Gives a new file view its texts and binds it to the channel before the site is opened. The mode
// word "No Channel" is the starting text. The name part is empty, so the top text is just a colon.
void UCDisplayFrame::setUpFileView(IDPWidget* view, ISite* site, int channel, const QDateTime& time)
{
    emit signalPrintTopText(view, UCScreenMenu::SITE_NAME, QStringLiteral("%1:").arg(QString()));
    view->setSiteInfo(site, channel, -1);
    view->setBottomText(UCScreenBottomMenu::MODE, tr("No Channel"));
    // Not the bar's own clock: a file that gives no picture still shows when it was recorded.
    view->setBottomText(UCScreenBottomMenu::DATETIME, dateTimeText(dateOf(time), timeOf(time)));
    view->setPlaybackMode(true);
}

// The one-channel counterpart of openFolderItem, with the same order of steps. Here channel is a
// channel number, not a count, and neither the suffix test nor the loading progress is needed.
void UCDisplayFrame::openFileItem(unsigned long long siteId, QPoint point, QString path, QDateTime time,
                                  int channel, QString password)
{
    setLayoutGeometry(false, QSize(0, 0));
    if (ISite* open = checkSite(siteId, PLAYMODE_FILE)) {
        requestTimegoto(time, open);
        emit signalLoadingDialogClose();
        return;
    }
    // The same limit as for a folder with one channel: at least one place has to be left.
    if (mOtherFrameChannel >= mMaxChannel) {
        emit signalAutoCloseMessage(tr("Maximum Channel"), tr("Supports up to %1 channels only.").arg(mMaxChannel), 5,
                                    QString());
        emit signalLoadingDialogClose();
        return;
    }
    // A channel outside the site mask cannot be opened.
    if (channel < 0 || channel >= kMaskChannels) {
        emit signalLoadingDialogClose();
        return;
    }
    ISite* site = nullptr;
    if (!CreateSite(&site, ISite::MODEL_BACKUP_FILE, ISite::SITE_TYPE_DEFAULT) || !site) {
        emit signalLoadingDialogClose();
        return;
    }

    UCDisplayLayout::DIRECTION dir = UCDisplayLayout::DIRECTION_CENTER;
    const bool onCell = growGrid(*mLayout, point, 1, dir);

    mAnimationGroup->stop();
    mAnimationGroup->clear();
    IDPWidget* view =
        createView(configuration.SPEC_HIGH ? IDPWidget::DISPLAY_OPENGL : IDPWidget::DISPLAY_PAINTER);
    if (view) {
        setUpFileView(view, site, channel, time);
        appendWidget(view);
        QList<QPoint> cells;
        takeCell(*mLayout, onCell ? &dir : nullptr, 1, &cells);
        mLayout->calcSize(nullptr, QEasingCurve::OutCubic);
        QList<IGridView*> placed{view};
        mLayout->addWidgets(&placed, cells, mAnimationGroup, false);
        mAnimationGroup->start();
    }

    // The range test above keeps this shift defined, since a 64-bit value may be shifted by 0 to
    // 63 at most. Channel 5 gives the mask 32, while the channel count is 1.
    OPENSITEPARAM param = fileSiteParam(siteId, path, time, 1ull << channel, 1, password, false);
    startFileSite(site, param);
    if (mSelectedWidgetList.isEmpty())
        setWidgetSelected(view);
    emit signalLoadingDialogClose();
}

// A count below 2, including 0, is opened as a single file showing channel 0. The closing signal
// goes out even if the open was refused, so a receiver cannot take it as proof of success.
void UCDisplayFrame::slotCreateFileItem(unsigned long long siteId, QPoint point, QString path, QDateTime time,
                                        int channels)
{
    // A drop still queued while the tab is torn down (closed, or being deleted) opens nothing.
    if (mIsClosing || !mLayout)
        return;
    if (channels < 2)
        openFileItem(siteId, point, path, time, 0, QString());
    else
        openFolderItem(siteId, point, path, time, channels, QString());
    emit signalDisplayFrameToMain(this, 1, siteId);
}

// Returns the first site in view order with this id, or null when no view of this tab shows it.
// PLAYMODE_ALL accepts any open mode; another mode has to match through siteModeOf.
ISite* UCDisplayFrame::checkSite(unsigned long long siteId, PLAYMODE mode)
{
    // Every picture of a view counts: a site may be shown only inside a panorama.
    for (IDPWidget* view : qAsConst(mWidgetList))
        for (int i = 0; i < view->getTextureItemNum(); ++i) {
            ISite* site = view->getISitePtr(i);
            if (!site)
                continue;
            const OPENSITEPARAM* param = site->getOpenSiteParam();
            if (!param || param->siteId != siteId)
                continue;
            if (mode == PLAYMODE_ALL || param->openMode == siteModeOf(mode))
                return site;
        }
    return nullptr;
}

// Seeks the sites of the selected playback views, judged by their first picture. A null site means
// no restriction; otherwise views of other sites are passed over.
void UCDisplayFrame::requestTimegoto(QDateTime time, ISite* site)
{
    const QDate d = time.date();
    const QTime t = time.time();
    for (IDPWidget* selected : qAsConst(mSelectedWidgetList)) {
        ISite* s = selected->getISitePtr(0);
        if (!selected->isPlaybackMode() || !s || (site && s != site))
            continue;
        // The seek goes to the site as a whole, so its playback views are all made ready, selected
        // or not, before the request is sent.
        for (IDPWidget* view : qAsConst(mWidgetList))
            if (view->isPlaybackMode() && view->getISitePtr(0) == s) {
                // No blank in between: at many channels it would show for a frame or more.
                view->awaitSeek();
                s->setMustReceived(view->getChannel(0), false);
            }
        s->requestTimeGoto(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), time.isDaylightTime());
    }
}

// Builds the parameters for a live or playback site from its database row. On false, *out is
// untouched, because the result is put together in a local copy and assigned at the end.
bool UCDisplayFrame::makeSiteOpenParam(unsigned long long siteId, PLAYMODE mode, unsigned long long mask,
                                       QDateTime time, OPENSITEPARAM* out)
{
    SITE_DB_ITEM row;
    if (!out || !mDBManager.getSiteItem(siteId, &row))
        return false;
    OPENSITEPARAM param;
    param.owner = this;
    param.siteId = siteId;
    param.siteName = row.name;
    param.siteUrl = row.ip;
    param.port = row.port;
    param.userId = row.userid;
    param.password = row.password;
    param.mac = row.mac;
    // The AI rows of the site carry its web port and GUID.
    param.extraValue = row.webport;
    param.extraText = row.dvrguid;
    // Any mode other than live becomes playback, PLAYMODE_FILE included; backup files get their
    // parameters from fileSiteParam instead.
    param.openMode = mode == PLAYMODE_LIVE ? OPENSITEPARAM::OPEN_LIVE : OPENSITEPARAM::OPEN_PLAYBACK;
    param.startDate = dateOf(time);
    param.startTime = timeOf(time);
    param.channelMask = mask;
    param.channelCount = row.totalcamera;
    for (signed char& stream : param.streamNumber)
        stream = static_cast<signed char>(configuration.STREAM_TYPE);
    param.useP2p = row.use_p2p != 0;
    param.audioCallback = [this](_AUDIODATA* block) { receiveAudio(block); };
    param.videoCallback = [this](PUSHVIDEO* frame, bool capture) { receiveVideo(frame, capture); };
    param.snapShotCallback = [this](SNAPSHOT* s) { receiveSnapShot(s); };
    param.recDateInfoCallback = [this](RECDATEINFO* r) { receiveRecDateInfo(r); };
    param.recordInfoCallback = [this](RECORDTABLEINFO* r) { receiveRecordInfo(r); };
    param.calendarCallback = [this](unsigned long long key) { receiveCalendar(key); };
    param.eventCallback = [this](EVENTDATA* e) { receiveEvent(e); };
    param.channelErrorCallback = [this](CHANNEL_ERROR* e) { receiveChannelError(e); };
    param.errorCallback = [this](unsigned long long id, int channelMask, int code, char* text, int sourceType,
                                 unsigned long long owner) {
        receiveErrorCode(id, channelMask, code, text, sourceType, owner);
    };
    *out = param;
    return true;
}

void UCDisplayFrame::slotCreateWidgetItem(ISite* site, int channel, IDPWidget::DISPLAY_TYPE type)
{
    setLayoutGeometry(false, QSize(0, 0));
    mAnimationGroup->stop();
    mAnimationGroup->clear();
    // Kinds 3 to 7 are accepted, and of these 6 and 7 are bound to the site and channel further
    // down.
    if (type < 3 || type > 7)
        return;
    // The tile factory knows none of these kinds: without a view there is nothing to place.
    IDPWidget* view = createView(type);
    if (!view)
        return;
    if (type >= 6)
        view->setSiteInfo(site, channel, -1);
    appendWidget(view);
    QList<QPoint> cells;
    const QPoint cell = takeCell(*mLayout, nullptr, 0, &cells);
    mLayout->addWidget(view, cell.x(), cell.y(), mAnimationGroup);
    mAnimationGroup->start();
    // The new view would otherwise lie over the full-screen one, so that is raised again and the
    // selection is left alone.
    if (mFullScreenWidget) {
        if (QWidget* full = dynamic_cast<QWidget*>(mFullScreenWidget))
            full->raise();
    } else {
        clearSelectedWidgets();
        setWidgetSelected(view);
    }
}

// The engine settings are stored in param before Open so that the site starts with them; param is
// the caller's object and is changed here. Audio is set once the site has been opened.
void UCDisplayFrame::startFileSite(ISite* site, OPENSITEPARAM& param)
{
    site->Initialize(nullptr);
    param.engineSettings = EngineSettings::from(configuration);
    site->Open(&param);
    site->setEnableAudio(mEnableAudio);
    site->startAudio(0);
}

// Hands one shared, read-only set of settings to the sites of the views' first pictures. The set
// of renewed sites keeps a site with 16 views from being given them 16 times.
void UCDisplayFrame::renewEngineSettings()
{
    const std::shared_ptr<const EngineSettings> settings = EngineSettings::from(configuration);
    QSet<ISite*> renewed;
    for (IDPWidget* view : qAsConst(mWidgetList)) {
        ISite* site = view->getISitePtr(0);
        if (site && !renewed.contains(site)) {
            renewed.insert(site);
            site->setEngineSettings(settings);
        }
    }
}

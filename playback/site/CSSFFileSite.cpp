// Construction and destruction of the file site, and the operations that only hand a request on
// to a decode item or to the media source.
#include "CSSFFileSite.h"

#include "CVideoDecodeItem.h"
#include "IACodec.h"
#include "IMediaSource.h"

#include <QtGlobal>

#include <cstring>

// Signed speed for each speed index. SPEED_PAUSE (7) gives 0, SPEED_NORMAL (8) gives 1 and
// SPEED_REVERSE (6) gives -1; from there each step outward doubles, so index 10 gives 4 and index
// 4 gives -4. A changed order has to be matched by those constants.
const int CSSFFileSite::SPEED_FACTOR[CSSFFileSite::SPEED_COUNT] = {-64, -32, -16, -8, -4, -2, -1, 0,
                                                                    1,   2,   4,   8,  16, 32, 64};

namespace {

// The site whose callback the current thread is running, if any.
thread_local const CSSFFileSite* callbackSite = nullptr;

} // namespace

// Remembers the mark it replaces, so a callback nested inside another one hands the outer site's
// mark back at its end instead of clearing it.
CSSFFileSite::CallbackScope::CallbackScope(const CSSFFileSite* site) : previous(callbackSite)
{
    callbackSite = site;
}

CSSFFileSite::CallbackScope::~CallbackScope()
{
    callbackSite = previous;
}

CSSFFileSite::CSSFFileSite(ISite::MODEL model, ISite::SITE_TYPE siteType)
    : model(static_cast<int>(model)), siteType(static_cast<int>(siteType))
{
    // The header leaves these arrays at zero; -1 cannot be mistaken for a real channel count, bit
    // depth or sample rate.
    audioChannels.fill(-1);
    audioBits.fill(-1);
    audioRates.fill(-1);
    audioTypes.fill(-1);
}

CSSFFileSite::~CSSFFileSite()
{
    // Owners end and destroy the site first; a site deleted while open is torn down here, so
    // that no thread outlives it.
    if (state() != State::Closed) {
        // In state Ending the reading has already been told to stop, so only Destroy is left to
        // do.
        if (state() == State::Open)
            EndRead();
        Destroy();
    }
    // These steps run for a closed site too. The codecs belong to the audio thread, so they go
    // only after it was joined; a std::thread still joinable when its member is destroyed would
    // terminate the process.
    controls.stop();
    stopGlobalTime();
    joinAudioThread();
    releaseAudioCodecs();
    clearABuffer();
}

// Two flags give three states. destroyed is looked at first, so a new site, which starts with both
// flags set, is Closed; closing alone means Ending.
CSSFFileSite::State CSSFFileSite::state() const
{
    if (destroyed.load())
        return State::Closed;
    return closing.load() ? State::Ending : State::Open;
}

// True when the caller runs inside one of this site's callbacks, on its clock or audio thread, or
// on the control strand. An id still at its default equals no running thread, so a thread that was
// never started cannot match.
bool CSSFFileSite::calledFromSiteThread(const char* operation) const
{
    const auto self = std::this_thread::get_id();
    if (callbackSite != this && self != clockThreadId.load() && self != audioThreadId.load() && !controls.onStrand())
        return false;
    // Joining the thread we run on would never return.
    qWarning("File site: %s called from one of the site's own threads; refused", operation);
    return true;
}

// Returns a reference of its own, so the item outlives a slot that is emptied meanwhile. It needs
// slotLock only and can be used where a channel lock may not be taken.
CSSFFileSite::ItemPtr CSSFFileSite::itemAt(int channel)
{
    if (channel < 0 || channel >= MAX_CHANNELS)
        return nullptr;
    std::lock_guard<std::mutex> lock(slotLock);
    return decodeItems[channel];
}

// The channel is not range-checked. Methods holding a channel lock read the slot without slotLock,
// so a writer needs the channel's lock as well as this one.
void CSSFFileSite::setItem(int channel, ItemPtr item)
{
    std::lock_guard<std::mutex> lock(slotLock);
    decodeItems[channel] = std::move(item);
}

bool CSSFFileSite::hasDecodeItem(int channel)
{
    return itemAt(channel) != nullptr;
}

bool CSSFFileSite::getChannelTimes(int channel, Time* playTime, Time* nextTime, bool* waiting)
{
    const ItemPtr item = itemAt(channel);
    if (!item)
        return false;
    item->getTimes(playTime, nextTime, waiting);
    return true;
}

int CSSFFileSite::getVideoQueueCount(int channel)
{
    const ItemPtr item = itemAt(channel);
    return item ? item->getQueueCount() : 0;
}

// Asks for nothing: it only ends a timetable source that may be left over.
void CSSFFileSite::reqTimetable(int)
{
    std::lock_guard<std::recursive_mutex> lock(timetableLock);
    destroySource(timetableSource, timetableLock);
}

bool CSSFFileSite::getTimetable(void* buffer)
{
    // A given buffer must have room for a whole TIMETABLEDATA. With null the copy is skipped, but
    // the source is still released and the answer is still true. tableLock is let go before
    // timetableLock is taken, so the two are not nested here.
    if (buffer) {
        std::lock_guard<std::mutex> lock(tableLock);
        std::memcpy(buffer, &timetable, sizeof timetable);
    }
    std::lock_guard<std::recursive_mutex> lock(timetableLock);
    destroySource(timetableSource, timetableLock);
    return true;
}

bool CSSFFileSite::getCalendar(void* buffer)
{
    // Unlike getTimetable, this refuses once the site is closing, and then leaves the buffer
    // untouched.
    if (closing.load())
        return false;
    if (buffer) {
        std::lock_guard<std::mutex> lock(tableLock);
        std::memcpy(buffer, &calendar, sizeof calendar);
    }
    std::lock_guard<std::recursive_mutex> lock(calendarLock);
    destroySource(calendarSource, calendarLock);
    return true;
}

int CSSFFileSite::getCalendarCamTotalCnt()
{
    std::lock_guard<std::mutex> lock(tableLock);
    return calendar.count;
}

void CSSFFileSite::changeStreamNum(int stream, int channel, int date, int time)
{
    if (channel < 0 || channel >= 128)
        return;
    // The two parameter blocks keep the number with different signs: stream -1 stays -1 here but
    // becomes 255 in channelBytes.
    siteParam.streamNumber[channel] = static_cast<signed char>(stream);
    sourceParam.channelBytes[channel] = static_cast<unsigned char>(stream);
    // Date and time both zero mean "from where the channel is now". Time zero with a real date is
    // midnight and is taken as given. If the channel has no play time, the site's start time
    // stands in.
    if (date == 0 && time == 0 && !getPlayTimeByChannel(channel, &date, &time)) {
        date = siteParam.startDate;
        time = siteParam.startTime;
    }
    siteParam.startDate = date;
    siteParam.startTime = time;
    noteMovedTo(date, time);
    sourceParam.startDate = date;
    sourceParam.startTime = time;
    // In the other open modes the new stream and time are only noted in the parameters; the source
    // is not told.
    if (siteParam.openMode == OPENSITEPARAM::OPEN_LIVE && mediaSource)
        mediaSource->changeStreamNum(stream, channel);
}

int CSSFFileSite::getStreamNum(int channel)
{
    if (channel < 0 || channel >= 128)
        return 0;
    return siteParam.streamNumber[channel];
}

// Differs from changeStreamNum in that the start time stays as it is and the source is told in
// every open mode.
void CSSFFileSite::setStreamNum(int stream, int channel)
{
    if (channel < 0 || channel >= 128)
        return;
    siteParam.streamNumber[channel] = static_cast<signed char>(stream);
    sourceParam.channelBytes[channel] = static_cast<unsigned char>(stream);
    if (mediaSource)
        mediaSource->setStreamNum(stream, channel);
}

bool CSSFFileSite::isDisconnectedAll()
{
    return sourceMask.load() == 0;
}

bool CSSFFileSite::requestPTZ(int channel, PTZCMD::CMD command, int value1, int value2, bool flag)
{
    // Empties the queues of all channels, not just the addressed one, and does so even when there
    // is no source to take the command.
    clearVBuffer();
    return mediaSource ? mediaSource->requestPTZ(channel, command, value1, value2, flag) : false;
}

bool CSSFFileSite::requestRelay(int relay, int value, bool flag)
{
    return mediaSource ? mediaSource->requestRelay(relay, value, flag) : false;
}

// The target pointer is kept after the call, so the bool behind it has to stay alive. The values
// are stored even while the site closes; exportLock is released before the channel locks are taken
// one by one.
void CSSFFileSite::showTxSpeed(bool show, bool* target)
{
    {
        std::lock_guard<std::mutex> lock(exportLock);
        txSpeedSwitch = show;
        txSpeedTarget = target;
    }
    if (closing.load())
        return;
    for (int channel = 0; channel < MAX_CHANNELS; ++channel) {
        std::lock_guard<std::recursive_mutex> lock(channelLocks[channel]);
        if (const ItemPtr& item = decodeItems[channel])
            item->showTxSpeed(show, target);
    }
}

// Does nothing, without a notice, when the site is closing, the channel is out of range or it has
// no decode item; isStartExport tells whether an export runs.
void CSSFFileSite::startExport(std::wstring path, int channel, int fileType, bool freeRun)
{
    if (closing.load() || channel < 0 || channel >= MAX_CHANNELS)
        return;
    std::lock_guard<std::recursive_mutex> lock(channelLocks[channel]);
    // item refers to the slot itself and holds no reference of its own, so the channel lock must
    // stay held until the call on the item returns. The other per-channel methods follow the same
    // pattern.
    if (const ItemPtr& item = decodeItems[channel])
        item->startExport(std::move(path), fileType, freeRun);
}

void CSSFFileSite::stopExport(int channel)
{
    if (closing.load() || channel < 0 || channel >= MAX_CHANNELS)
        return;
    std::lock_guard<std::recursive_mutex> lock(channelLocks[channel]);
    if (const ItemPtr& item = decodeItems[channel])
        item->stopExport();
}

bool CSSFFileSite::isStartExport(int channel)
{
    if (closing.load() || channel < 0 || channel >= MAX_CHANNELS)
        return false;
    std::lock_guard<std::recursive_mutex> lock(channelLocks[channel]);
    const ItemPtr& item = decodeItems[channel];
    return item && item->isStartExport();
}

// An empty text does not prove success: a closing site, a bad channel and a missing decode item
// give it too.
std::wstring CSSFFileSite::exportErrorText(int channel)
{
    if (closing.load() || channel < 0 || channel >= MAX_CHANNELS)
        return {};
    std::lock_guard<std::recursive_mutex> lock(channelLocks[channel]);
    const ItemPtr& item = decodeItems[channel];
    return item ? item->exportErrorText().toStdWString() : std::wstring();
}

bool CSSFFileSite::exportWroteFile(int channel)
{
    if (closing.load() || channel < 0 || channel >= MAX_CHANNELS)
        return false;
    std::lock_guard<std::recursive_mutex> lock(channelLocks[channel]);
    const ItemPtr& item = decodeItems[channel];
    return item && item->exportWroteFile();
}

// A site without a media source counts as disconnected.
bool CSSFFileSite::isDisconnected()
{
    return mediaSource ? mediaSource->isDisconnected() : true;
}

int CSSFFileSite::getRelayInfo()
{
    return relayInfo.load();
}

void CSSFFileSite::clearVBuffer()
{
    for (int channel = 0; channel < MAX_CHANNELS; ++channel) {
        std::lock_guard<std::recursive_mutex> lock(channelLocks[channel]);
        if (const ItemPtr& item = decodeItems[channel])
            item->clearVBuffer();
    }
}

bool CSSFFileSite::getOldestRecordedTime(int& date, int& time)
{
    return mediaSource ? mediaSource->getOldestRecordedTime(date, time) : false;
}

bool CSSFFileSite::getLatestRecordedTime(int& date, int& time)
{
    return mediaSource ? mediaSource->getLatestRecordedTime(date, time) : false;
}

void CSSFFileSite::addRecordDateInfo(int channel, int date, int time, int value)
{
    std::lock_guard<std::recursive_mutex> lock(recordDateLock);
    if (recordDateSource)
        recordDateSource->addRecordDateInfo(channel, date, time, value);
}

void CSSFFileSite::requestSnapshot()
{
    std::lock_guard<std::recursive_mutex> lock(snapshotLock);
    if (!snapshotSource)
        return;
    OPENPARAM param = sourceParam;
    // Only the copy loses the callback, so this source reports no status to the opener while
    // sourceParam stays complete. The copy ends with this function.
    param.statusCallback = nullptr;
    snapshotSource->Open(&param);
    snapshotSource->StartRead();
}

void CSSFFileSite::requestRecordDateInfo()
{
    std::lock_guard<std::recursive_mutex> lock(recordDateLock);
    if (!recordDateSource)
        return;
    OPENPARAM param = sourceParam;
    param.statusCallback = nullptr;
    recordDateSource->Open(&param);
    recordDateSource->StartRead();
}

bool CSSFFileSite::getIsAllVideoClosed()
{
    return mediaSource ? mediaSource->getIsAllVideoClosed() : true;
}

// Hands out the site's own block, not a copy: the pointer is valid as long as the site, and what a
// caller writes through it changes the site without a lock.
OPENSITEPARAM* CSSFFileSite::getOpenSiteParam()
{
    return &siteParam;
}

int CSSFFileSite::getSnapshotQueueCount()
{
    std::lock_guard<std::recursive_mutex> lock(snapshotLock);
    return snapshotSource ? snapshotSource->getSnapshotQueueCount() : 0;
}

int CSSFFileSite::getRecordDateInfoQueueCount()
{
    std::lock_guard<std::recursive_mutex> lock(recordDateLock);
    return recordDateSource ? recordDateSource->getRecordDateInfoQueueCount() : 0;
}

void CSSFFileSite::destroySnapshotSource()
{
    std::lock_guard<std::recursive_mutex> lock(snapshotLock);
    destroySource(snapshotSource, snapshotLock);
}

void CSSFFileSite::destroyRecordDateInfoSource()
{
    std::lock_guard<std::recursive_mutex> lock(recordDateLock);
    destroySource(recordDateSource, recordDateLock);
}

// Takes the source pointer by reference and clears it, so a second call finds null and returns.
// Callers already hold the same lock, which works only because it is recursive. The order matters:
// reading ends before the source is destroyed and freed.
void CSSFFileSite::destroySource(IMediaSource*& source, std::recursive_mutex& lock)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (!source)
        return;
    source->EndRead();
    source->Destroy();
    DestroyMediaSource(&source);
    source = nullptr;
}

void CSSFFileSite::setResizeDisplay(bool enable, int channel, int width, int height)
{
    if (channel < 0 || channel >= MAX_CHANNELS)
        return;
    std::lock_guard<std::recursive_mutex> lock(channelLocks[channel]);
    // The size is kept even without a decode item, but enable reaches only an item that exists
    // now.
    viewWidths[channel] = width;
    viewHeights[channel] = height;
    if (const ItemPtr& item = decodeItems[channel])
        item->setDecodeResize(enable, width, height);
}

bool CSSFFileSite::setImageCapture(int channel)
{
    if (channel < 0 || channel >= MAX_CHANNELS)
        return false;
    std::lock_guard<std::recursive_mutex> lock(channelLocks[channel]);
    const ItemPtr& item = decodeItems[channel];
    return item && item->setImageCapture();
}

// Grants every permission; out is set to 0.
bool CSSFFileSite::checkPermission(ISite::PERMISSION, long long& out)
{
    out = 0;
    return true;
}

// Only the switch is kept; the path and the last flag are ignored.
void CSSFFileSite::setLiveStorage(std::wstring, bool enable, bool)
{
    liveStorage.store(enable);
}

bool CSSFFileSite::isLiveStorage()
{
    return liveStorage.load();
}

// The site keeps no copy of the area: without a decode item it is dropped and has to be set again
// later.
void CSSFFileSite::setDetectionArea(int channel, std::string area, int rows, int columns)
{
    if (channel < 0 || channel >= MAX_CHANNELS)
        return;
    std::lock_guard<std::recursive_mutex> lock(channelLocks[channel]);
    if (const ItemPtr& item = decodeItems[channel])
        item->setDetectionArea(channel, std::move(area), rows, columns);
}

void CSSFFileSite::setEngineSettings(std::shared_ptr<const EngineSettings> settings)
{
    // getEngineSettings reads this member without a lock, and a plain shared_ptr assignment racing
    // with that read would be undefined, so each access goes through std::atomic_load or
    // std::atomic_store.
    std::atomic_store(&engineSettings, std::move(settings));
    // Each item takes the site's latest under its channel lock, as a new item does: a renewal
    // racing an opening channel cannot leave it the older one.
    for (int channel = 0; channel < MAX_CHANNELS; ++channel) {
        std::lock_guard<std::recursive_mutex> lock(channelLocks[channel]);
        if (const ItemPtr& item = decodeItems[channel])
            item->setEngineSettings(std::atomic_load(&engineSettings));
    }
}

// Like the detection area, this reaches only an item that exists at the time of the call.
void CSSFFileSite::setTrackingArea(int channel, int a, int b, int c, int d)
{
    if (channel < 0 || channel >= MAX_CHANNELS)
        return;
    std::lock_guard<std::recursive_mutex> lock(channelLocks[channel]);
    if (const ItemPtr& item = decodeItems[channel])
        item->setTrackingArea(channel, a, b, c, d);
}

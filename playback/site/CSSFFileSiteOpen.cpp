// Life of the file site: Initialize, Open, the two teardown steps, and opening and closing
// channels with their decode items.
#include "CSSFFileSite.h"

#include "CVideoDecodeItem.h"
#include "IACodec.h"
#include "IMediaSource.h"

#include <QtGlobal>

#include <cstring>

void CSSFFileSite::Initialize(INetworkService*)
{
    {
        std::lock_guard<std::mutex> lock(tableLock);
        timetable = TIMETABLEDATA();
    }
    // A slot that still holds an item belongs to an open site; Destroy frees those.
    if (state() == State::Closed) {
        for (int channel = 0; channel < MAX_CHANNELS; ++channel) {
            std::lock_guard<std::recursive_mutex> lock(channelLocks[channel]);
            setItem(channel, nullptr);
        }
        // The audio thread is gone while the site is closed, so the tables are ours.
        releaseAudioCodecs();
        audioChannels.fill(-1);
        audioBits.fill(-1);
        audioRates.fill(-1);
        audioTypes.fill(-1);
    }
    relayInfo.store(0);
}

int CSSFFileSite::Open(OPENSITEPARAM* param)
{
    if (!param || calledFromSiteThread("Open"))
        return -1;
    if (state() != State::Closed) {
        qWarning("File site: Open on a site that is still open; EndRead and Destroy come first");
        return -1;
    }
    std::lock_guard<std::mutex> lock(sourceLock);
    relayInfo.store(0);
    startGlobalTime();

    siteParam = *param;
    itemParam = siteParam;
    std::atomic_store(&engineSettings, siteParam.engineSettings);
    noteMovedTo(siteParam.startDate, siteParam.startTime);
    // The decode items call the opener's video callback; marking the thread lets the site refuse
    // a teardown from inside it instead of joining the thread it runs on.
    if (const OPENSITEPARAM::VideoCallback video = siteParam.videoCallback) {
        itemParam.videoCallback = [this, video](PUSHVIDEO* picture, bool capture) {
            CallbackScope scope(this);
            video(picture, capture);
        };
    }
    siteMask.store(siteParam.channelMask);
    // Seeks asked before this open are done with.
    seekMoved.store(seekAsked.load());
    for (auto& noticed : seekNoticed)
        noticed.store(seekAsked.load());
    closing.store(false);
    destroyed.store(false);
    decodeItemSwitch.store(siteParam.decodeItemSwitch);

    openChannelMask(siteParam.channelMask, 0, 0);

    // The callback is in place before the thread that calls it starts.
    audioCallback = siteParam.audioCallback;
    startAudioThread();

    fillSourceParam();
    if (!mediaSource) {
        IMediaSource* source = nullptr;
        CreateMediaSource(&source, nullptr, IMediaSource::MODEL_BACKUP_FILE, IMediaSource::TYPE_FILE);
        // The decode threads already run and ask the source about its readers: they wait until
        // it has made them.
        std::unique_lock<std::shared_mutex> use(sourceUseLock);
        mediaSource = source;
        if (source) {
            source->Open(&sourceParam);
            source->StartRead();
        }
    }

    std::lock_guard<std::mutex> tables(tableLock);
    calendarCallback = param->calendarCallback;
    timetableCallback = param->timetableCallback;
    return 0;
}

int CSSFFileSite::Reopen()
{
    OPENSITEPARAM own = siteParam;
    return Open(&own);
}

void CSSFFileSite::fillSourceParam()
{
    OPENPARAM& p = sourceParam;
    const OPENSITEPARAM& s = siteParam;
    p.owner = s.owner;
    p.siteId = s.siteId;
    p.siteName = s.siteName;
    p.address = s.siteUrl;
    p.userId = s.userId;
    p.password = s.password;
    p.port = s.port;
    p.openMode = s.openMode;
    p.startDate = s.startDate;
    p.startTime = s.startTime;
    p.channelMask = siteMask.load();
    sourceMask.store(p.channelMask);
    p.extraMask = s.streamOption;
    for (int i = 0; i < 128; ++i)
        p.channelBytes[i] = static_cast<unsigned char>(s.streamNumber[i]);
    p.extraFlag = s.useP2p ? 1 : 0;
    p.extraText1 = s.auxText1;
    p.extraText2 = s.auxText2;
    p.extraText3 = s.auxText3;

    p.videoCallback = [this](READVSTREAM* frame) { readVStream(frame); };
    p.audioCallback = [this](READASTREAM* frame) { readAStream(frame); };
    p.timetableCallback = [this](TIMETABLEDATA* table) { readTimetable(table); };
    p.calendarCallback = [this](CALENDARDATA* data) { readCalendar(data); };
    p.controlResultCallback = [this](int result) { recvControlResult(result); };
    p.replayCallback = [this](int code, int channel, int flag) { readReplayCallback(code, channel, flag); };
    p.statusCallback = nullptr;
    if (const OPENSITEPARAM::ErrorCallback error = s.errorCallback) {
        p.statusCallback = [this, error](unsigned long long id, int mask, int code, char* text, int type,
                                         unsigned long long owner) {
            CallbackScope scope(this);
            error(id, mask, code, text, type, owner);
        };
    }
    p.recDateInfoCallback = s.recDateInfoCallback;
    p.recordInfoCallback = s.recordInfoCallback;
    p.snapShotCallback = s.snapShotCallback;
}

int CSSFFileSite::EndRead()
{
    if (calledFromSiteThread("EndRead"))
        return -1;
    if (state() != State::Open) {
        qWarning("File site: EndRead on a site that is not open");
        return -1;
    }
    closing.store(true);
    // Controls not yet begun are dropped; one that is moving the readers ends first.
    controls.stop();
    stopGlobalTime();
    {
        std::lock_guard<std::mutex> lock(sourceLock);
        if (mediaSource)
            mediaSource->EndRead();
    }
    {
        std::lock_guard<std::mutex> lock(audioLock);
        audioCondition.notify_all();
    }
    for (auto* aux : {&timetableSource, &calendarSource, &snapshotSource, &recordDateSource}) {
        std::recursive_mutex& lock = aux == &timetableSource ? timetableLock
                                     : aux == &calendarSource ? calendarLock
                                     : aux == &snapshotSource ? snapshotLock
                                                              : recordDateLock;
        std::lock_guard<std::recursive_mutex> guard(lock);
        if (*aux)
            (*aux)->EndRead();
    }
    return 0;
}

void CSSFFileSite::Destroy()
{
    if (calledFromSiteThread("Destroy"))
        return;
    if (state() == State::Closed)
        return;
    if (state() == State::Open) {
        // Without the first step the audio thread would never be woken.
        qWarning("File site: Destroy before EndRead; ending the site first");
        EndRead();
    }
    {
        std::lock_guard<std::mutex> lock(sourceLock);
        if (mediaSource) {
            // Joins the scan and pump threads; the decode threads may still call in until the
            // pointer is taken away under the exclusive lock.
            mediaSource->Destroy();
            IMediaSource* source = nullptr;
            {
                std::unique_lock<std::shared_mutex> use(sourceUseLock);
                source = mediaSource;
                mediaSource = nullptr;
            }
            DestroyMediaSource(&source);
        }
    }
    for (int channel = 0; channel < MAX_CHANNELS; ++channel) {
        std::lock_guard<std::recursive_mutex> lock(channelLocks[channel]);
        if (const ItemPtr& item = decodeItems[channel])
            item->End();
    }
    for (int channel = 0; channel < MAX_CHANNELS; ++channel) {
        std::lock_guard<std::recursive_mutex> lock(channelLocks[channel]);
        if (ItemPtr item = decodeItems[channel]) {
            item->Destroy();
            setItem(channel, nullptr);
        }
    }
    joinAudioThread();
    releaseAudioCodecs();
    clearABuffer();
    destroyed.store(true);
    destroySource(timetableSource, timetableLock);
    destroySource(calendarSource, calendarLock);
    destroySource(snapshotSource, snapshotLock);
    destroySource(recordDateSource, recordDateLock);
}

void CSSFFileSite::openChannelMask(unsigned long long mask, int, int)
{
    if (closing.load())
        return;
    sourceMask.fetch_or(mask);
    siteMask.fetch_or(mask);
    sourceParam.channelMask = sourceMask.load();
    siteParam.channelMask = siteMask.load();
    // The source keeps the position only for the start of its pump; the site's own start is
    // handed on so that a channel opened before the pump runs does not clear it.
    if (mediaSource)
        mediaSource->openVideoMask(mask, siteParam.startDate, siteParam.startTime);
    for (int channel = 0; channel < MAX_CHANNELS; ++channel) {
        if (!(mask & (1ull << channel)))
            continue;
        std::lock_guard<std::recursive_mutex> lock(channelLocks[channel]);
        if (decodeItems[channel])
            continue;
        createDecodeItem(channel);
        if (mediaSource) {
            // A channel opened while the readers run joins them between key frames: its decoder
            // starts at the next one.
            decodeItems[channel]->clearVBuffer();
            // A reader paused for a queue that was closed since would otherwise stay paused.
            mediaSource->requestPauseContinue(channel, true);
        }
    }
}

bool CSSFFileSite::decodesOnFrameThreads(int channel)
{
    if (channel < 0 || channel >= MAX_CHANNELS)
        return false;
    std::lock_guard<std::recursive_mutex> lock(channelLocks[channel]);
    const ItemPtr& item = decodeItems[channel];
    return item && item->decodesOnFrameThreads();
}

int CSSFFileSite::getDecodeThreads(int channel)
{
    if (channel < 0 || channel >= MAX_CHANNELS)
        return 0;
    std::lock_guard<std::recursive_mutex> lock(channelLocks[channel]);
    const ItemPtr& item = decodeItems[channel];
    return item ? item->getDecodeThreads() : 0;
}

void CSSFFileSite::createDecodeItem(int channel)
{
    auto item = std::make_shared<CVideoDecodeItem>(channel, static_cast<ISite*>(this), itemParam,
                                                   decodeItemSwitch.load());
    setItem(channel, item);
    item->setEngineSettings(std::atomic_load(&engineSettings));
    item->setEndVideoDecodeCallback([this](int ch) { endVideoDecode(ch); });
    item->setEmptyDataCallback([this](int ch) { emptyDataCallback(ch); });
    item->setDataEndedCallback([this](int ch) { return channelDataEnded(ch); });
    item->Initialize([this] { return getGlobalTime(); }, [this](Time time) { setGlobalTime(time); });
    {
        std::lock_guard<std::mutex> lock(exportLock);
        item->showTxSpeed(txSpeedSwitch, txSpeedTarget);
    }
    item->setIsPB(true);
    item->setPlayMode(static_cast<IMediaSource::PLAYMODE>(playMode.load()));
    item->setSpeed(speedIndex.load());
    item->setDecodeResize(true, viewWidths[channel], viewHeights[channel]);
    const bool few = __builtin_popcountll(siteMask.load()) <= frameThreadChannels.load();
    item->setFrameThreadPixels(few ? frameThreadPixels.load() : 0);
}

void CSSFFileSite::closeChannelMask(unsigned long long mask)
{
    if (closing.load() || calledFromSiteThread("closeChannelMask"))
        return;
    if (mediaSource)
        mediaSource->closeVideoMask(mask);
    for (int channel = 0; channel < MAX_CHANNELS; ++channel) {
        if (!(mask & (1ull << channel)))
            continue;
        std::lock_guard<std::recursive_mutex> lock(channelLocks[channel]);
        if (const ItemPtr& item = decodeItems[channel])
            item->End();
    }
    for (int channel = 0; channel < MAX_CHANNELS; ++channel) {
        if (!(mask & (1ull << channel)))
            continue;
        std::lock_guard<std::recursive_mutex> lock(channelLocks[channel]);
        if (ItemPtr item = decodeItems[channel]) {
            item->Destroy();
            setItem(channel, nullptr);
        }
    }
    siteMask.fetch_and(~mask);
    siteParam.channelMask = siteMask.load();
}

void CSSFFileSite::closeChannel(int channel)
{
    if (channel < 0 || channel >= MAX_CHANNELS || calledFromSiteThread("closeChannel"))
        return;
    const unsigned long long bit = 1ull << channel;
    sourceMask.fetch_and(~bit);
    sourceParam.channelMask = sourceMask.load();
    closeChannelMask(bit);
}

void CSSFFileSite::requestStream(unsigned long long mask, unsigned long long, int date, int time)
{
    siteParam.startDate = date;
    siteParam.startTime = time;
    noteMovedTo(date, time);
    sourceParam.startDate = date;
    sourceParam.startTime = time;
    openChannelMask(mask & ~sourceMask.load(), 0, 0);
}

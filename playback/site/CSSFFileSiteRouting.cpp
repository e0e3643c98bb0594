// Frames and notices from the media source into the decode items, and the decode items' own
// callbacks back into the site.
#include "CSSFFileSite.h"

#include "CVideoDecodeItem.h"
#include "IMediaSource.h"
#include "SiteStatus.h"

#include <cstdint>
#include <cstring>
#include <string>

void CSSFFileSite::readVStream(READVSTREAM* frame)
{
    if (!frame || closing.load())
        return;
    const int channel = frame->channel;
    if (channel < 0 || channel >= MAX_CHANNELS)
        return;
    if (siteParam.endDate > 2000
        && (frame->date > siteParam.endDate
            || (frame->date == siteParam.endDate && frame->time > siteParam.endTime)))
        return;
    // Copied before the lock: the source reuses its record after the call.
    auto copy = std::make_unique<READVSTREAM>(*frame);

    std::lock_guard<std::recursive_mutex> lock(channelLocks[channel]);
    if (isStaleFrame(channel)) {
        // The reader waits for the seek, which sets it reading again at the new position.
        if (mediaSource)
            mediaSource->requestPauseContinue(channel, false);
        return;
    }
    const ItemPtr& item = decodeItems[channel];
    if (!item) {
        // Nobody shows this channel: its reader waits until the channel is opened again instead
        // of keeping the pump busy with frames that are thrown away.
        if (mediaSource)
            mediaSource->requestPauseContinue(channel, false);
        return;
    }
    if (item->checkBufferStatus() == 1 && mediaSource)
        mediaSource->requestPauseContinue(channel, false);
    dataEndDue[static_cast<std::size_t>(channel)].store(true);
    item->readStreamNoSkip(copy.release());
}

void CSSFFileSite::readReplayCallback(int, int channel, int)
{
    // The pump is held off here: the channel's next frame is of the position the readers moved to.
    if (channel >= 0 && channel < MAX_CHANNELS) {
        dataEndDue[static_cast<std::size_t>(channel)].store(false);
        std::atomic<unsigned long long>& noticed = seekNoticed[static_cast<std::size_t>(channel)];
        const unsigned long long moved = seekMoved.load();
        unsigned long long seen = noticed.load();
        while (seen < moved && !noticed.compare_exchange_weak(seen, moved)) {
        }
    }
    // No channel lock: the source holds its control lock here, and the pump takes a channel lock
    // before it calls into the source. The slot lock only guards the copy of the pointer.
    const ItemPtr item = itemAt(channel);
    if (item)
        resetDecodeItem(channel, *item);
    // Stopped after the queue was emptied, as stopClock does it for every channel.
    setGlobalTime(Time(boost::posix_time::not_a_date_time));
    if (item)
        item->resetPlayTime();
}

void CSSFFileSite::recvControlResult(int)
{
    clearVBuffer();
    stopClock();
}

void CSSFFileSite::readTimetable(TIMETABLEDATA* table)
{
    OPENSITEPARAM::TimetableCallback callback;
    {
        std::lock_guard<std::mutex> lock(tableLock);
        if (table)
            std::memcpy(&timetable, table, sizeof timetable);
        callback = timetableCallback;
    }
    if (callback)
        callback();
}

void CSSFFileSite::readCalendar(CALENDARDATA* data)
{
    OPENSITEPARAM::CalendarCallback callback;
    {
        std::lock_guard<std::mutex> lock(tableLock);
        if (data) {
            calendar.count = data->count;
            std::memcpy(calendar.days, data->days, sizeof calendar.days);
            calendar.monthKey = data->monthKey;
        }
        callback = calendarCallback;
    }
    if (callback)
        callback(siteParam.siteId);
}

void CSSFFileSite::endVideoDecode(int channel)
{
    const ItemPtr item = itemAt(channel);
    if (!item || item->checkBufferStatus() != 2)
        return;
    std::shared_lock<std::shared_mutex> use(sourceUseLock);
    if (mediaSource)
        mediaSource->requestPauseContinue(channel, true);
}

void CSSFFileSite::emptyDataCallback(int channel)
{
    bool ended = false;
    {
        std::shared_lock<std::shared_mutex> use(sourceUseLock);
        if (mediaSource && mediaSource->getIsEndOfFile(channel)) {
            mediaSource->requestNextFile(channel);
            ended = mediaSource->getIsEndOfFile(channel);
        }
    }
    if (ended)
        reportDataEnd(channel);
}

void CSSFFileSite::reportDataEnd(int channel)
{
    if (channel < 0 || channel >= 64 || closing.load() || !siteParam.errorCallback)
        return;
    // Pictures still held by the codec come first: the end is told after the last one.
    const ItemPtr item = itemAt(channel);
    if (!item || !item->getNextPlayTime().is_not_a_date_time())
        return;
    // Only data that was read can end: a reader that has not opened its file yet looks ended too.
    if (!dataEndDue[static_cast<std::size_t>(channel)].exchange(false))
        return;
    std::string text = SiteStatus::channelText(channel);
    CallbackScope scope(this);
    // The callback's mask holds channels below 32; a higher one is named by the text alone.
    const int mask = channel < 32 ? int(1u << channel) : 0;
    siteParam.errorCallback(siteParam.siteId, mask, SiteStatus::END_OF_DATA, text.data(),
                            SiteStatus::SOURCE_FILE,
                            static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(siteParam.owner)));
}

bool CSSFFileSite::channelDataEnded(int channel)
{
    std::shared_lock<std::shared_mutex> use(sourceUseLock);
    return mediaSource && mediaSource->getIsEndOfFile(channel);
}

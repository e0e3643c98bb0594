// The decode item on frame threads: the units whose pictures the codec still holds are kept, so
// that a step shows the picture right after the one on screen and the end of a channel's data
// shows its last pictures.
#include "CVideoDecodeItem.h"

#include "ISite.h"
#include "IVCodec.h"

#include <algorithm>

bool CVideoDecodeItem::onePicturePerUnit() const
{
    // A pause holds what is in flight: play may go on from it.
    const int mode = playMode.load();
    return mode != ISite::PB_PAUSE && (mode != ISite::PB_FORWARD || speed.load() != 8);
}

CVideoDecodeItem::Time CVideoDecodeItem::nextPictureTime(const Time& headTime) const
{
    if (inFlight.empty())
        return headTime;
    const READVSTREAM& first = *inFlight.front();
    return frameTime(first.date, first.time, first.millisecond);
}

void CVideoDecodeItem::keepInFlight(std::unique_ptr<READVSTREAM> frame, unsigned long long generation)
{
    if (generation != inFlightClear)
        inFlight.clear();
    inFlightClear = generation;
    if (frame && frameThreadsChosen.load())
        inFlight.push_back(std::move(frame));
    // The codec delivers in the order it was given: the oldest ones came out.
    const std::size_t held = codec ? static_cast<std::size_t>(std::max(0, codec->unitsInFlight())) : 0;
    while (inFlight.size() > held)
        inFlight.pop_front();
}

void CVideoDecodeItem::giveBackInFlight(std::unique_ptr<READVSTREAM> current)
{
    if (current)
        frameQueue.push_front(std::move(current));
    // Units of a position cleared since are of no use; the codec drops them at the next key frame.
    if (inFlightClear != clearCount) {
        inFlight.clear();
        return;
    }
    const std::size_t dropped = codec ? static_cast<std::size_t>(std::max(0, codec->dropUnitsInFlight())) : 0;
    while (inFlight.size() > dropped)
        inFlight.pop_front();
    while (!inFlight.empty()) {
        frameQueue.push_front(std::move(inFlight.back()));
        inFlight.pop_back();
    }
    queueCondition.notify_all();
}

bool CVideoDecodeItem::dataEnded()
{
    std::lock_guard<std::mutex> guard(callbackMutex);
    return dataEndedCallback && dataEndedCallback(channel);
}

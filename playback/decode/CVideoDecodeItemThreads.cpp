// The decode item's share of the play's decode threads, and the hard bound of its queue.
#include "CVideoDecodeItem.h"

#include "DecodeThreadShare.h"
#include "READVSTREAM.h"

bool CVideoDecodeItem::frameThreadsFor(const READVSTREAM& frame) const
{
    // One large channel cannot keep up on the slice threads of a single-slice stream.
    const long long pixels = static_cast<long long>(frame.width) * frame.height;
    const int threshold = frameThreadPixels.load();
    return threshold > 0 && pixels >= threshold;
}

int CVideoDecodeItem::decodeThreadsFor(const READVSTREAM& frame) const
{
    const int share = DecodeThreadShare::current();
    if (!frameThreadsFor(frame))
        return share;
    return DecodeThreadShare::perFrameThreadChannel(share, static_cast<int>(frame.width),
                                                    static_cast<int>(frame.height));
}

void CVideoDecodeItem::joinThreadShare()
{
    if (!sharingThreads.exchange(true))
        DecodeThreadShare::join();
}

void CVideoDecodeItem::leaveThreadShare()
{
    if (sharingThreads.exchange(false))
        DecodeThreadShare::leave();
}

long long CVideoDecodeItem::queueBytesLocked() const
{
    long long bytes = 0;
    for (const auto& queued : frameQueue)
        bytes += queued->length;
    return bytes;
}

bool CVideoDecodeItem::admitLocked(const READVSTREAM& frame)
{
    const int hardCount = QUEUE_HARD_FACTOR * queueCapacity.load();
    const long long hardBytes = QUEUE_HARD_FACTOR * QUEUE_BYTES;
    if (static_cast<int>(frameQueue.size()) < hardCount && queueBytesLocked() + frame.length <= hardBytes)
        return true;
    // What follows the refused frame needs it: decoding goes on from the next key frame.
    refilling.store(true);
    return false;
}

long long CVideoDecodeItem::getQueueBytes()
{
    std::lock_guard<std::mutex> lock(queueMutex);
    return queueBytesLocked();
}

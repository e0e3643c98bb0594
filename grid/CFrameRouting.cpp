// The display tab's frame budget: pictures admitted per tick and copies queued to the GUI thread.
#include "CFrameRouting.h"

#include <algorithm>
#include <cstring>

namespace {

long long bytesOf(const PUSHVIDEO& frame)
{
    return frame.image && frame.length > 0 ? frame.length : 0;
}

// A heap copy with its own picture bytes, as freeFrame frees it.
PUSHVIDEO* copyOf(const PUSHVIDEO& frame, long long bytes)
{
    auto* copy = new PUSHVIDEO(frame);
    copy->image = nullptr;
    if (bytes > 0) {
        copy->image = new unsigned char[size_t(bytes)];
        std::memcpy(copy->image, frame.image, size_t(bytes));
    } else {
        copy->length = 0;
    }
    return copy;
}

} // namespace

PUSHVIDEO* CFrameRouting::admit(const PUSHVIDEO& frame, bool capture)
{
    const int pending = ++mPendingFrames;
    const int budget = mViewCount.load() * mFramesPerView;
    if ((!capture && budget < pending) || mIsResizing.load())
        return nullptr;
    const long long bytes = bytesOf(frame);
    if (!capture
        && (mQueuedPictures.load() >= QUEUED_BUDGETS * budget
            || mQueuedPictureBytes.load() + bytes > QUEUED_PICTURE_BYTES))
        return nullptr;
    PUSHVIDEO* copy = copyOf(frame, bytes);
    if (!capture) {
        mQueuedPictures.fetch_add(1);
        mQueuedPictureBytes.fetch_add(bytes);
    }
    return copy;
}

void CFrameRouting::takeUp(const PUSHVIDEO& copy)
{
    // A frame handed in directly was never counted: the counters stay at 0.
    const long long bytes = bytesOf(copy);
    int queued = mQueuedPictures.load();
    while (queued > 0 && !mQueuedPictures.compare_exchange_weak(queued, queued - 1)) {
    }
    long long held = mQueuedPictureBytes.load();
    while (held > 0 && !mQueuedPictureBytes.compare_exchange_weak(held, std::max(0ll, held - bytes))) {
    }
}

PUSHVIDEO* CFrameRouting::requeue(const PUSHVIDEO& frame)
{
    const long long bytes = bytesOf(frame);
    PUSHVIDEO* copy = copyOf(frame, bytes);
    mQueuedPictures.fetch_add(1);
    mQueuedPictureBytes.fetch_add(bytes);
    return copy;
}

void CFrameRouting::freeFrame(PUSHVIDEO* copy)
{
    if (!copy)
        return;
    delete[] copy->image;
    delete copy;
}

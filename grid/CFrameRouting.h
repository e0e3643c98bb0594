// The frame budget of one display tab: which pictures of the decode threads are copied and
// queued to the GUI thread. Decode threads call admit() at any time; the GUI thread calls the
// rest. Every field is an atomic, so no lock is taken on the decode path; a lost race between
// admit() and tick() only shifts the point where pictures start to be dropped.
#pragma once

#include "PUSHVIDEO.h"

#include <atomic>

class CFrameRouting
{
public:
    // Frames a tab takes per view between two ticks.
    static constexpr int FRAMES_PER_VIEW = 10;
    static constexpr int FRAMES_PER_VIEW_PLOVAR = 2;
    // Copies queued to the GUI thread and not yet taken up: at most two ticks' budget, and at
    // most these many bytes, so that a GUI thread held up does not gather pictures without end.
    static constexpr int QUEUED_BUDGETS = 2;
    static constexpr long long QUEUED_PICTURE_BYTES = 64ll << 20;

    explicit CFrameRouting(int framesPerView = FRAMES_PER_VIEW) : mFramesPerView(framesPerView) {}

    // Decode threads: a heap copy of the frame for the GUI thread, or null when the budget, the
    // queue or a running resize drops it. Captures pass the budget and the queue.
    PUSHVIDEO* admit(const PUSHVIDEO& frame, bool capture);
    // GUI thread: a copy admit() queued was taken up, which makes room for the next one.
    void takeUp(const PUSHVIDEO& copy);
    // GUI thread: a copy of a frame the tab routes again (a kept picture), counted as queued
    // until taken up.
    PUSHVIDEO* requeue(const PUSHVIDEO& frame);
    // GUI thread, every tick: a fresh budget.
    void tick() { mPendingFrames.store(0); }
    // GUI thread: the views the budget is shared by, whenever the tab's list changes.
    void setViewCount(int count) { mViewCount.store(count); }
    // Set during a wheel zoom and the second after it: nothing is admitted, the tick waits.
    void setResizing(bool on) { mIsResizing.store(on); }
    bool isResizing() const { return mIsResizing.load(); }

    // Picture copies on their way to the views, and their bytes.
    int queuedPictures() const { return mQueuedPictures.load(); }
    long long queuedPictureBytes() const { return mQueuedPictureBytes.load(); }

    // Frees a copy admit() made.
    static void freeFrame(PUSHVIDEO* copy);

private:
    // Fixed at construction, so decode threads need not read the branding.
    const int mFramesPerView;
    std::atomic<int> mViewCount{0};
    std::atomic<bool> mIsResizing{false};
    // Frames offered since the last tick.
    std::atomic<int> mPendingFrames{0};
    std::atomic<int> mQueuedPictures{0};
    std::atomic<long long> mQueuedPictureBytes{0};
};

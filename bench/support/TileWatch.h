// What the tiles of a display tab were handed and drew while a benchmark plays: each channel's
// first picture, the paints of its tile within the play window from then on, the first paint
// after it, and, once a seek is marked, the first paint after the seek's picture arrived.
#pragma once

#include "IDPWidget.h"
#include "PUSHVIDEO.h"
#include "UCDisplayFrame.h"

#include <QEvent>
#include <QHash>
#include <QSize>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

class TileWatch : public QObject
{
public:
    TileWatch(int channels, double windowSeconds)
        : mChannels(channels), mWindowNs(static_cast<long long>(windowSeconds * 1e9)),
          mFirstFrame(new std::atomic<long long>[size_t(channels)]), mHanded(new std::atomic<int>[size_t(channels)]),
          mMarkFrame(new std::atomic<long long>[size_t(channels)]), mFirstPaint(size_t(channels), 0),
          mMarkPaint(size_t(channels), 0), mPaints(size_t(channels), 0)
    {
        for (int c = 0; c < channels; ++c) {
            mFirstFrame[size_t(c)] = 0;
            mHanded[size_t(c)] = 0;
            mMarkFrame[size_t(c)] = 0;
        }
    }

    static long long nowNs()
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    // Hears the pictures the tab hands its tiles, on the decode threads; before the open. It hears
    // each copy before the tab's own queued delivery is posted, which may free it at once.
    void listen(UCDisplayFrame* tab)
    {
        QObject::disconnect(tab, &UCDisplayFrame::signalReceiveVideo, tab, &UCDisplayFrame::slotReceiveVideo);
        QObject::connect(tab, &UCDisplayFrame::signalReceiveVideo, tab, [this](PUSHVIDEO* frame) { noteFrame(*frame); },
                         Qt::DirectConnection);
        QObject::connect(tab, &UCDisplayFrame::signalReceiveVideo, tab, &UCDisplayFrame::slotReceiveVideo);
    }

    // Watches the paints of the tab's tiles, which come in channel order; after the open. The
    // number of tiles found.
    int watchTiles(UCDisplayFrame* tab)
    {
        for (QWidget* child : tab->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (dynamic_cast<IDPWidget*>(child) && mTiles.size() < mChannels) {
                mChannelOf.insert(child, mTiles.size());
                mTiles.append(child);
                child->installEventFilter(this);
            }
        return mTiles.size();
    }

    void unwatch()
    {
        for (QWidget* tile : qAsConst(mTiles))
            tile->removeEventFilter(this);
    }

    // From now on the paints are not counted, and the first paint of each tile after a picture
    // of hhmmss time (or the second after it) arrived is noted.
    void markSeek(int time)
    {
        mSeekTime.store(time);
        mSeeking.store(true);
    }

    // Every channel's play window is over.
    bool played() const
    {
        const long long now = nowNs();
        for (int c = 0; c < mChannels; ++c) {
            const long long first = mFirstFrame[size_t(c)].load();
            if (first == 0 || now - first < mWindowNs)
                return false;
        }
        return true;
    }
    bool allPainted() const { return all(mFirstPaint); }
    bool allSought() const { return all(mMarkPaint); }
    // How long after since the last tile painted its first picture or its seek's picture.
    long long lastFirstPaintSince(long long since) const { return latest(mFirstPaint, since); }
    long long lastSeekPaintSince(long long since) const { return latest(mMarkPaint, since); }

    int paints() const { return sum(mPaints); }
    int lowestPaints() const { return *std::min_element(mPaints.begin(), mPaints.end()); }
    int highestPaints() const { return *std::max_element(mPaints.begin(), mPaints.end()); }
    int handed() const
    {
        int n = 0;
        for (int c = 0; c < mChannels; ++c)
            n += mHanded[size_t(c)].load();
        return n;
    }
    QSize handedSize() const { return QSize(mHandedWidth.load(), mHandedHeight.load()); }
    QSize tileSize() const { return mTiles.isEmpty() ? QSize() : mTiles.first()->size(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            const int c = mChannelOf.value(watched, -1);
            if (c >= 0) {
                const size_t i = size_t(c);
                const long long first = mFirstFrame[i].load();
                const long long now = nowNs();
                if (first != 0 && mFirstPaint[i] == 0)
                    mFirstPaint[i] = now;
                if (first != 0 && !mSeeking.load() && now - first < mWindowNs)
                    ++mPaints[i];
                if (mMarkFrame[i].load() != 0 && mMarkPaint[i] == 0)
                    mMarkPaint[i] = now;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void noteFrame(const PUSHVIDEO& frame)
    {
        if (frame.channel < 0 || frame.channel >= mChannels)
            return;
        const size_t c = size_t(frame.channel);
        const long long now = nowNs();
        long long expected = 0;
        mFirstFrame[c].compare_exchange_strong(expected, now);
        if (now - mFirstFrame[c].load() < mWindowNs && !mSeeking.load())
            ++mHanded[c];
        const int seek = mSeekTime.load();
        if (mSeeking.load() && frame.time >= seek && frame.time <= seek + 1) {
            expected = 0;
            mMarkFrame[c].compare_exchange_strong(expected, now);
        }
        mHandedWidth.store(frame.width);
        mHandedHeight.store(frame.height);
    }
    static bool all(const std::vector<long long>& at)
    {
        return std::all_of(at.begin(), at.end(), [](long long t) { return t != 0; });
    }
    static long long latest(const std::vector<long long>& at, long long since)
    {
        long long last = 0;
        for (long long t : at)
            last = std::max(last, t == 0 ? 0 : t - since);
        return last;
    }
    static int sum(const std::vector<int>& v)
    {
        int n = 0;
        for (int x : v)
            n += x;
        return n;
    }

    const int mChannels;
    const long long mWindowNs;
    std::unique_ptr<std::atomic<long long>[]> mFirstFrame;
    std::unique_ptr<std::atomic<int>[]> mHanded;
    std::unique_ptr<std::atomic<long long>[]> mMarkFrame;
    std::atomic<bool> mSeeking{false};
    std::atomic<int> mSeekTime{0};
    std::atomic<int> mHandedWidth{0};
    std::atomic<int> mHandedHeight{0};
    std::vector<long long> mFirstPaint;
    std::vector<long long> mMarkPaint;
    std::vector<int> mPaints;
    QList<QWidget*> mTiles;
    QHash<QObject*, int> mChannelOf;
};

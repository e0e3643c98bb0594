// Helpers of the reader and media source tests: a probe that records every callback of a source
// with the thread it came on, waits on conditions, and the frames a written folder must yield.
#pragma once

#include "BackupFolderWriter.h"
#include "OPENPARAM.h"
#include "SsfFileWriter.h"
#include "TtxExpectation.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace SourceFixtures {

// Milliseconds since the epoch of a date yyyymmdd, time hhmmss and millisecond, read as UTC.
inline qint64 stampOf(int date, int time, int ms)
{
    const QDate d(date / 10000, date / 100 % 100, date % 100);
    return QDateTime(d, QTime(0, 0), Qt::UTC)
        .addMSecs(qint64(time / 10000) * 3600000 + qint64(time / 100 % 100) * 60000 + qint64(time % 100) * 1000 + ms)
        .toMSecsSinceEpoch();
}

inline qint64 stampOf(const QDateTime& t)
{
    return QDateTime(t.date(), t.time(), Qt::UTC).toMSecsSinceEpoch();
}

inline QString hms(qint64 stamp)
{
    return QDateTime::fromMSecsSinceEpoch(stamp, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
}

struct Event {
    enum Kind { Video, Audio, Status, Replay } kind = Video;
    std::thread::id thread;
    // Video and sound
    int channel = -1;
    int date = 0, time = 0, ms = 0;
    qint64 stamp = 0;
    bool key = false;
    unsigned flags = 0;
    int timeOffset = 0;
    unsigned length = 0;
    unsigned width = 0, height = 0;
    int fps = 0;
    unsigned char encryptType = 0;
    unsigned encryptInfo = 0;
    std::string title;
    std::string head;   // the first payload bytes
    int codecType = 0, bits = 0, rate = 0, channels = 0;
    // Notices
    unsigned long long siteId = 0;
    int mask = 0;
    int code = 0;
    std::string text;
    int kindArg = 0;
    unsigned long long owner = 0;
    int value = 0;
};

// Tries pred, unlocked, at every notification of changed and every 5 ms until it holds or the
// time (scaled for the build) is up; lock is the one changed is notified under.
inline bool waitOn(std::mutex& lock, std::condition_variable& changed, const std::function<bool()>& pred,
                   int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitLimit(timeoutMs));
    std::unique_lock<std::mutex> held(lock);
    for (;;) {
        held.unlock();
        if (pred())
            return true;
        held.lock();
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        changed.wait_for(held, std::chrono::milliseconds(5));
    }
}

class SourceProbe
{
public:
    // Called on the pump thread for each video frame, after it was recorded.
    std::function<void(const Event&)> onVideo;
    std::function<void(const Event&)> onStatus;

    OPENPARAM param(const QString& address, unsigned long long mask, const QString& password = QString())
    {
        OPENPARAM p;
        p.owner = reinterpret_cast<void*>(this);
        p.siteId = 77;
        p.address = address.toStdString();
        p.password = password.toStdString();
        p.channelMask = mask;
        p.videoCallback = [this](READVSTREAM* f) {
            Event e;
            e.kind = Event::Video;
            e.channel = f->channel;
            e.date = f->date;
            e.time = f->time;
            e.ms = f->millisecond;
            e.stamp = stampOf(f->date, f->time, f->millisecond);
            e.key = f->keyFrame != 0;
            e.flags = f->flags;
            e.timeOffset = f->timeOffset;
            e.length = f->length;
            e.width = f->width;
            e.height = f->height;
            e.fps = f->fps;
            e.encryptType = f->encryptType;
            e.encryptInfo = f->encryptInfo;
            e.title = f->title;
            e.head.assign(reinterpret_cast<const char*>(f->data), std::min<unsigned>(f->length, 8));
            add(e);
            if (onVideo)
                onVideo(e);
        };
        p.audioCallback = [this](READASTREAM* a) {
            Event e;
            e.kind = Event::Audio;
            e.channel = a->channel;
            e.date = a->date;
            e.time = a->time;
            e.ms = a->millisecond;
            e.stamp = stampOf(a->date, a->time, a->millisecond);
            e.length = a->length;
            e.codecType = a->codecType;
            e.bits = a->bitsPerSample;
            e.rate = a->sampleRate;
            e.channels = a->channels;
            e.head.assign(reinterpret_cast<const char*>(a->data), std::min<unsigned>(a->length, 8));
            add(e);
        };
        p.statusCallback = [this](unsigned long long siteId, int mask, int code, char* text, int kind,
                                  unsigned long long owner) {
            Event e;
            e.kind = Event::Status;
            e.siteId = siteId;
            e.mask = mask;
            e.code = code;
            e.text = text ? text : "";
            e.kindArg = kind;
            e.owner = owner;
            add(e);
            if (onStatus)
                onStatus(e);
        };
        p.replayCallback = [this](int code, int channel, int value) {
            Event e;
            e.kind = Event::Replay;
            e.code = code;
            e.channel = channel;
            e.value = value;
            add(e);
        };
        return p;
    }

    std::vector<Event> events(size_t from = 0) const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return std::vector<Event>(m_events.begin() + std::min(from, m_events.size()), m_events.end());
    }

    std::vector<Event> of(Event::Kind kind, size_t from = 0) const
    {
        std::vector<Event> out;
        for (const Event& e : events(from))
            if (e.kind == kind)
                out.push_back(e);
        return out;
    }

    size_t count(Event::Kind kind, size_t from = 0) const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        size_t n = 0;
        for (size_t i = from; i < m_events.size(); ++i)
            n += m_events[i].kind == kind;
        return n;
    }

    size_t mark() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_events.size();
    }

    // Waits until pred holds; pred is tried at every event and every 5 ms (for conditions on the
    // source's own state). Generous by default: only a hang should reach it.
    bool waitFor(const std::function<bool()>& pred, int timeoutMs = 60000) const
    {
        return waitOn(m_lock, m_changed, pred, timeoutMs);
    }

private:
    void add(Event e)
    {
        e.thread = std::this_thread::get_id();
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_events.push_back(std::move(e));
        }
        m_changed.notify_all();
    }

    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    std::vector<Event> m_events;
};

// One record a written file holds, with its absolute time.
struct Written {
    int channel = 0;
    qint64 stamp = 0;
    bool video = false;
    bool key = false;
    int timeOffset = 0;
    QString path;
};

inline qint64 fileStart(const WrittenFile& f)
{
    const SsfHeaderFields& h = f.header;
    return QDateTime(QDate(h.year, h.month, h.day), QTime(0, 0), Qt::UTC)
        .addSecs(h.hour * 3600 + h.minute * 60 + h.second)
        .toMSecsSinceEpoch();
}

inline std::vector<Written> recordsOf(const std::vector<WrittenFile>& files)
{
    std::vector<Written> out;
    for (const WrittenFile& f : files) {
        const qint64 start = fileStart(f);
        for (const WrittenRecord& r : f.records) {
            Written w;
            w.channel = f.header.channel;
            w.stamp = start + r.timeOffset;
            w.video = r.stream() == f.header.videoStream;
            w.key = r.key();
            w.timeOffset = r.timeOffset;
            w.path = f.path;
            if (w.video || r.stream() == f.header.audioStream)
                out.push_back(w);
        }
    }
    return out;
}

// The key frames the index lists (one per distinct time offset), in file order.
inline std::vector<Written> keyFramesOf(const WrittenFile& f)
{
    std::vector<Written> out;
    bool first = true;
    qint32 previous = 0;
    for (const Written& w : recordsOf({f})) {
        if (!w.video || !w.key || (!first && w.timeOffset == previous))
            continue;
        first = false;
        previous = w.timeOffset;
        out.push_back(w);
    }
    return out;
}

// Moves every file of dayFolder into folder (so that a one-level scan sees both days).
inline void moveInto(const QString& dayFolder, const QString& folder)
{
    for (const QFileInfo& info : QDir(dayFolder).entryInfoList(QDir::Files))
        QFile::rename(info.absoluteFilePath(), folder + "/" + info.fileName());
    QDir(dayFolder).removeRecursively();
}

inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

inline QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes a little-endian 32-bit value into bytes at offset.
inline void put32(QByteArray& bytes, int offset, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

inline QString indexPath(const QString& dataPath)
{
    return dataPath.left(dataPath.size() - 3) + "ttx";
}

} // namespace SourceFixtures

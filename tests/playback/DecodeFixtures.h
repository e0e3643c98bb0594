// Helpers of the decode item tests: the frames of a written recording as the file reader yields
// them, pictures of the same access units decoded directly, a play clock the test moves by hand,
// and a probe that keeps every picture handed to the video callback.
#pragma once

#include "CVideoDecodeItem.h"
#include "IVCodec.h"
#include "OPENPARAM.h"
#include "SSFFileUnit.h"
#include "TestEnvironment.h"
#include "WaitFor.h"
#include "TtxExpectation.h"
#include "WriterFixtures.h"

#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>

#include <QByteArray>
#include <QFile>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace DecodeFixtures {

// The owner a decode item hands back in its pictures; only its address matters.
inline int g_siteToken = 0;
inline void* const kSite = &g_siteToken;

// Ends and joins a decode item before deleting it, as its site does.
struct ItemDeleter
{
    void operator()(CVideoDecodeItem* item) const
    {
        item->End();
        item->Destroy();
        delete item;
    }
};
using ItemPtr = std::unique_ptr<CVideoDecodeItem, ItemDeleter>;

using Time = boost::posix_time::ptime;

// Waits are long enough for a loaded machine under a sanitizer; they only bound a hang.
constexpr auto kPatience = std::chrono::seconds(60);


inline Time at(int hour, int minute, int second, int millisecond = 0, int date = 20240115)
{
    return CVideoDecodeItem::frameTime(date, hour * 10000 + minute * 100 + second, millisecond);
}

inline Time invalidTime()
{
    return Time(boost::posix_time::not_a_date_time);
}

inline void stamp(READVSTREAM& frame, const Time& t)
{
    const boost::gregorian::date d = t.date();
    const boost::posix_time::time_duration day = t.time_of_day();
    frame.date = static_cast<int>(d.year()) * 10000 + static_cast<int>(d.month()) * 100 + static_cast<int>(d.day());
    frame.time = static_cast<int>(day.hours() * 10000 + day.minutes() * 100 + day.seconds());
    frame.millisecond = static_cast<int>(day.total_milliseconds() % 1000);
}

// The video frames of one written recording, in file order, as the file reader delivers them,
// and the clip's access units they were written from (before any protection).
struct Recording
{
    std::vector<std::unique_ptr<READVSTREAM>> frames;
    std::vector<QByteArray> plain;
    RecVideoCodec codec = RecVideoCodec::H264;
    int width = 0;
    int height = 0;

    std::unique_ptr<READVSTREAM> copy(size_t i) const { return std::make_unique<READVSTREAM>(*frames.at(i)); }
};

inline Recording readRecording(RecVideoCodec codec = RecVideoCodec::H264, bool protect = false,
                               int durationMs = 2000)
{
    Recording out;
    out.codec = codec;
    RecordingPlan plan = WriterFixtures::recording(codec, RecAudioCodec::None);
    plan.durationMs = durationMs;
    plan.header.channel = 0;
    plan.header.channelName = "CAM 1";
    if (protect) {
        plan.header.encryptType = 19;
        plan.header.encryptInfo = 0x1234;
    }
    out.width = plan.header.width;
    out.height = plan.header.height;
    const QString dir = TestEnvironment::makeTempDir(QStringLiteral("decode"));
    const QString path = dir + "/093000_01D.ssf";
    const WrittenFile written = WriterFixtures::write(path, plan);
    const QByteArray index = TtxExpectation(written).bytes();
    EXPECT_TRUE(WriterFixtures::writeAll(dir + "/093000_01D.ttx", index));

    OPENPARAM param;
    param.address = dir.toStdString();
    param.channelMask = 1;
    SSFFileUnit reader(0, &param);
    reader.addFileList(path.toStdWString());
    reader.performSortFileList();
    reader.setFirstFileIdx();
    reader.startReadUsable();
    reader.readNextFrame();
    for (int guard = 0; guard < 100000; ++guard) {
        unsigned long long position = 0;
        std::unique_ptr<READVSTREAM> frame = reader.takeHeldFrame(&position);
        if (frame)
            out.frames.push_back(std::make_unique<READVSTREAM>(*frame));
        if (reader.isFileClosed())
            break;
        reader.readNextFrameAt(position);
    }
    const auto& clip = plan.video->frames();
    for (size_t i = 0; i < out.frames.size(); ++i)
        out.plain.push_back(clip[i % clip.size()].data);
    // The reader marks every frame as H.264; the flag the decode item reads from an HEVC key frame.
    if (codec == RecVideoCodec::Hevc)
        for (auto& f : out.frames)
            f->flags = (f->flags & ~unsigned(READVSTREAM::FLAG_H264)) | READVSTREAM::FLAG_HEVC;
    return out;
}

// Pictures of the access units decoded one after another by a codec of its own.
inline std::vector<QByteArray> decodeDirect(const std::vector<QByteArray>& units, RecVideoCodec codec, int width,
                                            int height)
{
    std::vector<QByteArray> pictures;
    IVCodec* decoder = nullptr;
    if (!CreateVCodec(&decoder, IVCodec::FFMPEG))
        return pictures;
    decoder->initialize(codec == RecVideoCodec::Hevc ? IVCodec::HEVC : IVCodec::H264);
    for (const QByteArray& unit : units) {
        VIDEOSTREAM s;
        s.inData = reinterpret_cast<unsigned char*>(const_cast<char*>(unit.constData()));
        s.inLength = unit.size();
        decoder->setResize(width, height);
        decoder->decode(&s);
        pictures.push_back(s.outWidth > 0 ? QByteArray(reinterpret_cast<const char*>(s.outData[0]), s.outLength)
                                          : QByteArray());
    }
    decoder->destroy();
    DestroyVCodec(&decoder);
    return pictures;
}

// A play clock the test sets and moves; it counts how often the decode thread reads it.
class TestClock
{
public:
    explicit TestClock(Time start = invalidTime()) : m_value(start) {}

    Time get()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        ++m_reads;
        m_changed.notify_all();
        return m_value;
    }
    void set(Time t)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_value = t;
        m_sets.push_back(t);
        m_changed.notify_all();
    }
    // Set by the test, not counted as a set of the decode item.
    void put(Time t)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_value = t;
    }
    void advance(boost::posix_time::time_duration d)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_value += d;
    }
    long long reads()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_reads;
    }
    std::vector<Time> sets()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_sets;
    }
    // Waits until the clock has been read n more times than at from; false on a hang.
    bool waitReads(long long from, long long n)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, kPatience, [&] { return m_reads >= from + n; });
    }

    CVideoDecodeItem::GetTimeCallback getter() { return [this] { return get(); }; }
    CVideoDecodeItem::SetTimeCallback setter() { return [this](Time t) { set(t); }; }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    Time m_value;
    long long m_reads = 0;
    std::vector<Time> m_sets;
};

// What the video callback received, copied.
struct Picture
{
    ISite* site = nullptr;
    int channel = -1;
    int width = 0, height = 0, length = 0;
    int date = 0, time = 0, millisecond = 0;
    int streamWidth = 0, streamHeight = 0, fps = 0;
    float minTemperature = 0, maxTemperature = 0, meanTemperature = 0;
    int thermal = 0;
    int overlay[4] = {0, 0, 0, 0};
    bool planesNull = true;
    std::vector<PUSHVIDEO::MotionRect> rects;
    QByteArray image;
    bool capture = false;
    std::thread::id thread;

    Time when() const { return CVideoDecodeItem::frameTime(date, time, millisecond); }
};

class VideoProbe
{
public:
    // Called on the decode thread after a picture was recorded.
    std::function<void(const Picture&)> onPicture;

    OPENSITEPARAM param()
    {
        OPENSITEPARAM p;
        p.videoCallback = [this](PUSHVIDEO* v, bool capture) {
            Picture pic;
            pic.site = v->site;
            pic.channel = v->channel;
            pic.width = v->width;
            pic.height = v->height;
            pic.length = v->length;
            pic.date = v->date;
            pic.time = v->time;
            pic.millisecond = v->millisecond;
            pic.streamWidth = v->streamWidth;
            pic.streamHeight = v->streamHeight;
            pic.fps = v->fps;
            pic.minTemperature = v->minTemperature;
            pic.maxTemperature = v->maxTemperature;
            pic.meanTemperature = v->meanTemperature;
            pic.thermal = v->thermal;
            for (int i = 0; i < 4; ++i)
                pic.overlay[i] = v->overlayArea[i];
            pic.planesNull = !v->plane1 && !v->plane2 && !v->plane3;
            pic.rects = v->motionRects;
            if (v->image && v->length > 0)
                pic.image = QByteArray(reinterpret_cast<const char*>(v->image), v->length);
            pic.capture = capture;
            pic.thread = std::this_thread::get_id();
            {
                std::lock_guard<std::mutex> lock(m_lock);
                (capture ? m_captures : m_pictures).push_back(pic);
                m_changed.notify_all();
            }
            if (onPicture)
                onPicture(pic);
        };
        return p;
    }

    std::vector<Picture> pictures()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_pictures;
    }
    std::vector<Picture> captures()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_captures;
    }
    size_t count()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_pictures.size();
    }
    bool waitPictures(size_t n)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, kPatience, [&] { return m_pictures.size() >= n; });
    }
    bool waitCaptures(size_t n)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, kPatience, [&] { return m_captures.size() >= n; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Picture> m_pictures;
    std::vector<Picture> m_captures;
};

// Counts the decode item's calls back to its site.
class SiteCalls
{
public:
    void ended(int channel)
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            ++m_ended;
            m_channels.push_back(channel);
            m_changed.notify_all();
        }
        if (onEnded)
            onEnded(channel);
    }
    void empty(int)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        ++m_empty;
        m_changed.notify_all();
    }
    int endedCount()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_ended;
    }
    int emptyCount()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_empty;
    }
    bool waitEnded(int n)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, kPatience, [&] { return m_ended >= n; });
    }
    bool waitEmpty(int n)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, kPatience, [&] { return m_empty >= n; });
    }

    // Set before the item starts; runs on the decode thread.
    std::function<void(int)> onEnded;

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_ended = 0;
    int m_empty = 0;
    std::vector<int> m_channels;
};

} // namespace DecodeFixtures

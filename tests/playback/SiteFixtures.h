// Helpers of the file site tests: the open parameters as the display tab fills them for a backup
// folder, a probe that records every picture, sound block and notice with the thread it came on,
// a session that opens a site through the factory and tears it down in the owner's order, and
// the count of engine threads (the thread ledger's) for checking that teardown joined them.
#pragma once

#include "CSSFFileSite.h"
#include "CThreadLedger.h"
#include "ISite.h"
#include "SourceFixtures.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>

#include <QDir>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace SiteFixtures {

using SourceFixtures::stampOf;

// Only a hang should ever reach it, also under the sanitizers.
constexpr int kPatienceMs = 90000;

// The standard folder: three channels from 09:30:00 for 20 s in files of 10 s, 10 frames per
// second with a key frame every 5, sound in A-law, mu-law and IMA ADPCM.
constexpr int kDate = 20240115;
constexpr int kStart = 93000;
constexpr int kSeconds = 20;
constexpr int kChannels = 3;
constexpr qint64 kFrameMs = 100;
constexpr qint64 kKeyMs = 500;

inline qint64 at(int time, int ms = 0)
{
    return stampOf(kDate, time, ms);
}

inline FolderPlan smallPlan(const QString& root)
{
    FolderPlan plan;
    plan.root = root;
    plan.channels = kChannels;
    plan.start = QDateTime(QDate(2024, 1, 15), QTime(9, 30, 0), Qt::UTC);
    plan.durationSeconds = kSeconds;
    plan.fileSeconds = 10;
    plan.width = 160;
    plan.height = 96;
    plan.fps = 10;
    plan.gop = 5;
    plan.bitrateKbps = 120;
    plan.clipSeconds = 1;
    plan.sameClipForAll = true;
    plan.writeIndexes = true;
    plan.audio = {RecAudioCodec::ALaw, RecAudioCodec::MuLaw, RecAudioCodec::Adpcm};
    return plan;
}

// Writes a folder of the plan and answers its day folder (where the .ssf files are).
inline QString writeFolder(const FolderPlan& plan, std::vector<WrittenFile>* files = nullptr)
{
    BackupFolderWriter writer;
    if (!writer.write(plan)) {
        ADD_FAILURE() << writer.error().toStdString();
        return QString();
    }
    if (files)
        *files = writer.files();
    return writer.siteFolder() + "/" + plan.start.date().toString(QStringLiteral("yyyyMMdd"));
}

// Sixteen channels of the standard plan over the given seconds; a long one in files of a minute.
constexpr int kWideChannels = 16;
inline QString writeWideFolder(int seconds)
{
    FolderPlan plan = smallPlan(TestEnvironment::makeTempDir(QStringLiteral("wide")));
    plan.channels = kWideChannels;
    plan.durationSeconds = seconds;
    if (seconds > 60)
        plan.fileSeconds = 60;
    return writeFolder(plan);
}

inline const QString& standardFolder()
{
    static const QString folder = writeFolder(smallPlan(TestEnvironment::makeTempDir(QStringLiteral("site"))));
    return folder;
}

inline qint64 stampOf(const CSSFFileSite::Time& t)
{
    if (t.is_special())
        return -1;
    static const CSSFFileSite::Time epoch(boost::gregorian::date(1970, 1, 1));
    return (t - epoch).total_milliseconds();
}

// Engine threads started whose work has not ended, as the thread ledger counts them.
inline int threadCount()
{
    return CThreadLedger::running();
}

inline int baselineThreads()
{
    return threadCount();
}

struct Picture {
    int channel = -1;
    qint64 stamp = 0;
    int date = 0, time = 0, ms = 0;
    int width = 0, height = 0, length = 0;
    int streamWidth = 0, streamHeight = 0;
    bool capture = false;
    bool rgbaOk = false;        // length matches width x height x 4 and the alpha bytes are opaque
    quint64 hash = 0;           // of the picture's bytes (sampled in large pictures): its identity
    qint64 lead = 0;            // how far its time was ahead of the site's clock when it came
    std::chrono::steady_clock::time_point arrival; // when it came
    ISite* site = nullptr;
    std::thread::id thread;
};

struct Sound {
    int channel = -1;
    int length = 0, channels = 0, bits = 0, rate = 0;
    std::vector<qint16> head;   // the first samples
    ISite* site = nullptr;
    std::thread::id thread;
};

struct Notice {
    unsigned long long siteId = 0;
    int mask = 0;
    int code = 0;
    std::string text;
    int sourceType = 0;
    unsigned long long owner = 0;
    size_t picturesBefore = 0;  // pictures recorded when it came
};

class SiteProbe
{
public:
    // Runs on the decode thread after the picture was recorded (tests that block or call back).
    std::function<void(const Picture&)> onPicture;
    // Runs on the audio thread before the block is recorded.
    std::function<void(const Sound&)> onSound;

    // The record the display tab fills for a whole folder: bits 0 .. channels-1, the start time,
    // the password and its callbacks.
    OPENSITEPARAM folderParam(const QString& path, int channels, int startDate, int startTime,
                              const QString& password = QString())
    {
        OPENSITEPARAM p;
        p.owner = this;
        p.siteId = 1;
        p.siteUrl = path.toStdString();
        p.password = password.toStdString();
        p.openMode = OPENSITEPARAM::OPEN_BACKUP_FILE;
        p.startDate = startDate;
        p.startTime = startTime;
        p.channelMask = channels >= 64 ? ~0ull : (1ull << channels) - 1;
        p.channelCount = channels;
        for (signed char& stream : p.streamNumber)
            stream = 1;
        p.useP2p = false;
        p.videoCallback = [this](PUSHVIDEO* v, bool capture) { picture(v, capture); };
        p.audioCallback = [this](_AUDIODATA* a) { sound(a); };
        p.errorCallback = [this](unsigned long long id, int mask, int code, char* text, int type,
                                 unsigned long long owner) {
            Notice n;
            n.siteId = id;
            n.mask = mask;
            n.code = code;
            n.text = text ? text : "";
            n.sourceType = type;
            n.owner = owner;
            std::lock_guard<std::mutex> lock(m_lock);
            n.picturesBefore = m_pictures.size();
            m_notices.push_back(n);
            m_changed.notify_all();
        };
        p.calendarCallback = [](unsigned long long) {};
        p.snapShotCallback = [](SNAPSHOT*) {};
        p.recDateInfoCallback = [](RECDATEINFO*) {};
        p.recordInfoCallback = [](RECORDTABLEINFO*) {};
        return p;
    }

    std::vector<Picture> pictures(size_t from = 0) const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return std::vector<Picture>(m_pictures.begin() + std::min(from, m_pictures.size()), m_pictures.end());
    }
    std::vector<Picture> picturesOf(int channel, size_t from = 0) const
    {
        std::vector<Picture> out;
        for (const Picture& p : pictures(from))
            if (p.channel == channel && !p.capture)
                out.push_back(p);
        return out;
    }
    size_t pictureMark() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_pictures.size();
    }
    size_t countOf(int channel, size_t from = 0) const { return picturesOf(channel, from).size(); }

    std::vector<Sound> sounds(size_t from = 0) const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return std::vector<Sound>(m_sounds.begin() + std::min(from, m_sounds.size()), m_sounds.end());
    }
    size_t soundMark() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_sounds.size();
    }
    std::vector<Notice> notices() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_notices;
    }

    // Waits until pred holds, trying at every callback and every 5 ms.
    bool waitFor(const std::function<bool()>& pred, int timeoutMs = kPatienceMs) const
    {
        return SourceFixtures::waitOn(m_lock, m_changed, pred, timeoutMs);
    }

    // Every channel in channels has at least n pictures since the mark.
    bool waitForPictures(const std::vector<int>& channels, size_t n, size_t from = 0) const
    {
        return waitFor([&] {
            for (int c : channels)
                if (countOf(c, from) < n)
                    return false;
            return true;
        });
    }

private:
    void picture(PUSHVIDEO* v, bool capture)
    {
        Picture p;
        p.channel = v->channel;
        p.date = v->date;
        p.time = v->time;
        p.ms = v->millisecond;
        p.stamp = stampOf(v->date, v->time, v->millisecond);
        p.width = v->width;
        p.height = v->height;
        p.length = v->length;
        p.streamWidth = v->streamWidth;
        p.streamHeight = v->streamHeight;
        p.capture = capture;
        p.site = v->site;
        p.thread = std::this_thread::get_id();
        p.arrival = std::chrono::steady_clock::now();
        p.rgbaOk = v->image && v->width > 0 && v->height > 0 && v->length == v->width * v->height * 4;
        if (p.rgbaOk)
            for (int i = 3; i < v->length; i += 4 * 97)
                p.rgbaOk = p.rgbaOk && v->image[i] == 255;
        if (p.rgbaOk) {
            const int stride = std::max(1, v->length / (1 << 18));
            p.hash = 1469598103934665603ull;
            for (int i = 0; i < v->length; i += stride)
                p.hash = (p.hash ^ v->image[i]) * 1099511628211ull;
        }
        if (auto* file = dynamic_cast<CSSFFileSite*>(v->site))
            p.lead = p.stamp - stampOf(file->getGlobalTime());
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_pictures.push_back(p);
        }
        m_changed.notify_all();
        if (onPicture)
            onPicture(p);
    }

    void sound(_AUDIODATA* a)
    {
        Sound s;
        s.channel = a->channel;
        s.length = a->length;
        s.channels = a->channels;
        s.bits = a->bitsPerSample;
        s.rate = a->sampleRate;
        s.site = a->site;
        s.thread = std::this_thread::get_id();
        const auto* samples = reinterpret_cast<const qint16*>(a->data);
        for (int i = 0; i < std::min(a->length / 2, 8); ++i)
            s.head.push_back(samples[i]);
        if (onSound)
            onSound(s);
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_sounds.push_back(s);
        }
        m_changed.notify_all();
    }

    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    std::vector<Picture> m_pictures;
    std::vector<Sound> m_sounds;
    std::vector<Notice> m_notices;
};

// A site made by the factory and opened as the display tab opens one; closed in the owner's
// order (EndRead, Destroy, DestroySite) unless a test did so itself.
class SiteSession
{
public:
    SiteSession() = default;
    // frameThreadPixels 0 or more: the site's frame-thread limits, for any number of channels.
    explicit SiteSession(OPENSITEPARAM param, int frameThreadPixels = -1)
    {
        open(std::move(param), frameThreadPixels);
    }
    ~SiteSession() { close(); }
    SiteSession(const SiteSession&) = delete;
    SiteSession& operator=(const SiteSession&) = delete;

    void create()
    {
        ASSERT_TRUE(CreateSite(&m_site, ISite::MODEL_BACKUP_FILE, ISite::SITE_TYPE_DEFAULT));
        ASSERT_NE(m_site, nullptr);
        m_site->Initialize(nullptr);
    }

    void open(OPENSITEPARAM param, int frameThreadPixels = -1)
    {
        create();
        if (!m_site)
            return;
        if (frameThreadPixels >= 0)
            file()->setFrameThreadLimits(CSSFFileSite::MAX_CHANNELS, frameThreadPixels);
        // The site keeps its own copy: the caller's record goes away at once.
        auto record = std::make_unique<OPENSITEPARAM>(std::move(param));
        EXPECT_EQ(m_site->Open(record.get()), 0);
        record.reset();
        m_site->setEnableAudio(true);
        m_site->startAudio(0);
    }

    void close()
    {
        if (!m_site)
            return;
        if (file()->state() == CSSFFileSite::State::Open) {
            EXPECT_EQ(m_site->EndRead(), 0);
        }
        m_site->Destroy();
        DestroySite(&m_site);
        m_site = nullptr;
    }

    // Forgets the site; the caller frees it.
    ISite* release()
    {
        ISite* site = m_site;
        m_site = nullptr;
        return site;
    }

    ISite* operator->() const { return m_site; }
    ISite* get() const { return m_site; }
    CSSFFileSite* file() const { return static_cast<CSSFFileSite*>(m_site); }

    // Play-time queries the main window makes; two fill the site's previous play time, which a
    // speed change needs.
    void pollPlayTime(int channel = 0)
    {
        int date = 0, time = 0;
        m_site->getPlayTimeByChannel(channel, &date, &time);
        m_site->getPlayTimeByChannel(channel, &date, &time);
    }

private:
    ISite* m_site = nullptr;
};

} // namespace SiteFixtures

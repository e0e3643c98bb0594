// bench_mediasource: how fast the backup-file media source delivers records (video and sound) at
// unlimited pace for 1, 16 and 64 channels, measured against a plain sequential read of the same
// files in the same run, and how long a seek takes until every one of 16 channels has delivered
// its first key frame at the new position.
#include "BackupFolderWriter.h"
#include "IMediaSource.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Counter has 64 slots for seen channels and the channel mask has 64 bits, so this cannot grow
// without changing both.
constexpr int kChannels = 64;
constexpr int kFps = 30;
constexpr int kSeconds = 20;
constexpr int kSoundPerSecond = 25; // one G.711 block per 40 ms

// The files as the writer described them; their headers and record lists supply the counts the
// source is later held to.
struct Folder {
    QString path;
    std::vector<WrittenFile> files;
};

bool writeFolder(const QString& root, Folder* out)
{
    FolderPlan plan;
    plan.root = root;
    plan.channels = kChannels;
    plan.start = QDateTime(QDate(2024, 1, 15), QTime(10, 0, 0), Qt::UTC);
    plan.durationSeconds = kSeconds;
    plan.fileSeconds = 10;
    plan.width = 352;
    plan.height = 240;
    plan.fps = kFps;
    // One key frame per 30 pictures, thus one a second, which suits the seeks below as they go to
    // whole seconds.
    plan.gop = kFps;
    plan.bitrateKbps = 1000;
    plan.clipSeconds = 2;
    plan.sameClipForAll = true;
    plan.writeIndexes = true;
    plan.audio = {RecAudioCodec::ALaw};
    BackupFolderWriter writer;
    if (!writer.write(plan)) {
        std::fprintf(stderr, "bench_mediasource: %s\n", qPrintable(writer.error()));
        return false;
    }
    out->path = writer.siteFolder() + "/20240115";
    out->files = writer.files();
    return true;
}

// The reference: every data file of the channels read front to back in 1 MiB blocks, with the
// record lengths walked so that the records are counted as well.
size_t plainRead(const Folder& folder, int channels, qint64* bytes)
{
    std::vector<char> buffer(1 << 20);
    size_t records = 0;
    *bytes = 0;
    for (const WrittenFile& f : folder.files) {
        // Keeps the reference to the same channels the source is opened with, as those are
        // numbered from 0.
        if (f.header.channel >= channels)
            continue;
        FILE* file = std::fopen(f.path.toUtf8().constData(), "rb");
        if (!file)
            continue;
        // Both are offsets from the start of the file: position is where the block in the buffer
        // begins, next is where the coming record begins. The first record follows the file
        // header, and a record's length includes its own four length bytes.
        qint64 position = 0, next = f.headerSize;
        size_t got;
        while ((got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0) {
            while (next + 4 <= position + static_cast<qint64>(got)) {
                const quint32 length = qFromLittleEndian<quint32>(buffer.data() + (next - position));
                if (length < 11)
                    break;
                ++records;
                next += length;
            }
            position += static_cast<qint64>(got);
            *bytes += static_cast<qint64>(got);
        }
        std::fclose(file);
    }
    return records;
}

// The number of records the writer put down for the first channels, video and sound together. The
// source has to deliver this many before a run counts as finished.
size_t recordsOf(const Folder& folder, int channels)
{
    size_t n = 0;
    for (const WrittenFile& f : folder.files)
        if (f.header.channel < channels)
            n += f.records.size();
    return n;
}

// Meeting point of the source's callbacks, which call add, and the main thread, which waits. It
// serves two kinds of wait: for a total number of records, and for a key frame from each wanted
// channel after arm. All fields are guarded by m_lock.
class Counter
{
public:
    void add(int channel, bool video, bool key)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        ++m_records;
        // Only the first key frame of a channel after arm counts, so m_channelsSeen is a number of
        // different channels. The channel indexes m_seen directly and has to be below 64.
        if (video && key && m_armed && !m_seen[static_cast<size_t>(channel)]) {
            m_seen[static_cast<size_t>(channel)] = true;
            ++m_channelsSeen;
        }
        // Wakes the waiter when the total is hit exactly, not on every record, to keep the cost
        // per record low while the rate is measured.
        if (m_records == m_target || (m_armed && m_channelsSeen == m_channelsWanted))
            m_done.notify_all();
    }
    // Has to be called before the source is opened, with the number later given to waitRecords. If
    // the count had already passed the target, add would not send the wake-up and the wait could
    // last until its timeout.
    void expect(size_t records)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_target = records;
    }
    bool waitRecords(size_t records, int seconds)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        // The condition is tested before sleeping, so records that arrived before the call are not
        // missed. Returns false when the time runs out first.
        return m_done.wait_for(lock, std::chrono::seconds(seconds), [&] { return m_records >= records; });
    }
    // Call this before the seek is sent; a key frame that arrives quickly would otherwise not be
    // counted. It also forgets the channels seen by the previous seek.
    void arm(int channels)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_armed = true;
        m_channelsWanted = channels;
        m_channelsSeen = 0;
        std::fill(std::begin(m_seen), std::end(m_seen), false);
    }
    bool waitChannels(int seconds)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        const bool ok = m_done.wait_for(lock, std::chrono::seconds(seconds),
                                        [&] { return m_channelsSeen >= m_channelsWanted; });
        // Disarmed on success and on timeout alike, so records that follow do not mark channels
        // until the next arm.
        m_armed = false;
        return ok;
    }
    size_t records()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_records;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_done;
    size_t m_records = 0;
    size_t m_target = 0;
    bool m_armed = false;
    bool m_seen[64] = {};
    int m_channelsSeen = 0;
    int m_channelsWanted = 0;
};

// Ties a media source to its counter and parameters for one measurement. The callbacks capture
// this, so an opened Source must stay where it is and not be copied or moved.
struct Source {
    IMediaSource* source = nullptr;
    OPENPARAM param;
    Counter counter;

    bool open(const Folder& folder, int channels)
    {
        param.address = folder.path.toStdString();
        // Shifting a 64 bit value by 64 is undefined in C++, so the full set is written out; 16
        // channels give 0xFFFF.
        param.channelMask = channels >= 64 ? ~0ull : ((1ull << channels) - 1);
        param.videoCallback = [this](READVSTREAM* f) { counter.add(f->channel, true, f->keyFrame != 0); };
        param.audioCallback = [this](READASTREAM* a) { counter.add(a->channel, false, false); };
        if (!CreateMediaSource(&source, nullptr, IMediaSource::MODEL_BACKUP_FILE, IMediaSource::TYPE_FILE))
            return false;
        source->Open(&param);
        source->StartRead();
        return true;
    }
    // The body runs before the members are destroyed, so the source is ended while the counter its
    // callbacks use still exists. The pointer is null when open was not reached or created
    // nothing.
    ~Source()
    {
        if (source) {
            source->EndRead();
            source->Destroy();
            DestroyMediaSource(&source);
        }
    }
};

double seconds(const QElapsedTimer& t)
{
    return static_cast<double>(t.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir(QDir::tempPath() + "/bench_mediasource-XXXXXX");
    if (!dir.isValid()) {
        std::fprintf(stderr, "bench_mediasource: no temporary folder\n");
        return 1;
    }
    Folder folder;
    if (!writeFolder(dir.path(), &folder))
        return 1;
    qint64 bytes = 0;
    // This pass also yields the byte total printed next. With the files cached, the plain read and
    // the source are compared without the disk deciding the result.
    plainRead(folder, kChannels, &bytes); // into the page cache
    std::printf("folder: %d channels, %d s of %d fps video and G.711 sound each, %zu files, %.1f MiB\n", kChannels,
                kSeconds, kFps, folder.files.size(), static_cast<double>(bytes) / (1 << 20));

    int status = 0;
    std::printf("%-9s %14s %14s %8s %16s %10s\n", "channels", "source rec/s", "plain rec/s", "ratio", "real time rec/s",
                "x real");
    for (int channels : {1, 16, 64}) {
        QElapsedTimer plain;
        plain.start();
        const size_t plainRecords = plainRead(folder, channels, &bytes);
        const double plainSeconds = seconds(plain);
        const size_t want = recordsOf(folder, channels);

        Source s;
        // Set before open, because delivery may start at once.
        s.counter.expect(want);
        QElapsedTimer pump;
        // Started before the source is created, so creating and opening it count towards its rate.
        pump.start();
        if (!s.open(folder, channels) || !s.counter.waitRecords(want, 300)) {
            std::fprintf(stderr, "bench_mediasource: %d channels delivered %zu of %zu records\n", channels,
                         s.counter.records(), want);
            // The other channel counts are still measured, but the program ends with 1.
            status = 1;
            continue;
        }
        const double pumpSeconds = seconds(pump);
        const double rate = static_cast<double>(want) / pumpSeconds;
        const double plainRate = static_cast<double>(plainRecords) / plainSeconds;
        // Records a second at normal speed: 30 pictures and 25 sound blocks make 55 for one
        // channel, 880 for 16 and 3520 for 64.
        const double realTime = channels * static_cast<double>(kFps + kSoundPerSecond);
        std::printf("%-9d %14.0f %14.0f %8.3f %16.0f %10.1f\n", channels, rate, plainRate, rate / plainRate, realTime,
                    rate / realTime);
    }

    // Seek latency: 16 channels, files in the page cache, seeks to times spread over the recording.
    {
        const int channels = 16;
        Source s;
        const size_t want = recordsOf(folder, channels);
        s.counter.expect(want);
        // The whole recording is delivered once before the first seek, so that seek starts from a
        // source that has reached the end.
        if (!s.open(folder, channels) || !s.counter.waitRecords(want, 300)) {
            std::fprintf(stderr, "bench_mediasource: seek source did not play\n");
            return 1;
        }
        std::vector<double> latencies;
        for (int i = 0; i < 40; ++i) {
            // Steps through 0, 7, 14, 1, 8 and so on. As 7 and 20 have no common factor, 40 seeks
            // visit each second of the recording twice, with jumps in both directions.
            const int second = (i * 7) % kSeconds;
            s.counter.arm(channels);
            QElapsedTimer t;
            t.start();
            s.source->requestTimeGoto(2024, 1, 15, 10, 0, second, false);
            if (!s.counter.waitChannels(60)) {
                std::fprintf(stderr, "bench_mediasource: seek %d did not reach every channel\n", i);
                status = 1;
                // Ends the seeks, but the latencies gathered so far are still reported.
                break;
            }
            latencies.push_back(seconds(t) * 1000.0);
        }
        // The reference for a seek: reading the first 64 KiB of every file of the 16 channels.
        QElapsedTimer ref;
        ref.start();
        std::vector<char> head(64 * 1024);
        for (const WrittenFile& f : folder.files) {
            if (f.header.channel >= channels)
                continue;
            if (FILE* file = std::fopen(f.path.toUtf8().constData(), "rb")) {
                (void)std::fread(head.data(), 1, head.size(), file);
                std::fclose(file);
            }
        }
        const double refMs = seconds(ref) * 1000.0;
        // If the first seek failed there is nothing to take a median or a worst value from. With
        // 40 seeks the median is element 20, the upper of the two middle ones.
        if (!latencies.empty()) {
            std::sort(latencies.begin(), latencies.end());
            const double median = latencies[latencies.size() / 2];
            std::printf("seek, 16 channels: median %.2f ms, worst %.2f ms over %zu seeks; "
                        "plain open and read of 64 KiB of each file: %.2f ms; ratio %.2f\n",
                        median, latencies.back(), latencies.size(), refMs, median / refMs);
        }
    }
    return status;
}

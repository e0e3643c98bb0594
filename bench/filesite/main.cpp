// bench_filesite: plays a backup folder of 16 channels of 1080p H.264 at 30 frames per second
// with G.711 sound through the file site for 20 s at normal speed, headless (the callbacks count
// the pictures and let them go), and reports the pictures delivered per channel and second, the
// CPU time per delivered picture against the ffmpeg command decoding the same 16 streams to RGBA
// in the same run, the peak resident memory of the playing process, and the time from a seek to
// the first picture of every channel.
#include "BenchFixtures.h"
#include "PlaySetup.h"
#include "CSSFFileSite.h"
#include "ISite.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern "C" {
#include <libavutil/log.h>
}

namespace {

using BenchFixtures::Clock;
using BenchFixtures::secondsSince;
using BenchFixtures::selfCpu;

using namespace BenchFixtures::Plan;

constexpr int kPlaySeconds = 20;
// Longer than the play: pictures may be shown up to a quarter of a second ahead of the clock.
constexpr int kRecordSeconds = 24;

// Turns a packed date and time into UTC milliseconds, so that two stamps can be subtracted across
// minute and hour borders. For 20240115 and 100003 the divisions give 2024, 1, 15 and 10, 0, 3,
// thus 10:00:03 plus ms.
qint64 stampOf(int date, int time, int ms)
{
    const QDate d(date / 10000, date / 100 % 100, date % 100);
    return QDateTime(d, QTime(time / 10000, time / 100 % 100, time % 100), Qt::UTC).toMSecsSinceEpoch() + ms;
}

BenchFixtures::H264Folder folderPlan()
{
    return BenchFixtures::playFolder(kRecordSeconds, kPlaySeconds);
}

// Filled by the site's callbacks while main polls it. The atomics let both sides work without a
// lock, and the arrays are indexed by channel, so a channel number has to be checked before it is
// used here.
struct Counters {
    std::array<std::atomic<int>, kChannels> pictures{};
    std::array<std::atomic<long long>, kChannels> firstAt{};  // steady clock ns, 0 none
    // Pictures that came within kPlaySeconds of the channel's own first picture; the figures per
    // channel and the CPU time per picture rest on this count.
    std::array<std::atomic<int>, kChannels> inWindow{};
    std::array<std::atomic<int>, kChannels> gaps{};
    std::array<qint64, kChannels> lastStamp{};                 // decode thread of the channel only
    std::atomic<int> sounds{0};
    std::atomic<long long> soundBytes{0};
    // Seek measurement
    std::atomic<bool> seeking{false};
    // Milliseconds as stampOf gives them, to compare with picture stamps and not with the clock
    // times in arrivedAt.
    std::atomic<qint64> target{0};
    std::array<std::atomic<long long>, kChannels> arrivedAt{};
};

long long nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

} // namespace

int main(int argc, char** argv)
{
    PlaySetup<QCoreApplication> setup(argc, argv, folderPlan(), "bench_filesite");
    // A result of zero or more means the program has to end now with that code; a negative one
    // means the folder is ready and the run goes on.
    if (setup.exitCode() >= 0)
        return setup.exitCode();
    const QString folder = setup.folder();
    std::printf("bench_filesite: %d channels of %dx%d H.264 at %d fps with G.711 sound, %d s recorded "
                "(written in %.1f s), %u processors\n",
                kChannels, kWidth, kHeight, kFps, kRecordSeconds, setup.writeSeconds(),
                std::thread::hardware_concurrency());

    // ---- the site
    Counters counters;
    const long long windowNs = static_cast<long long>(kPlaySeconds) * 1000000000LL;
    OPENSITEPARAM param;
    param.siteId = 1;
    param.siteUrl = folder.toStdString();
    param.openMode = OPENSITEPARAM::OPEN_BACKUP_FILE;
    param.startDate = 20240115;
    param.startTime = 100000;
    // One bit per channel from bit 0 up: 16 channels give 0xFFFF.
    param.channelMask = (1ull << kChannels) - 1;
    param.channelCount = kChannels;
    for (signed char& stream : param.streamNumber)
        stream = 1;
    // The lambda holds a reference to counters, so counters has to outlive the site. It does
    // little work, because its time is part of the CPU time being measured.
    param.videoCallback = [&counters, windowNs](PUSHVIDEO* v, bool capture) {
        // Captured pictures are not part of the play, and a channel outside the range would index
        // past the arrays.
        if (capture || v->channel < 0 || v->channel >= kChannels)
            return;
        const int c = v->channel;
        const long long now = nowNs();
        counters.pictures[c]++;
        long long expected = 0;
        // The exchange succeeds only while the slot still holds 0, so the first picture's time
        // stays and later pictures leave it alone. The load below then yields that first time, for
        // the first picture as well.
        counters.firstAt[c].compare_exchange_strong(expected, now);
        const long long first = counters.firstAt[c].load();
        if (now - first < windowNs) {
            counters.inWindow[c]++;
            const qint64 stamp = stampOf(v->date, v->time, v->millisecond);
            // At 30 fps the limit is 50 ms, one and a half picture intervals. Neighbours 33 or 34
            // ms apart pass, while one lost picture leaves about 67 ms and counts. A hole counts
            // once however long it is, a step backwards does not count, and 0 means there is no
            // earlier picture to compare with.
            if (counters.lastStamp[c] != 0 && stamp - counters.lastStamp[c] > 1500 / kFps)
                counters.gaps[c]++;
            // Moved only inside the window, so the jumps of the later seeks do not show up as
            // gaps.
            counters.lastStamp[c] = stamp;
        }
        if (counters.seeking.load() && counters.arrivedAt[c].load() == 0) {
            const qint64 stamp = stampOf(v->date, v->time, v->millisecond);
            // A picture counts as arrived within one second on either side of the target: for
            // 10:00:03 that is 10:00:02 to 10:00:04. The seek targets lie further apart than that,
            // which keeps pictures still coming from the previous target out.
            if (std::llabs(stamp - counters.target.load()) <= 1000)
                counters.arrivedAt[c].store(now);
        }
    };
    param.audioCallback = [&counters](_AUDIODATA* a) {
        counters.sounds++;
        counters.soundBytes += a->length;
    };

    ISite* site = nullptr;
    CreateSite(&site, ISite::MODEL_BACKUP_FILE, ISite::SITE_TYPE_DEFAULT);
    if (!site) {
        std::fprintf(stderr, "bench_filesite: no site\n");
        return 1;
    }
    site->Initialize(nullptr);
    // Both baselines are taken before Open, so the cost of opening the files is part of the CPU
    // and wall time reported.
    const double cpuBefore = selfCpu();
    const auto openedAt = Clock::now();
    site->Open(&param);
    // The window of each channel starts at its first picture; the play ends when every window is over.
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        bool over = true;
        for (int c = 0; c < kChannels; ++c) {
            const long long first = counters.firstAt[c].load();
            // A first time of 0 means the channel has shown nothing yet, which keeps the loop
            // waiting.
            over = over && first != 0 && nowNs() - first >= windowNs;
        }
        // Gives up 50 s after the open, so a channel that delivers no picture cannot hang the run.
        if (over || secondsSince(openedAt) > kPlaySeconds + 30)
            break;
    }
    const double playCpu = selfCpu() - cpuBefore;
    const double playWall = secondsSince(openedAt);
    // The latest first picture of the channels, that is the moment the slowest one appeared. A
    // channel without a picture holds 0 and does not affect the maximum.
    long long firstPicture = 0;
    for (int c = 0; c < kChannels; ++c)
        firstPicture = std::max(firstPicture, counters.firstAt[c].load());
    // lowest starts at twice the nominal count, 1200 for 20 s at 30 fps, so that the real counts
    // of about 600 replace it.
    int delivered = 0, gaps = 0, lowest = kPlaySeconds * kFps * 2, highest = 0;
    for (int c = 0; c < kChannels; ++c) {
        const int n = counters.inWindow[c].load();
        delivered += n;
        gaps += counters.gaps[c].load();
        lowest = std::min(lowest, n);
        highest = std::max(highest, n);
    }
    const long long openNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(openedAt.time_since_epoch()).count();

    // ---- seeks while playing
    const int targets[] = {100003, 100017, 100008, 100021, 100001, 100012, 100019, 100006};
    std::vector<double> seekMs;
    for (int t : targets) {
        // The order matters: old arrivals are cleared and the target is set before seeking turns
        // true, so a callback that sees the flag also sees the new target and empty slots.
        for (auto& a : counters.arrivedAt)
            a.store(0);
        counters.target.store(stampOf(20240115, t, 0));
        counters.seeking.store(true);
        // Taken before the request, so time spent inside the call itself belongs to the latency.
        const long long sent = nowNs();
        site->requestTimeGoto(2024, 1, 15, t / 10000, t / 100 % 100, t % 100, false);
        const auto started = Clock::now();
        long long last = 0;
        for (;;) {
            bool all = true;
            last = 0;
            for (const auto& a : counters.arrivedAt) {
                all = all && a.load() != 0;
                last = std::max(last, a.load());
            }
            // Leaves with the latest arrival in last, or after 10 s when some channel has not
            // reached the target.
            if (all || secondsSince(started) > 10)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        counters.seeking.store(false);
        bool all = true;
        for (const auto& a : counters.arrivedAt)
            all = all && a.load() != 0;
        // From nanoseconds to milliseconds; -1 marks a seek that did not reach every channel and
        // is recognised again after the sort.
        seekMs.push_back(all ? (last - sent) / 1e6 : -1);
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
    }

    // The site is taken down before the reference runs, so the two do not compete for the
    // processors.
    site->EndRead();
    site->Destroy();
    DestroySite(&site);
    rusage self{};
    getrusage(RUSAGE_SELF, &self);
    // ru_maxrss is a high-water mark, so reading it after the site is gone still gives the peak of
    // the play. Linux reports it in KiB, hence the division.
    const double peakMiB = self.ru_maxrss / 1024.0;

    // ---- the reference: the ffmpeg command decodes the same 16 streams to RGBA, side by side
    const BenchFixtures::Reference ff = BenchFixtures::runFfmpegReference(setup.root(), folderPlan(), kDecoderThreads);
    const bool ffOk = ff.ok;
    const double ffCpu = ff.cpu;
    const double ffWall = ff.wall;
    const int ffFrames = ff.pictures;

    // ---- figures
    const double perChannelFps = static_cast<double>(delivered) / kChannels / kPlaySeconds;
    std::printf("play, %d s per channel from its first picture (first pictures %.0f ms after Open):\n", kPlaySeconds,
                (firstPicture - openNs) / 1e6);
    std::printf("  pictures per channel and second: mean %.2f, lowest channel %.2f, highest %.2f (target 30; the\n"
                "  display may run 240 ms ahead of the clock, so a window holds a few pictures more)\n",
                perChannelFps, lowest / double(kPlaySeconds), highest / double(kPlaySeconds));
    std::printf("  pictures missing in the delivered sequences: %d (target 0); sound blocks decoded: %d (%.1f MiB PCM)\n",
                gaps, counters.sounds.load(), counters.soundBytes.load() / 1048576.0);
    if (!ffOk) {
        std::printf("  the ffmpeg command failed\n");
        return 1;
    }
    // The lower bound of 1 avoids a division by zero when nothing was delivered.
    const double ours = playCpu / std::max(1, delivered);
    const double reference = ffCpu / ffFrames;
    std::printf("CPU per delivered picture: file site %.2f ms (%.1f CPU s for %d pictures in %.1f s)\n", ours * 1e3,
                playCpu, delivered, playWall);
    std::printf("                           ffmpeg    %.2f ms (%.1f CPU s for %d pictures in %.1f s, -threads %d, "
                "16 processes side by side)\n",
                reference * 1e3, ffCpu, ffFrames, ffWall, kDecoderThreads);
    std::printf("  ratio %.2f (target <= 1.2)\n", ours / reference);
    std::printf("peak resident memory of the playing process: %.0f MiB (target < 1024 MiB)\n", peakMiB);
    // A sorted copy, so that the single times below are still printed in the order of the seeks.
    std::vector<double> sorted = seekMs;
    std::sort(sorted.begin(), sorted.end());
    std::printf("seek to the first picture of all %d channels:", kChannels);
    for (double ms : seekMs)
        std::printf(" %.0f", ms);
    std::printf(" ms; median %.0f ms, worst %.0f ms (target < 300 ms)\n", sorted[sorted.size() / 2], sorted.back());
    // A failed seek holds -1 and sorts to the front, so looking at the first element is enough.
    const bool failedSeek = sorted.front() < 0;
    return failedSeek ? 1 : 0;
}

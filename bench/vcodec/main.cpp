// bench_vcodec: frames per second decoded to RGBA by IVCodec against the ffmpeg command decoding
// the same 1080p H.264 and HEVC clips with the same thread count, in the same run; and sixteen
// decoders side by side, one per channel, as the player runs them.
#include "BenchProcess.h"
#include "CodecTestEncoder.h"
#include "IVCodec.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

extern "C" {
#include <libavutil/log.h>
}

using CodecTestEncoder::AccessUnit;
using CodecTestEncoder::Codec;
using Clock = std::chrono::steady_clock;

namespace {

// Picture size and length of the generated clips. With 300 frames at the 30 fps the reports
// assume, one clip stands for ten seconds of video.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kFrames = 300;
constexpr int kRepeats = 3;

// Measured on the steady clock, so setting the system time during a run cannot bend a result.
double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Decodes the whole clip to RGBA (own size unless given); returns the pictures delivered.
int decodeClip(const std::vector<AccessUnit>& units, Codec codec, int threads, bool frameThreads,
               int width = 0, int height = 0)
{
    // Stays null when creation fails. The clip then counts as 0 pictures, which codecFps() reports
    // as a warning and a rate of 0.
    IVCodec* vcodec = nullptr;
    if (!CreateVCodec(&vcodec, IVCodec::FFMPEG))
        return 0;
    vcodec->setDecodeThreads(threads, frameThreads);
    int pictures = 0;
    if (vcodec->initialize(codec == Codec::H264 ? IVCodec::H264 : IVCodec::HEVC)) {
        for (const AccessUnit& unit : units) {
            // Repeated before each unit, so the size request is in place for whichever call
            // delivers a picture. 0 x 0 asks for the clip's own size.
            vcodec->setResize(width, height);
            VIDEOSTREAM stream;
            // The cast only fits the non-const field of VIDEOSTREAM. The same units are decoded
            // again in later repeats, so the measurement relies on decode() leaving these bytes
            // unchanged.
            stream.inData = const_cast<unsigned char*>(unit.data());
            stream.inLength = static_cast<int>(unit.size());
            vcodec->decode(&stream);
            pictures += stream.gotPicture ? 1 : 0;
        }
        // A decoder with frame threads hands pictures out some units late. Draining until a call
        // brings no picture collects those still held after the last unit; without it the count
        // would fall short of the number of units.
        for (;;) {
            VIDEOSTREAM stream;
            vcodec->drain(&stream);
            if (!stream.gotPicture)
                break;
            ++pictures;
        }
    }
    vcodec->destroy();
    DestroyVCodec(&vcodec);
    return pictures;
}

// The time covers creating, initialising, draining and destroying the decoder, just as the ffmpeg
// time covers a whole process.
double codecFps(const std::vector<AccessUnit>& units, Codec codec, int threads, bool frameThreads)
{
    const auto start = Clock::now();
    const int pictures = decodeClip(units, codec, threads, frameThreads);
    const double elapsed = seconds(start);
    // One picture per access unit is expected. A shortfall is reported but does not stop the run,
    // and it lowers the rate because the delivered pictures are what is divided.
    if (pictures != static_cast<int>(units.size()))
        std::printf("  warning: %d of %zu pictures\n", pictures, units.size());
    return pictures / elapsed;
}

// Returns 0 when the command fails, which measure() takes as the sign to give up. The frame count
// comes from the caller and is not read from ffmpeg's output.
double ffmpegFps(const std::string& path, Codec codec, int threads, int frames, bool filterThreads)
{
    // -threads stands before -i, so it applies to decoding the input and not to the output.
    std::vector<std::string> args{"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin",
                                  "-threads", std::to_string(threads)};
    // Without this option ffmpeg chooses the thread count of its filters itself, and the
    // conversion to RGBA may then use more threads than the decoding was given.
    if (filterThreads)
        args.insert(args.end(), {"-filter_threads", std::to_string(threads)});
    // The null output discards the pictures after conversion, so no disk writing enters the time.
    args.insert(args.end(), {"-f", CodecTestEncoder::ffmpegFormat(codec), "-i", path,
                             "-pix_fmt", "rgba", "-f", "null", "-"});
    const auto start = Clock::now();
    if (!BenchProcess::run(args))
        return 0;
    return frames / seconds(start);
}

struct Pair
{
    double ours = 0;
    double reference = 0;
};

// Best of kRepeats, the two alternating so that a load on the machine falls on both alike.
Pair measure(const std::vector<AccessUnit>& units, const std::string& path, Codec codec, int threads,
             bool frameThreads, bool filterThreads)
{
    // The best of each side is kept separately, so the two figures may come from different rounds.
    Pair best;
    for (int r = 0; r < kRepeats; ++r) {
        const double reference = ffmpegFps(path, codec, threads, static_cast<int>(units.size()), filterThreads);
        // A single failed reference run drops the whole case. The zeroed Pair tells main() that
        // ffmpeg did not work.
        if (reference <= 0)
            return Pair();
        best.reference = std::max(best.reference, reference);
        best.ours = std::max(best.ours, codecFps(units, codec, threads, frameThreads));
    }
    return best;
}

// The first count processors this process may use, or all of them when there are fewer.
bool pinToProcessors(int count, cpu_set_t& set)
{
    // Starting from the process's own mask respects limits set from outside, such as taskset.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return false;
    CPU_ZERO(&set);
    int taken = 0;
    // Takes the lowest permitted numbers: with processors 0, 2, 4 and 6 allowed and a count of 2,
    // the set becomes 0 and 2.
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < count; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &set);
            ++taken;
        }
    return taken == count;
}

// Total rate of several H.264 decoders running at once, each decoding the whole clip in its own
// thread. All of them read the same units, so nothing may write to those bytes while the threads
// run.
double parallelFps(const std::vector<AccessUnit>& units, int decoders, int cores, int width, int height,
                   bool defaultThreads)
{
    cpu_set_t set;
    const bool pinned = pinToProcessors(cores, set);
    double best = 0;
    for (int r = 0; r < kRepeats; ++r) {
        std::atomic<int> pictures{0};
        std::vector<std::thread> threads;
        // The clock runs from before the first thread starts until the last one is joined, so the
        // slowest decoder sets the time. Sixteen decoders with 300 pictures each make 4800;
        // finishing in 10 s gives 480 fps.
        const auto start = Clock::now();
        for (int d = 0; d < decoders; ++d) {
            threads.emplace_back([&] {
                // Done before the decoder exists: on Linux new threads inherit the mask of the
                // thread that creates them, so the decoder's own threads stay on the same
                // processors.
                if (pinned)
                    pthread_setaffinity_np(pthread_self(), sizeof set, &set);
                IVCodec* vcodec = nullptr;
                CreateVCodec(&vcodec, IVCodec::FFMPEG);
                if (!defaultThreads)
                    vcodec->setDecodeThreads(1, false);
                // Counted locally and added to the shared atomic once at the end, so the threads
                // do not contend for it on each picture.
                int got = 0;
                if (vcodec->initialize(IVCodec::H264)) {
                    for (const AccessUnit& unit : units) {
                        vcodec->setResize(width, height);
                        VIDEOSTREAM stream;
                        stream.inData = const_cast<unsigned char*>(unit.data());
                        stream.inLength = static_cast<int>(unit.size());
                        vcodec->decode(&stream);
                        got += stream.gotPicture ? 1 : 0;
                    }
                }
                vcodec->destroy();
                DestroyVCodec(&vcodec);
                pictures += got;
            });
        }
        // The lambdas hold references to set, pictures and the parameters, so the threads must be
        // joined before this round ends.
        for (auto& thread : threads)
            thread.join();
        best = std::max(best, pictures / seconds(start));
    }
    return best;
}

// A target of 0 marks a case printed for information, without a verdict.
void compare(const char* label, double ours, double reference, double target)
{
    const double ratio = reference > 0 ? ours / reference : 0;
    std::printf("  %-37s IVCodec %7.1f fps   ffmpeg %7.1f fps   ratio %.2f%s\n", label, ours, reference,
                ratio, target > 0 ? (ratio >= target ? "  (target >= 0.90 met)" : "  (below target 0.90)") : "");
}

} // namespace

int main()
{
    av_log_set_level(AV_LOG_ERROR);
    // mkdtemp() replaces the XXXXXX in place and returns a pointer into this array, so it has to
    // be writable and outlive dir.
    char pattern[] = "/tmp/bench-vcodec-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir) {
        std::perror("mkdtemp");
        return 1;
    }
    const unsigned cores = std::thread::hardware_concurrency();
    std::printf("bench_vcodec: %dx%d, %d frames per clip, %u processors, best of %d runs\n", kWidth, kHeight,
                kFrames, cores, kRepeats);

    int status = 0;
    std::vector<AccessUnit> h264Units;
    for (Codec codec : {Codec::H264, Codec::HEVC}) {
        CodecTestEncoder::Options options;
        options.gop = 30;
        options.threads = 0;
        options.bitRate = codec == Codec::H264 ? 6000000 : 4000000;
        options.preset = codec == Codec::H264 ? "veryfast" : "ultrafast";
        const auto encodeStart = Clock::now();
        std::vector<AccessUnit> units = CodecTestEncoder::encode(codec, kWidth, kHeight, kFrames, options);
        // A codec that cannot be encoded is skipped and makes the exit status 1, while the other
        // codec is still measured.
        if (units.size() != static_cast<size_t>(kFrames)) {
            std::printf("%s: encoder missing or failed\n", CodecTestEncoder::name(codec));
            status = 1;
            continue;
        }
        size_t bytes = 0;
        for (const AccessUnit& unit : units)
            bytes += unit.size();
        const std::string path = std::string(dir) + "/clip." + CodecTestEncoder::ffmpegFormat(codec);
        // ffmpeg reads the clip from this file; IVCodec gets the same units from memory.
        CodecTestEncoder::writeStream(path, units);
        // For example, 7,500,000 bytes over 300 frames give 7,500,000 * 8 * 30 / 300 / 1e6 = 6.0
        // Mbit/s.
        std::printf("%s 1080p clip: %.1f Mbit/s at 30 fps, encoded in %.1f s\n", CodecTestEncoder::name(codec),
                    bytes * 8.0 * 30 / kFrames / 1e6, seconds(encodeStart));

        struct Case
        {
            const char* label;
            int threads;
            bool frameThreads;
            bool filterThreads;
            double target;
        };
        for (const Case c : {Case{"1 thread", 1, false, false, 0.9},
                             Case{"1 thread, ffmpeg -filter_threads 1", 1, false, true, 0},
                             Case{"8 threads (frame threads)", 8, true, false, 0.9},
                             Case{"8 threads, low delay (slice threads)", 8, false, false, 0}}) {
            const Pair pair = measure(units, path, codec, c.threads, c.frameThreads, c.filterThreads);
            // Leaves only the remaining cases of this codec out. The H.264 units are still kept
            // below, since the parallel runs do not need ffmpeg.
            if (pair.reference <= 0) {
                std::printf("  the ffmpeg command failed\n");
                status = 1;
                break;
            }
            compare(c.label, pair.ours, pair.reference, c.target);
        }
        // Moved only after the last case has used them.
        if (codec == Codec::H264)
            h264Units = std::move(units);
    }

    if (!h264Units.empty()) {
        const int useCores = static_cast<int>(std::min(8u, cores));
        std::printf("16 decoders in parallel (one per channel), H264 1080p, on %d processors:\n", useCores);
        struct Run
        {
            const char* label;
            int width, height;
            bool defaultThreads;
        };
        for (const Run run : {Run{"to 1920x1080, default threads", 0, 0, true},
                              Run{"to 1920x1080, one thread each", 0, 0, false},
                              Run{"to 480x270 tiles, default threads", 480, 270, true}}) {
            const double fps = parallelFps(h264Units, 16, useCores, run.width, run.height, run.defaultThreads);
            // 480 is sixteen channels at 30 fps each.
            std::printf("  %-37s total %7.1f fps (%.1f per channel), target >= 480: %s\n", run.label, fps,
                        fps / 16, fps >= 480 ? "met" : "not met");
        }
    }

    // Both names are tried even if a clip was not written; removing a missing file merely fails.
    // The files must go first because rmdir() takes only an empty directory.
    for (Codec codec : {Codec::H264, Codec::HEVC})
        std::remove((std::string(dir) + "/clip." + CodecTestEncoder::ffmpegFormat(codec)).c_str());
    rmdir(dir);
    return status;
}

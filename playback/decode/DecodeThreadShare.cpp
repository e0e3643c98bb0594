/*
 * Counts the open channels in one process-wide atomic and divides the cores by that count whenever
 * a share is asked for. Each join needs one matching leave, or later shares come out wrong.
 */
#include "DecodeThreadShare.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

std::atomic<int> g_open{0};
std::atomic<int> g_cores{0};

} // namespace

int DecodeThreadShare::perChannel(int channels, int cores)
{
    // 16 cores over 3 channels give 5 threads; 4 cores over 16 give 0, raised to 1.
    return std::clamp(std::max(1, cores) / std::max(1, channels), 1, MAX_PER_CHANNEL);
}

int DecodeThreadShare::perFrameThreadChannel(int share, int width, int height)
{
    // Decoder pictures are 4:2:0, one and a half bytes per pixel.
    const long long pictureBytes = std::max(1ll, static_cast<long long>(width) * height * 3 / 2);
    // A 3840 x 2160 picture takes 12441600 bytes, so 10 fit.
    const long long fit = std::max(1ll, FRAME_THREAD_BYTES / pictureBytes);
    return static_cast<int>(std::min<long long>(std::max(1, share), fit));
}

void DecodeThreadShare::join()
{
    g_open.fetch_add(1);
}

void DecodeThreadShare::leave()
{
    g_open.fetch_sub(1);
}

int DecodeThreadShare::openChannels()
{
    return std::max(0, g_open.load());
}

int DecodeThreadShare::current()
{
    return perChannel(openChannels(), cores());
}

void DecodeThreadShare::setCores(int cores)
{
    g_cores.store(std::max(0, cores));
}

int DecodeThreadShare::cores()
{
    const int set = g_cores.load();
    return set > 0 ? set : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

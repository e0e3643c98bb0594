// The decode threads of a play shared out over its open channels: each channel's codec gets the
// cores divided by the open channels (at least one, at most a codec's useful count), a channel
// opened or closed later changes the share of the others at their next key frame, and frame
// threads keep the pictures they hold in flight within their byte bound.
#include "SiteFixtures.h"

#include "DecodeThreadShare.h"

using namespace SiteFixtures;

namespace {

constexpr int kWide = kWideChannels;

// Sixteen small channels, ten frames per second with a key frame every five.
const QString& wideFolder()
{
    static const QString folder = writeWideFolder(6);
    return folder;
}

std::vector<int> channels(int count)
{
    std::vector<int> out;
    for (int c = 0; c < count; ++c)
        out.push_back(c);
    return out;
}

// Sets the cores shared out for the life of a test.
class CoresGuard
{
public:
    explicit CoresGuard(int cores) { DecodeThreadShare::setCores(cores); }
    ~CoresGuard() { DecodeThreadShare::setCores(0); }
    CoresGuard(const CoresGuard&) = delete;
    CoresGuard& operator=(const CoresGuard&) = delete;
};

} // namespace

TEST(DecodeThreadShare, EachChannelGetsTheCoresDividedByTheOpenChannels)
{
    struct Case {
        int channels;
        int cores;
        int each;
    };
    const Case cases[] = {
        {1, 1, 1}, {4, 1, 1}, {16, 1, 1},
        {1, 15, DecodeThreadShare::MAX_PER_CHANNEL}, {4, 15, 3}, {16, 15, 1},
    };
    ASSERT_FALSE(wideFolder().isEmpty());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + " channels on " + std::to_string(c.cores) + " cores");
        EXPECT_EQ(DecodeThreadShare::perChannel(c.channels, c.cores), c.each);
        CoresGuard cores(c.cores);
        SiteProbe probe;
        SiteSession s(probe.folderParam(wideFolder(), c.channels, kDate, kStart));
        ASSERT_TRUE(probe.waitForPictures(channels(c.channels), 3));
        int total = 0;
        for (int channel = 0; channel < c.channels; ++channel) {
            EXPECT_EQ(s.file()->getDecodeThreads(channel), c.each) << channel;
            total += s.file()->getDecodeThreads(channel);
        }
        EXPECT_LE(total, std::max(c.cores, c.channels)) << "no more decode threads than cores (one a channel at least)";
    }
}

TEST(DecodeThreadShare, ClosingChannelsGivesTheOthersTheirShareAtTheNextKeyFrame)
{
    CoresGuard cores(15);
    SiteProbe probe;
    SiteSession s(probe.folderParam(wideFolder(), kWide, kDate, kStart));
    ASSERT_TRUE(probe.waitForPictures(channels(kWide), 3));
    EXPECT_EQ(s.file()->getDecodeThreads(0), 1);
    s->closeChannelMask(0xFFF0ull);
    const size_t mark = probe.pictures().size();
    // Key frames come every half second: a few pictures later every open channel has its share.
    ASSERT_TRUE(probe.waitFor([&] {
        for (int channel : channels(4))
            if (s.file()->getDecodeThreads(channel) != 3)
                return false;
        return true;
    }, 30000)) << "channel 0 still has " << s.file()->getDecodeThreads(0);
    ASSERT_TRUE(probe.waitForPictures(channels(4), 3, mark)) << "the channels play on after taking their share";
    EXPECT_EQ(s.file()->getDecodeThreads(4), 0) << "a closed channel has no codec";
}

TEST(DecodeThreadShare, FrameThreadsHoldNoMorePicturesInFlightThanTheirBytesAllow)
{
    struct Case {
        int share;
        int width;
        int height;
        int threads;
    };
    const Case cases[] = {
        {8, 3840, 2160, 8}, {8, 7680, 4320, 2}, {3, 1920, 1080, 3}, {8, 16384, 16384, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const int threads = DecodeThreadShare::perFrameThreadChannel(c.share, c.width, c.height);
        EXPECT_EQ(threads, c.threads);
        EXPECT_TRUE(threads == 1
                    || (long long)threads * c.width * c.height * 3 / 2 <= DecodeThreadShare::FRAME_THREAD_BYTES);
    }
}

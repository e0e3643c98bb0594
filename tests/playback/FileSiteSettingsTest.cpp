// The settings a file site's decode threads read: the copy handed over at open, renewed while
// sixteen channels decode, and never the global settings object behind the site's back.
#include "SiteFixtures.h"

#include "CConfiguration.h"
#include "EngineSettings.h"
#include "SettingsGuard.h"

using namespace SiteFixtures;

namespace {

constexpr int kWide = kWideChannels;

// Long enough to play through every renewal on a slow machine.
const QString& longWideFolder()
{
    static const QString folder = writeWideFolder(300);
    return folder;
}

std::shared_ptr<const EngineSettings> resizing(bool keepViewSize, int fixedWidth, int fixedHeight)
{
    auto settings = std::make_shared<EngineSettings>();
    settings->DETECT_DONOT_RESIZE = keepViewSize;
    settings->AI_EX_FIX_WIDTH = fixedWidth;
    settings->AI_EX_FIX_HEIGHT = fixedHeight;
    return settings;
}

// Every channel has shown `count` pictures of the size since the mark, and none of another
// size after its first one of it: a channel that took the new settings keeps them.
bool settled(const SiteProbe& probe, int channels, size_t mark, int width, int height, size_t count,
             std::string* why)
{
    for (int channel = 0; channel < channels; ++channel) {
        size_t matching = 0;
        for (const Picture& p : probe.picturesOf(channel, mark)) {
            const bool sized = p.width == width && p.height == height;
            if (matching > 0 && !sized) {
                *why = "channel " + std::to_string(channel) + " went back to " + std::to_string(p.width) + " x "
                       + std::to_string(p.height);
                return true;
            }
            matching += sized ? 1 : 0;
        }
        if (matching < count)
            return false;
    }
    return true;
}

} // namespace

TEST(FileSiteSettings, RenewedSettingsReachEveryDecodingChannel)
{
    ASSERT_FALSE(longWideFolder().isEmpty());
    std::vector<int> all;
    for (int c = 0; c < kWide; ++c)
        all.push_back(c);
    SiteProbe probe;
    OPENSITEPARAM param = probe.folderParam(longWideFolder(), kWide, kDate, kStart);
    param.engineSettings = resizing(true, 320, 240);
    SiteSession s(param);
    ASSERT_TRUE(probe.waitForPictures(all, 1));
    EXPECT_EQ(probe.picturesOf(0).front().width, 160) << "the recording's own size with the view's kept";

    struct Step {
        bool keepViewSize;
        int fixedWidth, fixedHeight;
        int width, height;      // of the pictures then
    };
    const Step steps[] = {
        {false, 64, 48, 64, 48},
        {true, 64, 48, 160, 96},
        {false, 96, 64, 96, 64},
        {false, 32, 16, 32, 16},
        {true, 32, 16, 160, 96},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::to_string(step.width) + " x " + std::to_string(step.height));
        // Renewals race the decode threads; the last one given is what stays. The sizes between
        // are none of the steps', so a late picture of them cannot pass for the step's.
        for (int i = 0; i < 40; ++i)
            s->setEngineSettings(resizing(false, 200 + 2 * i, 150 + 2 * i));
        s->setEngineSettings(resizing(step.keepViewSize, step.fixedWidth, step.fixedHeight));
        const size_t mark = probe.pictureMark();
        std::string why;
        EXPECT_TRUE(probe.waitFor([&] { return settled(probe, kWide, mark, step.width, step.height, 3, &why); }));
        EXPECT_EQ(why, "");
    }
}

TEST(FileSiteSettings, GlobalSettingsReachAnOpenSiteOnlyWhenRenewed)
{
    ASSERT_FALSE(longWideFolder().isEmpty());
    SettingsGuard guard(configuration.DETECT_DONOT_RESIZE, configuration.AI_EX_FIX_WIDTH,
                        configuration.AI_EX_FIX_HEIGHT);
    configuration.DETECT_DONOT_RESIZE = true;
    SiteProbe probe;
    OPENSITEPARAM param = probe.folderParam(longWideFolder(), 2, kDate, kStart);
    param.engineSettings = EngineSettings::from(configuration);
    SiteSession s(param);
    ASSERT_TRUE(probe.waitForPictures({0, 1}, 1));

    configuration.DETECT_DONOT_RESIZE = false;
    configuration.AI_EX_FIX_WIDTH = 64;
    configuration.AI_EX_FIX_HEIGHT = 48;
    size_t mark = probe.pictureMark();
    ASSERT_TRUE(probe.waitForPictures({0, 1}, 10, mark));
    for (const Picture& p : probe.pictures(mark))
        EXPECT_EQ(p.width, 160) << "channel " << p.channel << " read the global object";

    s->setEngineSettings(EngineSettings::from(configuration));
    mark = probe.pictureMark();
    std::string why;
    EXPECT_TRUE(probe.waitFor([&] { return settled(probe, 2, mark, 64, 48, 3, &why); }));
    EXPECT_EQ(why, "");
}

// Thermal colouring: palette, pixel packings, the two temperature rules, statistics limits and
// frames that are shorter or of another size than the 80 x 60 grid.
#include "UCThermalImaging.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The grids are sized from the class's own constants: 4,800 samples of two bytes each, 9,600 bytes
// for a full payload and 19,200 for its picture.
constexpr int kW = UCThermalImaging::kGridWidth;
constexpr int kH = UCThermalImaging::kGridHeight;

// Little-endian payload of a grid, in a buffer of exactly its size.
std::vector<uint8_t> payload(const std::vector<int>& samples)
{
    // A sample keeps its low 16 bits, low byte first: 3500 is 0x0DAC and is stored as AC 0D.
    std::vector<uint8_t> bytes(samples.size() * 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        bytes[2 * i] = static_cast<uint8_t>(samples[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<uint8_t>((samples[i] >> 8) & 0xFF);
    }
    return bytes;
}

// A ramp from low to high across the grid (low first, high last), in sensor units.
std::vector<int> ramp(int low, int high)
{
    std::vector<int> samples(kW * kH);
    // Dividing by the count less one makes both ends exact: ramp(3000, 4500) gives 3000 at index 0
    // and 4500 at index 4799. The product is widened before the division so that a wide range
    // cannot overflow an int.
    for (int i = 0; i < kW * kH; ++i)
        samples[i] = low + static_cast<int>((static_cast<long long>(high - low) * i) / (kW * kH - 1));
    return samples;
}

// The sensor formula in plain double arithmetic, as a reference for the staged float one.
double radiometricCelsius(double v)
{
    // Holds for v above 156 only: at 156 the division fails, and just below it the logarithm's
    // argument is negative and the result is not a number. 3000 gives about 15.8 degrees Celsius
    // and 4500 about 42.6.
    return 1428.0 / std::log(395653.0 / (v - 156.0) + 1.0) - 273.15;
}

// The index counts pixels, not bytes, and is not checked against the buffer. The bytes come back
// in memory order, so the expected values do not depend on how the host stores an int.
std::array<uint8_t, 4> pixelAt(const unsigned char* picture, int index)
{
    return {picture[4 * index], picture[4 * index + 1], picture[4 * index + 2], picture[4 * index + 3]};
}

} // namespace

TEST(ThermalImaging, PaletteRunsThroughTheGivenColours)
{
    // Pairs of palette row and colour. The rows must stay in rising order and end at 255, because
    // the second loop walks from each pair to the next.
    const std::vector<std::pair<int, std::array<int, 3>>> anchors{
        {0, {1, 3, 74}},       {1, {0, 3, 74}},       {16, {0, 28, 106}},    {32, {0, 61, 154}},
        {48, {0, 88, 200}},    {64, {0, 113, 223}},   {80, {8, 142, 172}},   {96, {67, 171, 60}},
        {112, {146, 198, 6}},  {128, {212, 215, 3}},  {144, {239, 206, 8}},  {160, {253, 174, 19}},
        {176, {255, 118, 34}}, {192, {251, 33, 59}},  {208, {247, 32, 83}},  {224, {251, 101, 112}},
        {240, {255, 178, 155}}, {255, {255, 233, 208}}};
    for (const auto& anchor : anchors)
        EXPECT_EQ(UCThermalImaging::colormap_rainbow[anchor.first], anchor.second) << anchor.first;
    // Between the given rows each channel moves monotonically: a ramp, no jumps.
    for (size_t a = 0; a + 1 < anchors.size(); ++a)
        for (int i = anchors[a].first; i < anchors[a + 1].first; ++i)
            for (int c = 0; c < 3; ++c) {
                // A channel may rise or fall between two rows, so the limits are the smaller and
                // the larger end. Between rows 80 and 96 red has to lie in 8 to 67 and blue in 60
                // to 172.
                const int from = anchors[a].second[c], to = anchors[a + 1].second[c];
                const int v = UCThermalImaging::colormap_rainbow[i][c];
                EXPECT_GE(v, std::min(from, to));
                EXPECT_LE(v, std::max(from, to));
            }
}

TEST(ThermalImaging, PackingsOfTheColdestAndWarmestSample)
{
    using Conversion = bool (UCThermalImaging::*)(void*, unsigned char**, int, int, double&, double&, double&);
    using PixelConversion = bool (UCThermalImaging::*)(void*, int*, double&, double&, double&);
    struct Case
    {
        const char* name;
        Conversion picture;
        PixelConversion pixels;
        std::array<uint8_t, 4> coldest;
        std::array<uint8_t, 4> warmest;
    };
    // The RGB forms store the palette's channels in reverse: row 0, {1, 3, 74}, becomes the bytes
    // 74, 3, 1. The BGR forms keep the palette's order. The fourth byte is 0 without alpha, 255
    // for RGBA and 180 for BGRA.
    const Case cases[] = {
        {"RGB", &UCThermalImaging::conversionTemp2RGB, &UCThermalImaging::conversionTemp2RGB, {74, 3, 1, 0}, {208, 233, 255, 0}},
        {"RGBA", &UCThermalImaging::conversionTemp2RGBA, &UCThermalImaging::conversionTemp2RGBA, {74, 3, 1, 255}, {208, 233, 255, 255}},
        {"BGR", &UCThermalImaging::conversionTemp2BGR, &UCThermalImaging::conversionTemp2BGR, {1, 3, 74, 0}, {255, 233, 208, 0}},
        {"BGRA", &UCThermalImaging::conversionTemp2BGRA, &UCThermalImaging::conversionTemp2BGRA, {1, 3, 74, 180}, {255, 233, 208, 180}},
    };
    std::vector<uint8_t> grid = payload(ramp(3000, 4500));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object per packing, so that a picture left by the previous case cannot pass for
        // this one.
        UCThermalImaging thermal;
        thermal.init(kW, kH);
        unsigned char* picture = nullptr;
        double hot = 0, cold = 0, mean = 0;
        ASSERT_TRUE((thermal.*c.picture)(grid.data(), &picture, kW, kH, hot, cold, mean));
        ASSERT_NE(picture, nullptr);
        // The ramp puts its lowest sample first and its highest last, so these two pixels must
        // show palette rows 0 and 255.
        EXPECT_EQ(pixelAt(picture, 0), c.coldest);
        EXPECT_EQ(pixelAt(picture, kW * kH - 1), c.warmest);
        std::vector<int> pixels(kW * kH);
        ASSERT_TRUE((thermal.*c.pixels)(grid.data(), pixels.data(), hot, cold, mean));
        // Both overloads must agree byte for byte over all 4,800 pixels, which takes an int as
        // four bytes.
        EXPECT_EQ(std::memcmp(pixels.data(), picture, pixels.size() * 4), 0);
    }
}

TEST(ThermalImaging, TemperatureRules)
{
    // init is not called here: the first conversion has to work with the size passed to it.
    UCThermalImaging thermal;
    // Radiometric: the first sample is 10000 or less.
    std::vector<uint8_t> sensor = payload(ramp(3000, 4500));
    unsigned char* picture = nullptr;
    double hot = 0, cold = 0, mean = 0;
    ASSERT_TRUE(thermal.conversionTemp2BGRA(sensor.data(), &picture, kW, kH, hot, cold, mean));
    EXPECT_NEAR(hot, radiometricCelsius(4500), 1e-3);
    EXPECT_NEAR(cold, radiometricCelsius(3000), 1e-3);
    double sum = 0;
    for (int v : ramp(3000, 4500))
        sum += v;
    // The radiometric mean is formed from the raw average, cut to a whole sensor value before the
    // formula. This ramp averages about 3749.5, so the formula gets 3749; averaging the
    // temperatures instead would give another result.
    EXPECT_NEAR(mean, radiometricCelsius(std::trunc(sum / (kW * kH))), 1e-3);
    EXPECT_LT(cold, hot);

    // Linear: a first sample above 10000.
    std::vector<int> values = ramp(10001, 12000);
    std::vector<uint8_t> linear = payload(values);
    ASSERT_TRUE(thermal.conversionTemp2BGRA(linear.data(), &picture, kW, kH, hot, cold, mean));
    // The first sample decides the rule for the whole grid. Here 10001 gives about 10.16 degrees
    // and 12000 about 17.64.
    EXPECT_NEAR(cold, (10001 / 26.7 - 273) / 10, 1e-9);
    EXPECT_NEAR(hot, (12000 / 26.7 - 273) / 10, 1e-9);
    double linearSum = 0;
    for (int v : values)
        linearSum += v;
    // Unlike the radiometric mean, this one keeps the fraction of the raw average; cutting it
    // could shift the result by up to 0.004 degrees, far more than the tolerance.
    EXPECT_NEAR(mean, (linearSum / (kW * kH) / 26.7 - 273) / 10, 1e-9);

    // The LINEAR mode has another scale than the grid rule: 30000 / 100 - 273.15 is 26.85, where
    // the grid rule would give about 85. The result is in Celsius despite the method's name. The
    // next call shows that a fraction in the input is dropped, as 30000.7 gives the same value.
    EXPECT_NEAR(thermal.flx_convert_flux_to_kelvin(30000, UCThermalImaging::LINEAR), 26.85, 1e-5);
    EXPECT_NEAR(thermal.colorTemperatureToCelsius(30000.7, UCThermalImaging::LINEAR), 26.85, 1e-5);
    EXPECT_EQ(thermal.flx_convert_flux_to_kelvin(30000, static_cast<UCThermalImaging::TEMP_CONVERSION_MODE>(7)), 0);
    // The limits themselves count as over the range: -15 and 190 are out, -14.9 and 189.9 are in.
    for (const auto& c : std::vector<std::pair<double, bool>>{{-15, true}, {190, true}, {189.9, false}, {-14.9, false}, {-40, true}})
        EXPECT_EQ(thermal.isRangeOver(c.first), c.second) << c.first;
}

TEST(ThermalImaging, UnusableGridsKeepTheLastPicture)
{
    UCThermalImaging thermal;
    unsigned char* picture = nullptr;
    double hot = -1, cold = -1, mean = -1;
    // The very first picture that fails is transparent black, never uninitialised memory.
    std::vector<uint8_t> flat = payload(std::vector<int>(kW * kH, 3500));
    EXPECT_FALSE(thermal.conversionTemp2BGRA(flat.data(), &picture, kW, kH, hot, cold, mean));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(pixelAt(picture, 0), (std::array<uint8_t, 4>{0, 0, 0, 0}));

    std::vector<uint8_t> good = payload(ramp(3000, 4500));
    ASSERT_TRUE(thermal.conversionTemp2BGRA(good.data(), &picture, kW, kH, hot, cold, mean));
    // A copy of the pixels, because the pointer leads to a buffer that later conversions use
    // again; comparing the buffer with itself would prove nothing.
    const std::vector<uint8_t> shown(picture, picture + kW * kH * 4);
    unsigned char* const buffer = picture;

    std::vector<int> hotSpot = ramp(3000, 4500);
    // The first sample is still 3000, so the radiometric rule applies and makes this about 264
    // degrees. One such sample is enough to refuse the whole grid.
    hotSpot[100] = 30000; // far above 190 degrees
    std::vector<uint8_t> tooHot = payload(hotSpot);
    std::vector<uint8_t> below = payload(ramp(100, 150)); // below the sensor offset: no number
    for (const auto* bad : {&flat, &tooHot, &below}) {
        double h = -1, c = -1, m = -1;
        EXPECT_FALSE(thermal.conversionTemp2BGRA(const_cast<uint8_t*>(bad->data()), &picture, kW, kH, h, c, m));
        // A refused grid must leave both the pointer and the pixels as they were, so that a caller
        // can go on showing the last good picture.
        EXPECT_EQ(picture, buffer);
        EXPECT_TRUE(std::equal(shown.begin(), shown.end(), picture));
        if (bad == &flat)
            continue; // a flat grid has valid temperatures, only no colour range
        // When the temperatures themselves are unusable, the caller's values stay untouched, here
        // the -1 set above.
        EXPECT_EQ(h, -1);
        EXPECT_EQ(c, -1);
        EXPECT_EQ(m, -1);
    }
}

TEST(ThermalImaging, ShortPayloadsAreNotRead)
{
    UCThermalImaging thermal;
    unsigned char* picture = nullptr;
    double hot = 0, cold = 0, mean = 0;
    const std::vector<uint8_t> full = payload(ramp(3000, 4500));
    // Nothing, half a sample, 50 samples and one byte less than a grid. Length 0 still gets a
    // block of one byte, so that the refusal comes from the length and not from a null pointer.
    for (int length : {0, 1, 100, UCThermalImaging::kGridBytes - 1}) {
        // A heap block of exactly the payload's size, so that a read past it is caught.
        std::unique_ptr<uint8_t[]> bytes(new uint8_t[std::max(length, 1)]);
        std::memcpy(bytes.get(), full.data(), length);
        EXPECT_FALSE(thermal.conversionTemp2BGRA(bytes.get(), length, &picture, kW, kH, hot, cold, mean)) << length;
        EXPECT_NE(picture, nullptr);
    }
    // A null payload is refused even when the stated length is that of a full grid.
    EXPECT_FALSE(thermal.conversionTemp2BGRA(static_cast<const void*>(nullptr), 9600, &picture, kW, kH, hot, cold, mean));
    std::unique_ptr<uint8_t[]> exact(new uint8_t[UCThermalImaging::kGridBytes]);
    std::memcpy(exact.get(), full.data(), full.size());
    EXPECT_TRUE(thermal.conversionTemp2BGRA(exact.get(), UCThermalImaging::kGridBytes, &picture, kW, kH, hot, cold, mean));
}

TEST(ThermalImaging, DeclaredSizesOtherThanTheGrid)
{
    const std::vector<uint8_t> grid = payload(ramp(3000, 4500));
    UCThermalImaging thermal;
    thermal.init(kW, kH);
    unsigned char* picture = nullptr;
    double hot = 0, cold = 0, mean = 0;
    ASSERT_TRUE(thermal.conversionTemp2BGRA(const_cast<uint8_t*>(grid.data()), &picture, kW, kH, hot, cold, mean));
    unsigned char* const first = picture;
    ASSERT_TRUE(thermal.conversionTemp2BGRA(const_cast<uint8_t*>(grid.data()), &picture, kW, kH, hot, cold, mean));
    EXPECT_EQ(picture, first) << "a steady size reuses the buffer";

    struct SizeCase
    {
        int width;
        int height;
    };
    // The buffer has to hold the larger of the grid and the declared size: 40 x 30 would need just
    // 4,800 bytes where the grid writes 19,200, while 160 x 120 needs 76,800.
    for (const SizeCase c : {SizeCase{40, 30}, SizeCase{0, 0}, SizeCase{-3, 10}, SizeCase{160, 120}, SizeCase{80, 1}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // The grid's 4,800 pixels are written whatever the size says; the sanitizer watches.
        EXPECT_TRUE(thermal.conversionTemp2BGRA(const_cast<uint8_t*>(grid.data()), &picture, c.width, c.height, hot, cold, mean));
        ASSERT_NE(picture, nullptr);
        // The size is reported as declared, even when it is zero or negative.
        EXPECT_EQ(thermal.width(), c.width);
        EXPECT_EQ(thermal.height(), c.height);
        // The last sample lands at index 4799 for each of these sizes: pixels are written one
        // after another, without scaling or a row step taken from the declared width.
        EXPECT_EQ(pixelAt(picture, kW * kH - 1), (std::array<uint8_t, 4>{255, 233, 208, 180}));
        if (c.width > 0 && c.height > 0) {
            const std::vector<uint8_t> whole(picture, picture + c.width * c.height * 4); // readable
            EXPECT_EQ(whole.size(), size_t(c.width * c.height * 4));
        }
    }
}

TEST(ThermalImaging, RectangleStatistics)
{
    UCThermalImaging thermal;
    std::vector<int> samples = ramp(3000, 4500);
    // Column 20 of row 10, index 820, becomes the single warmest sample; the rest of the ramp ends
    // at 4500.
    samples[10 * kW + 20] = 6000;
    std::vector<uint8_t> grid = payload(samples);
    // The same samples as native shorts, the form updateStatics takes, while GetCelsius reads the
    // payload bytes. The two must agree.
    std::vector<short> shorts(samples.begin(), samples.end());
    double maxRaw = 0, minRaw = 0, meanRaw = 0, hot = 0, cold = 0, mean = 0;
    ASSERT_TRUE(thermal.updateStatics(shorts.data(), kW, kH, maxRaw, minRaw, meanRaw, hot, cold, mean));
    EXPECT_EQ(maxRaw, 6000);
    EXPECT_EQ(minRaw, 3000);

    // A rectangle that reaches beyond the grid is cut to it, so the second one must give the
    // statistics of the full grid.
    for (const auto& rect : std::vector<std::array<int, 4>>{{0, 0, kW, kH}, {-5, -5, 500, 500}}) {
        double h = 0, c = 0, m = 0;
        ASSERT_TRUE(thermal.GetCelsius(grid.data(), rect[0], rect[1], rect[2], rect[3], h, c, m));
        EXPECT_DOUBLE_EQ(h, hot);
        EXPECT_DOUBLE_EQ(c, cold);
        EXPECT_DOUBLE_EQ(m, mean);
    }
    double h = 0, c = 0, m = 0;
    // Right and bottom are exclusive: this rectangle holds the one sample of 6000, so its warmest,
    // coldest and mean values coincide. Equal left and right edges, as below, hold no sample and
    // are refused.
    ASSERT_TRUE(thermal.GetCelsius(grid.data(), 20, 10, 21, 11, h, c, m));
    EXPECT_DOUBLE_EQ(h, hot);
    EXPECT_DOUBLE_EQ(c, hot);
    EXPECT_DOUBLE_EQ(m, hot);
    EXPECT_FALSE(thermal.GetCelsius(grid.data(), 30, 10, 30, 20, h, c, m)) << "empty";
    EXPECT_FALSE(thermal.GetCelsius(nullptr, 0, 0, kW, kH, h, c, m));
}

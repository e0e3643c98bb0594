/*
 * Turns a fixed-size grid of raw 16-bit samples into a palette-coloured picture and into its
 * highest, lowest and mean temperature in Celsius. The bytes are first read into m_grid; the
 * statistics then choose one of two conversion rules and refuse grids outside the temperature
 * limits, and each sample is scaled between the grid's extremes to a palette index. m_grid and
 * colorBuffer are reused by later calls without a lock, so one object serves one call at a time.
 */
#include "UCThermalImaging.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace {

// A fixed palette entry: its place in the table and its colour.
struct Anchor
{
    int index;
    int red, green, blue;
};

// The palette runs through these entries; the ones between are a straight ramp.
constexpr Anchor kAnchors[] = {
    {0, 1, 3, 74},       {1, 0, 3, 74},       {16, 0, 28, 106},    {32, 0, 61, 154},
    {48, 0, 88, 200},    {64, 0, 113, 223},   {80, 8, 142, 172},   {96, 67, 171, 60},
    {112, 146, 198, 6},  {128, 212, 215, 3},  {144, 239, 206, 8},  {160, 253, 174, 19},
    {176, 255, 118, 34}, {192, 251, 33, 59},  {208, 247, 32, 83},  {224, 251, 101, 112},
    {240, 255, 178, 155}, {255, 255, 233, 208},
};

// Integer interpolation rounded to the nearest: from 0 to 28, step 1 of 15 is 1.87 and gives (56 +
// 15) / 30 = 2.
constexpr int ramp(int from, int to, int step, int steps)
{
    return (2 * (from * (steps - step) + to * step) + steps) / (2 * steps);
}

constexpr std::array<std::array<int, 3>, 256> makePalette()
{
    std::array<std::array<int, 3>, 256> palette{};
    for (size_t a = 0; a + 1 < sizeof kAnchors / sizeof kAnchors[0]; ++a) {
        const Anchor& from = kAnchors[a];
        const Anchor& to = kAnchors[a + 1];
        // Anchors must ascend, as equal indices would make ramp divide by zero; they must also run
        // from 0 to 255 to fill the whole table.
        const int steps = to.index - from.index;
        // Both ends are included, so an inner anchor is written by two ramps, each time with its
        // exact colour.
        for (int i = from.index; i <= to.index; ++i) {
            const int step = i - from.index;
            palette[i] = {ramp(from.red, to.red, step, steps), ramp(from.green, to.green, step, steps),
                          ramp(from.blue, to.blue, step, steps)};
        }
    }
    return palette;
}

// Mean raw values above this select the linear rule for a whole grid.
constexpr int kRadiometricLimit = 10000;

double radiometric(unsigned short v)
{
    // The result rises with the raw value: 3000 gives about 15.8 degrees. A raw value of 156
    // divides to infinity and ends at -273.15, and a lower one gives the logarithm a negative
    // number and ends as NaN; the callers' range tests refuse both.
    const float ratio = 395653.0f / (static_cast<float>(v) - 156.0f) + 1.0f;
    const float quotient = static_cast<float>(1428.0 / std::log(static_cast<double>(ratio)));
    return static_cast<float>(static_cast<double>(quotient) - 273.15);
}

unsigned short low16(double value)
{
    // Converting a double outside the range of int is undefined, so such values become 0. The
    // negated form catches NaN as well, since NaN fails each comparison.
    if (!(value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()))
        return 0;
    // Whole values wrap into 16 bits: -1 becomes 65535 and 65537 becomes 1.
    return static_cast<unsigned short>(static_cast<int>(value) & 0xFFFF);
}

} // namespace

const std::array<std::array<int, 3>, 256> UCThermalImaging::colormap_rainbow = makePalette();

UCThermalImaging::UCThermalImaging() = default;
UCThermalImaging::~UCThermalImaging() = default;

void UCThermalImaging::allocate(int width, int height)
{
    bufferWidth = width;
    bufferHeight = height;
    const long long pixels = width > 0 && height > 0 ? static_cast<long long>(width) * height : 0;
    colorBuffer.clear();
    try {
        // The buffer holds at least one full grid, because colour writes that many words whatever
        // size was asked for.
        colorBuffer.assign(static_cast<size_t>(std::max<long long>(pixels, kGridSamples)), 0u);
    } catch (const std::bad_alloc&) {
        // A size no buffer can hold: keep the grid only.
        bufferWidth = kGridWidth;
        // Recording the grid's size instead of the requested one makes the next colourPicture of
        // the large size try the allocation again.
        bufferHeight = kGridHeight;
        colorBuffer.assign(kGridSamples, 0u);
    }
}

void UCThermalImaging::init(int width, int height)
{
    allocate(width, height);
}

// Both rules answer degrees Celsius, not kelvin: in LINEAR mode a raw 27315 is 0 and 30000 is
// 26.85. An unknown mode gives 0.
double UCThermalImaging::flx_convert_flux_to_kelvin(unsigned short raw, TEMP_CONVERSION_MODE mode)
{
    switch (mode) {
    case RADIOMETRIC: return radiometric(raw);
    case LINEAR: return (static_cast<float>(raw) - 27315.0f) / 100.0f;
    default: return 0;
    }
}

double UCThermalImaging::colorTemperatureToCelsius(double value, TEMP_CONVERSION_MODE mode)
{
    return flx_convert_flux_to_kelvin(low16(value), mode);
}

// The limits themselves count as over. NaN answers false here, unlike in the range tests of
// updateStatics and GetCelsius, which refuse it.
bool UCThermalImaging::isRangeOver(double celsius)
{
    return celsius <= -15 || celsius >= 190;
}

double UCThermalImaging::celsiusOf(double raw, bool radiometricRule, bool linearDivide)
{
    if (radiometricRule)
        return radiometric(low16(raw));
    // A raw 16000 gives 326.3, or about 32.6 with linearDivide. The radiometric rule ignores that
    // flag.
    const double celsius = raw / 26.7 - 273;
    return linearDivide ? celsius / 10 : celsius;
}

bool UCThermalImaging::updateStatics(short* samples, int width, int height, double& maxRaw,
                                     double& minRaw, double& meanRaw, double& maxCelsius,
                                     double& minCelsius, double& meanCelsius)
{
    if (!samples || width <= 0 || height <= 0)
        return false;
    // Above the largest short, 32767, so the first sample replaces it.
    int minimum = 50000;
    int maximum = 0;
    long long sum = 0;
    const long long count = static_cast<long long>(width) * height;
    for (long long i = 0; i < count; ++i) {
        const int s = samples[i];
        minimum = std::min(minimum, s);
        maximum = std::max(maximum, s);
        sum += s;
    }
    const double mean = static_cast<double>(static_cast<int32_t>(sum)) / static_cast<double>(count);
    // The first sample alone picks the rule for the whole grid: up to 10000 radiometric, above it
    // linear.
    const bool radiometricRule = samples[0] <= kRadiometricLimit;
    const double hot = celsiusOf(maximum, radiometricRule, true);
    const double cold = celsiusOf(minimum, radiometricRule, true);
    // The radiometric rule takes whole raw values, so a mean of 3000.7 is converted as 3000; the
    // linear rule keeps the fraction.
    const double average = radiometricRule ? radiometric(low16(std::trunc(mean)))
                                           : celsiusOf(mean, false, true);
    // NaN (a raw value below the sensor's offset) fails these tests too.
    if (!(hot > -15 && hot < 190 && cold > -15 && cold < 190 && average > -15 && average < 190))
        return false;
    // Written only after the tests have passed, so on false the caller's values stay as they were.
    maxRaw = maximum;
    minRaw = minimum;
    meanRaw = mean;
    maxCelsius = hot;
    minCelsius = cold;
    meanCelsius = average;
    return true;
}

bool UCThermalImaging::GetCelsius(void* samples, int x0, int y0, int x1, int y1, double& maxCelsius,
                                  double& minCelsius, double& meanCelsius)
{
    if (!samples)
        return false;
    // The right and bottom edges are exclusive, so they may equal the grid's size: x0 2 and x1 5
    // cover columns 2, 3 and 4.
    x0 = std::clamp(x0, 0, kGridWidth);
    x1 = std::clamp(x1, 0, kGridWidth);
    y0 = std::clamp(y0, 0, kGridHeight);
    y1 = std::clamp(y1, 0, kGridHeight);
    // Refuses an empty or reversed rectangle, also one that lies wholly outside the grid; the mean
    // below would otherwise divide by zero.
    if (x1 <= x0 || y1 <= y0)
        return false;
    // The whole grid is read even for a small rectangle, so samples must hold kGridBytes bytes.
    if (!readGrid(samples, kGridBytes, m_grid))
        return false;
    int minimum = 50000;
    int maximum = 0;
    long long sum = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const int s = m_grid[y * kGridWidth + x];
            minimum = std::min(minimum, s);
            maximum = std::max(maximum, s);
            sum += s;
        }
    }
    const double mean = static_cast<double>(sum) / ((x1 - x0) * (y1 - y0));
    // The same rule as the whole grid, so that a rectangle and the grid agree.
    const bool radiometricRule = m_grid[0] <= kRadiometricLimit;
    const double hot = celsiusOf(maximum, radiometricRule, true);
    const double cold = celsiusOf(minimum, radiometricRule, true);
    const double average = radiometricRule ? radiometric(low16(std::trunc(mean)))
                                           : celsiusOf(mean, false, true);
    if (!(hot > -15 && hot < 190 && cold > -15 && cold < 190 && average > -15 && average < 190))
        return false;
    maxCelsius = hot;
    minCelsius = cold;
    meanCelsius = average;
    return true;
}

uint32_t UCThermalImaging::pack(Packing packing, const std::array<int, 3>& c)
{
    const uint32_t red = static_cast<uint32_t>(c[0]);
    const uint32_t green = static_cast<uint32_t>(c[1]);
    const uint32_t blue = static_cast<uint32_t>(c[2]);
    // The names give the colours from bit 16 down, and colour stores the lowest byte first: RGB
    // lands in memory as blue, green, red, 0, and BGRA as red, green, blue, 0xB4.
    switch (packing) {
    case Packing::RGB: return red << 16 | green << 8 | blue;
    case Packing::RGBA: return red << 16 | green << 8 | blue | 0xFFu << 24;
    case Packing::BGR: return blue << 16 | green << 8 | red;
    case Packing::BGRA: return blue << 16 | green << 8 | red | 0xB4u << 24;
    }
    return 0;
}

bool UCThermalImaging::readGrid(const void* samples, int sampleBytes, std::vector<short>& grid)
{
    if (!samples || sampleBytes < kGridBytes)
        return false;
    grid.resize(kGridSamples);
    const unsigned char* bytes = static_cast<const unsigned char*>(samples);
    // Samples arrive low byte first: 0x10, 0x27 is 0x2710, or 10000. A high byte of 0x80 or more
    // makes the sample negative.
    for (int i = 0; i < kGridSamples; ++i)
        grid[i] = static_cast<short>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return true;
}

// pixels needs room for four bytes per grid sample; its size is not checked here.
bool UCThermalImaging::colour(const void* samples, int sampleBytes, unsigned char* pixels,
                              Packing packing, double& maxCelsius, double& minCelsius,
                              double& meanCelsius)
{
    if (!pixels || !readGrid(samples, sampleBytes, m_grid))
        return false;
    double maxRaw = 0, minRaw = 0, meanRaw = 0;
    if (!updateStatics(m_grid.data(), kGridWidth, kGridHeight, maxRaw, minRaw, meanRaw, maxCelsius,
                       minCelsius, meanCelsius))
        return false;
    // A grid of one single value has no range to scale and would divide by zero. The three
    // temperatures have already been set at this point, although the answer is false.
    if (maxRaw == minRaw)
        return false;
    const double scale = 255 / (maxRaw - minRaw);
    for (int i = 0; i < kGridSamples; ++i) {
        // With raw values from 3000 to 3500 the scale is 0.51, so 3250 gives 127.5 and index 127.
        // The clamp keeps a rounding error from leaving the table.
        const int index = std::clamp(static_cast<int>((m_grid[i] - minRaw) * scale), 0, 255);
        const uint32_t word = pack(packing, colormap_rainbow[index]);
        // Little-endian whatever the machine.
        pixels[4 * i] = static_cast<unsigned char>(word);
        pixels[4 * i + 1] = static_cast<unsigned char>(word >> 8);
        pixels[4 * i + 2] = static_cast<unsigned char>(word >> 16);
        pixels[4 * i + 3] = static_cast<unsigned char>(word >> 24);
    }
    return true;
}

bool UCThermalImaging::colourPicture(const void* samples, int sampleBytes, unsigned char** picture,
                                     int width, int height, Packing packing, double& maxCelsius,
                                     double& minCelsius, double& meanCelsius)
{
    // A change of size may move the buffer, so a picture pointer from an earlier call must not be
    // used after it.
    if (width != bufferWidth || height != bufferHeight || colorBuffer.empty())
        allocate(width, height);
    // The grid is written at its own size from the start of the buffer, not scaled to width x
    // height; in a larger buffer the rest stays zero.
    const bool coloured = colour(samples, sampleBytes,
                                 reinterpret_cast<unsigned char*>(colorBuffer.data()), packing,
                                 maxCelsius, minCelsius, meanCelsius);
    // Set even when colouring failed; the buffer then still holds what it held before. It belongs
    // to this object, and the caller must not free it.
    if (picture)
        *picture = reinterpret_cast<unsigned char*>(colorBuffer.data());
    return coloured;
}

// Defines three overloads for a packing. The first takes samples to hold kGridBytes bytes, the
// second checks the length it is given, and the third writes straight into the caller's pixels
// without touching colorBuffer.
#define THERMAL_CONVERSIONS(NAME, PACKING)                                                          \
    bool UCThermalImaging::NAME(void* samples, unsigned char** picture, int width, int height,     \
                                double& maxCelsius, double& minCelsius, double& meanCelsius)       \
    {                                                                                              \
        return colourPicture(samples, kGridBytes, picture, width, height, PACKING, maxCelsius,     \
                             minCelsius, meanCelsius);                                             \
    }                                                                                              \
    bool UCThermalImaging::NAME(const void* samples, int sampleBytes, unsigned char** picture,     \
                                int width, int height, double& maxCelsius, double& minCelsius,     \
                                double& meanCelsius)                                               \
    {                                                                                              \
        return colourPicture(samples, sampleBytes, picture, width, height, PACKING, maxCelsius,    \
                             minCelsius, meanCelsius);                                             \
    }                                                                                              \
    bool UCThermalImaging::NAME(void* samples, int* pixels, double& maxCelsius,                   \
                                double& minCelsius, double& meanCelsius)                           \
    {                                                                                              \
        return colour(samples, kGridBytes, reinterpret_cast<unsigned char*>(pixels), PACKING,      \
                      maxCelsius, minCelsius, meanCelsius);                                        \
    }

THERMAL_CONVERSIONS(conversionTemp2RGB, Packing::RGB)
THERMAL_CONVERSIONS(conversionTemp2RGBA, Packing::RGBA)
THERMAL_CONVERSIONS(conversionTemp2BGR, Packing::BGR)
THERMAL_CONVERSIONS(conversionTemp2BGRA, Packing::BGRA)

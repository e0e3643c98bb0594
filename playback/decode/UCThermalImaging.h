// False-colour pictures and temperatures of radiometric thermal frames: 60 rows of 80 signed
// 16-bit little-endian samples coloured through a 256-entry palette.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

class UCThermalImaging
{
public:
    enum TEMP_CONVERSION_MODE : int { RADIOMETRIC = 0, LINEAR = 1 };

    static constexpr int kGridWidth = 80;
    static constexpr int kGridHeight = 60;
    static constexpr int kGridSamples = kGridWidth * kGridHeight;
    static constexpr int kGridBytes = 2 * kGridSamples;

    // Red, green and blue of index 0 (coldest) to 255 (warmest).
    static const std::array<std::array<int, 3>, 256> colormap_rainbow;

    UCThermalImaging();
    virtual ~UCThermalImaging();

    void init(int width, int height);

    // Degrees Celsius of one sample.
    double flx_convert_flux_to_kelvin(unsigned short raw, TEMP_CONVERSION_MODE mode);
    double colorTemperatureToCelsius(double value, TEMP_CONVERSION_MODE mode);
    bool isRangeOver(double celsius);

    // Statistics of width x height samples; false (outputs unchanged) when a temperature is out of
    // range.
    bool updateStatics(short* samples, int width, int height, double& maxRaw, double& minRaw,
                       double& meanRaw, double& maxCelsius, double& minCelsius, double& meanCelsius);
    // The same over rows y0 to y1 - 1 and columns x0 to x1 - 1 of the grid.
    bool GetCelsius(void* samples, int x0, int y0, int x1, int y1, double& maxCelsius,
                    double& minCelsius, double& meanCelsius);

    // Colour a full grid (9,600 bytes) into the picture buffer of width x height pixels, which
    // *picture receives whatever the answer. The picture holds at least the 80 x 60 grid.
    bool conversionTemp2RGB(void* samples, unsigned char** picture, int width, int height,
                            double& maxCelsius, double& minCelsius, double& meanCelsius);
    bool conversionTemp2RGBA(void* samples, unsigned char** picture, int width, int height,
                             double& maxCelsius, double& minCelsius, double& meanCelsius);
    bool conversionTemp2BGR(void* samples, unsigned char** picture, int width, int height,
                            double& maxCelsius, double& minCelsius, double& meanCelsius);
    bool conversionTemp2BGRA(void* samples, unsigned char** picture, int width, int height,
                             double& maxCelsius, double& minCelsius, double& meanCelsius);

    // The same for a payload of sampleBytes bytes: a grid shorter than 9,600 bytes is not
    // coloured (false, the picture keeps its content).
    bool conversionTemp2RGB(const void* samples, int sampleBytes, unsigned char** picture, int width,
                            int height, double& maxCelsius, double& minCelsius, double& meanCelsius);
    bool conversionTemp2RGBA(const void* samples, int sampleBytes, unsigned char** picture, int width,
                             int height, double& maxCelsius, double& minCelsius, double& meanCelsius);
    bool conversionTemp2BGR(const void* samples, int sampleBytes, unsigned char** picture, int width,
                            int height, double& maxCelsius, double& minCelsius, double& meanCelsius);
    bool conversionTemp2BGRA(const void* samples, int sampleBytes, unsigned char** picture, int width,
                             int height, double& maxCelsius, double& minCelsius, double& meanCelsius);

    // Colour a full grid into 4,800 given pixels.
    bool conversionTemp2RGB(void* samples, int* pixels, double& maxCelsius, double& minCelsius,
                            double& meanCelsius);
    bool conversionTemp2RGBA(void* samples, int* pixels, double& maxCelsius, double& minCelsius,
                             double& meanCelsius);
    bool conversionTemp2BGR(void* samples, int* pixels, double& maxCelsius, double& minCelsius,
                            double& meanCelsius);
    bool conversionTemp2BGRA(void* samples, int* pixels, double& maxCelsius, double& minCelsius,
                             double& meanCelsius);

    int width() const { return bufferWidth; }
    int height() const { return bufferHeight; }

private:
    enum class Packing { RGB, RGBA, BGR, BGRA };

    static uint32_t pack(Packing packing, const std::array<int, 3>& colour);
    // Copies the grid out of the payload (any alignment); false when it is too short.
    static bool readGrid(const void* samples, int sampleBytes, std::vector<short>& grid);
    bool colour(const void* samples, int sampleBytes, unsigned char* pixels, Packing packing,
                double& maxCelsius, double& minCelsius, double& meanCelsius);
    bool colourPicture(const void* samples, int sampleBytes, unsigned char** picture, int width,
                       int height, Packing packing, double& maxCelsius, double& minCelsius,
                       double& meanCelsius);
    void allocate(int width, int height);
    // Temperature of a raw value by the rule the grid's first sample selects.
    double celsiusOf(double raw, bool radiometric, bool linearDivide);

    std::vector<uint32_t> colorBuffer; // at least the 80 x 60 grid, zero (transparent) at first
    int bufferWidth = 0;
    int bufferHeight = 0;
    std::vector<short> m_grid;
};

// Table-driven G.711 coder of one law (0 mu-law, 1 A-law); the tables are built at compile time
// from the standard's formulas and shared by every object.
#pragma once

#include <array>

namespace g711_laws {

constexpr short expandAlaw(unsigned char code)
{
    const int a = code ^ 0x55;
    const int segment = (a >> 4) & 7;
    const int mantissa = (a & 0x0F) << 4;
    const int magnitude = segment == 0 ? mantissa + 8 : (mantissa + 0x108) << (segment - 1);
    return static_cast<short>((a & 0x80) ? magnitude : -magnitude);
}

constexpr short expandUlaw(unsigned char code)
{
    const int u = ~code & 0xFF;
    const int exponent = (u >> 4) & 7;
    const int magnitude = ((((u & 0x0F) << 3) + 0x84) << exponent) - 0x84;
    return static_cast<short>((u & 0x80) ? -magnitude : magnitude);
}

// mu-law code of a linear sample: bias 132, clipped at 32635.
constexpr unsigned char compressUlaw(int sample)
{
    const int sign = sample < 0 ? 0x80 : 0;
    int magnitude = sample < 0 ? -sample : sample;
    if (magnitude > 32635)
        magnitude = 32635;
    magnitude += 0x84;
    int exponent = 7;
    while (exponent > 0 && !(magnitude & (0x80 << exponent)))
        --exponent;
    const int mantissa = (magnitude >> (exponent + 3)) & 0x0F;
    return static_cast<unsigned char>(~(sign | (exponent << 4) | mantissa) & 0xFF);
}

// A-law code of a 13-bit magnitude (0 to 4095) with the sign mask (0xD5 positive, 0x55 negative).
constexpr unsigned char compressAlawMagnitude(int magnitude, int mask)
{
    if (magnitude > 4095)
        magnitude = 4095;
    int code = 0;
    if (magnitude < 32) {
        code = magnitude >> 1;
    } else {
        int segment = 1;
        while (magnitude >= (32 << segment))
            ++segment;
        code = (segment << 4) | ((magnitude >> segment) & 0x0F);
    }
    return static_cast<unsigned char>(code ^ mask);
}

constexpr std::array<short, 256> makeExpTable(bool alaw)
{
    std::array<short, 256> table{};
    for (int code = 0; code < 256; ++code)
        table[code] = alaw ? expandAlaw(static_cast<unsigned char>(code))
                           : expandUlaw(static_cast<unsigned char>(code));
    return table;
}

constexpr std::array<unsigned char, 16384> makeCompTable(bool alaw)
{
    std::array<unsigned char, 16384> table{};
    for (int index = 0; index < 16384; ++index) {
        const int v = index < 16384 / 2 ? index : index - 16384;
        const int sample = 4 * v;
        if (alaw) {
            const int magnitude = (sample < 0 ? -sample : sample) / 8;
            table[index] = compressAlawMagnitude(magnitude, v >= 0 ? 0xD5 : 0x55);
        } else {
            table[index] = compressUlaw(sample);
        }
    }
    return table;
}

} // namespace g711_laws

class C_xm_aud_dec_g711_impl
{
public:
    explicit C_xm_aud_dec_g711_impl(int law = 0);
    virtual ~C_xm_aud_dec_g711_impl();

    // n codes to n 16-bit samples; *outLength is the capacity in bytes on entry. Returns the bytes
    // written, or -10 (with *outLength 0) when they do not fit.
    int Decode(void* in, int n, void* out, int* outLength);
    // inBytes / 2 samples to codes; returns the codes written, or -10 when they do not fit.
    int Encode(void* in, int inBytes, void* out, int* outLength);

    int law() const { return m_law; }

    // Expansion: code to linear sample.
    static constexpr int kCodes = 256;
    // Compression: index v (14 bits, two's complement) to the code of the sample 4v.
    static constexpr int kCompSize = 16384;

    static unsigned char encodeAlaw(int sample);
    static unsigned char encodeUlaw(int sample);

    static constexpr std::array<short, kCodes> ulaw_exp_table = g711_laws::makeExpTable(false);
    static constexpr std::array<short, kCodes> alaw_exp_table = g711_laws::makeExpTable(true);
    static constexpr std::array<unsigned char, kCompSize> ulaw_comp_table = g711_laws::makeCompTable(false);
    static constexpr std::array<unsigned char, kCompSize> alaw_comp_table = g711_laws::makeCompTable(true);

private:
    int m_law;
};

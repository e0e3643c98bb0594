/*
 * Looks up G.711 codes and samples in compile-time tables of the law chosen at construction: 1
 * takes A-law, any other value mu-law. Decode and Encode change no member; the caller's length
 * goes in as capacity and comes out as bytes or codes written, 0 after a failure, so callers can
 * test it alone. encodeAlaw and encodeUlaw compute a single code from the formula instead.
 */
#include "C_xm_aud_dec_g711_impl.h"

#include <cstring>

C_xm_aud_dec_g711_impl::C_xm_aud_dec_g711_impl(int law) : m_law(law) {}

C_xm_aud_dec_g711_impl::~C_xm_aud_dec_g711_impl() = default;

unsigned char C_xm_aud_dec_g711_impl::encodeUlaw(int sample)
{
    return g711_laws::compressUlaw(sample);
}

// The standard's A-law rule on 16-bit samples: negative values take their one's complement, so a
// sample and its negation minus one share a code.
unsigned char C_xm_aud_dec_g711_impl::encodeAlaw(int sample)
{
    if (sample > 32767)
        sample = 32767;
    if (sample < -32768)
        sample = -32768;
    const bool positive = sample >= 0;
    // 1000 gives 125 and code 0xFA; -1001 gives the same 125 and code 0x7A.
    const int magnitude = (positive ? sample : ~sample) >> 3;
    return g711_laws::compressAlawMagnitude(magnitude, positive ? 0xD5 : 0x55);
}

int C_xm_aud_dec_g711_impl::Decode(void* in, int n, void* out, int* outLength)
{
    if (!outLength)
        return -10;
    if (n < 0 || !in || !out || *outLength < 2 * n) {
        *outLength = 0;
        return -10;
    }
    const auto& table = m_law == 1 ? alaw_exp_table : ulaw_exp_table;
    const unsigned char* codes = static_cast<const unsigned char*>(in);
    unsigned char* bytes = static_cast<unsigned char*>(out);
    for (int i = 0; i < n; ++i) {
        const short sample = table[codes[i]];
        std::memcpy(bytes + 2 * i, &sample, sizeof sample); // the buffer may be unaligned
    }
    *outLength = 2 * n;
    return 2 * n;
}

int C_xm_aud_dec_g711_impl::Encode(void* in, int inBytes, void* out, int* outLength)
{
    if (!outLength)
        return -10;
    const int count = inBytes > 0 ? inBytes / 2 : 0;
    if (!in || !out || *outLength < count) {
        *outLength = 0;
        return -10;
    }
    const auto& table = m_law == 1 ? alaw_comp_table : ulaw_comp_table;
    const unsigned char* bytes = static_cast<const unsigned char*>(in);
    unsigned char* codes = static_cast<unsigned char*>(out);
    for (int i = 0; i < count; ++i) {
        short sample;
        std::memcpy(&sample, bytes + 2 * i, sizeof sample);
        // Division drops the low two bits toward zero, and the mask folds negative values into the
        // upper half: -16 becomes -4, then 16380. That entry holds 0x54 in the A-law table, where
        // encodeAlaw gives 0x55.
        codes[i] = table[(sample / 4) & (kCompSize - 1)];
    }
    *outLength = count;
    return count;
}

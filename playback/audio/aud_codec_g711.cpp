/*
 * Offers G.711 coding as plain functions over the tables and formulas of C_xm_aud_dec_g711_impl.
 * The state is just the law number, so one state could serve both directions and nothing carries
 * over between calls. A caller gets it from aud_codec_g711_init, passes it to the block functions
 * and ends with aud_codec_g711_release. The block functions take no output size, so out must have
 * room for n items.
 */
#include "aud_codec_g711.h"

#include "C_xm_aud_dec_g711_impl.h"

#include <array>
#include <new>

namespace g711 {

short alawToLinear(unsigned char code)
{
    return C_xm_aud_dec_g711_impl::alaw_exp_table[code];
}

short ulawToLinear(unsigned char code)
{
    return C_xm_aud_dec_g711_impl::ulaw_exp_table[code];
}

unsigned char linearToAlaw(int sample)
{
    return C_xm_aud_dec_g711_impl::encodeAlaw(sample);
}

unsigned char linearToUlaw(int sample)
{
    return C_xm_aud_dec_g711_impl::encodeUlaw(sample);
}

} // namespace g711

namespace {

// A code conversion maps each code to the other law's code nearest to its decoded level.
constexpr std::array<unsigned char, 256> makeTranscode(bool fromAlaw)
{
    std::array<unsigned char, 256> table{};
    for (int code = 0; code < 256; ++code) {
        const int level = fromAlaw ? C_xm_aud_dec_g711_impl::alaw_exp_table[code]
                                   : C_xm_aud_dec_g711_impl::ulaw_exp_table[code];
        int best = 0;
        // Larger than any distance between two 16-bit levels, so the first accepted candidate
        // replaces it.
        int bestDistance = 1 << 30;
        for (int other = 0; other < 256; ++other) {
            const int candidate = fromAlaw ? C_xm_aud_dec_g711_impl::ulaw_exp_table[other]
                                           : C_xm_aud_dec_g711_impl::alaw_exp_table[other];
            // Same sign only, so that a small level keeps its sign (mu-law has two zeros).
            if ((candidate < 0) != (level < 0) && candidate != 0)
                continue;
            const int distance = candidate > level ? candidate - level : level - candidate;
            // Strictly less, so the lowest code wins a tie.
            if (distance < bestDistance) {
                bestDistance = distance;
                best = other;
            }
        }
        table[code] = static_cast<unsigned char>(best);
    }
    return table;
}

// Going there and back need not restore a code: mu-law 0xFF is level 0, the nearest A-law code is
// 0xD5 at level 8, and that returns as 0xFE.
constexpr std::array<unsigned char, 256> kAlawToUlaw = makeTranscode(true);
constexpr std::array<unsigned char, 256> kUlawToAlaw = makeTranscode(false);

bool isAlaw(const int* state) { return *state == 0; }

} // namespace

int* aud_codec_g711_init(int* state, int law)
{
    // A null state is allocated here and then belongs to the caller; storage passed in is only
    // filled. Only an allocated state may go to aud_codec_g711_release.
    if (!state)
        state = new (std::nothrow) int(0);
    if (state)
        *state = law;
    return state;
}

int aud_codec_g711_release(void* state)
{
    // The cast restores the type that new used, since deleting through a void pointer is
    // undefined. Null is allowed.
    delete static_cast<int*>(state);
    return 0;
}

int aud_codec_g711_decode(int* state, short* out, const unsigned char* in, unsigned n)
{
    if (!state || !out || !in)
        return 0;
    const auto& table = isAlaw(state) ? C_xm_aud_dec_g711_impl::alaw_exp_table
                                      : C_xm_aud_dec_g711_impl::ulaw_exp_table;
    for (unsigned i = 0; i < n; ++i)
        out[i] = table[in[i]];
    return static_cast<int>(n);
}

int aud_codec_g711_encode(int* state, char* out, const short* in, unsigned n)
{
    if (!state || !out || !in)
        return 0;
    // The law is read once per block. Both branches work from all 16 bits of the sample, not
    // through the compression tables with their 14-bit index.
    const bool alaw = isAlaw(state);
    for (unsigned i = 0; i < n; ++i)
        out[i] = static_cast<char>(alaw ? C_xm_aud_dec_g711_impl::encodeAlaw(in[i])
                                        : C_xm_aud_dec_g711_impl::encodeUlaw(in[i]));
    return static_cast<int>(n);
}

int aud_codec_g711_transcode(int* state, char* out, const unsigned char* in, unsigned n)
{
    if (!state || !out || !in)
        return 0;
    const auto& table = isAlaw(state) ? kAlawToUlaw : kUlawToAlaw;
    for (unsigned i = 0; i < n; ++i)
        out[i] = static_cast<char>(table[in[i]]);
    return static_cast<int>(n);
}

unsigned char aud_codec_alaw_to_ulaw(unsigned code)
{
    // The mask keeps wider values inside the 256 entries: 0x1D5 reads entry 0xD5.
    return kAlawToUlaw[code & 0xFF];
}

unsigned char aud_codec_ulaw_to_alaw(unsigned code)
{
    return kUlawToAlaw[code & 0xFF];
}

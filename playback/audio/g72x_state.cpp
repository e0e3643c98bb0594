#include "g72x_state.h"

#include <algorithm>

namespace {

constexpr int kLinear = 3;

// Tables of the 24 kbit/s rate, indexed by the code magnitude |I| (0 to 3).
constexpr int kReconstruct[4] = {-2048, 135, 273, 373};   // log2 of |dq| - y, 7 fractional bits
constexpr int kScaleMultiplier[4] = {-128, 960, 4384, 18624}; // W(I), scale factor units
constexpr int kSpeedControl[4] = {0, 1, 2, 7};             // F(I)
// Quantiser decision levels of log2 |d| - y.
constexpr int kDecision[3] = {8, 218, 331};

int toInt16(int v)
{
    return static_cast<short>(v & 0xFFFF);
}

// Significant bits of a non-negative magnitude: the exponent of the floating format.
int bitLength(int magnitude)
{
    int bits = 0;
    while (magnitude >> bits)
        ++bits;
    return bits;
}

// The 11-bit floating format: sign, 4-bit exponent, 6-bit mantissa; zero has mantissa 32.
int toFloat(bool negative, int magnitude)
{
    const int exponent = bitLength(magnitude);
    const int mantissa = magnitude == 0 ? 32 : (magnitude << 6) >> exponent;
    return (negative ? 1 << 10 : 0) | (exponent << 6) | mantissa;
}

bool floatNegative(int value)
{
    return (value >> 10) & 1;
}

// Coefficient (two's complement, 14 fractional bits) times a floating-format value.
int multiply(int coefficient, int value)
{
    const bool coefficientNegative = coefficient < 0;
    const int magnitude = coefficientNegative ? (-(coefficient >> 2)) & 8191 : coefficient >> 2;
    const int coefficientExponent = bitLength(magnitude);
    const int coefficientMantissa = magnitude == 0 ? 32 : (magnitude << 6) >> coefficientExponent;
    const int exponent = ((value >> 6) & 15) + coefficientExponent;
    const int mantissa = ((value & 63) * coefficientMantissa + 48) >> 4;
    const int product = exponent <= 26 ? (mantissa << 7) >> (26 - exponent)
                                       : ((mantissa << 7) << (exponent - 26)) & 32767;
    return floatNegative(value) != coefficientNegative ? -product : product;
}

struct Estimate
{
    int se;  // signal estimate
    int sez; // its zero-predictor part
    int y;   // quantiser scale factor
};

Estimate estimate(const g72x_state& s)
{
    int zeros = 0;
    for (int i = 0; i < 6; ++i)
        zeros += multiply(s.b[i], s.dq[i]);
    zeros = toInt16(zeros);
    const int all = toInt16(zeros + multiply(s.a[1], s.sr[1]) + multiply(s.a[0], s.sr[0]));

    // Mix of the fast and slow scale factors by the speed control; the product is truncated
    // toward zero.
    const int speed = s.ap >= 256 ? 64 : s.ap >> 2;
    const int slow = s.yl >> 6;
    const int difference = s.yu - slow;
    const int product = difference >= 0 ? (difference * speed) >> 6 : -((-difference * speed) >> 6);
    return {all >> 1, zeros >> 1, slow + product};
}

// Reconstructs the difference of a code, updates the state and returns the reconstructed signal.
int reconstructAndAdapt(g72x_state& s, const Estimate& e, int code)
{
    const bool negative = (code & 4) != 0;
    const int magnitudeIndex = negative ? 7 - code : code;

    const int logValue = kReconstruct[magnitudeIndex] + (e.y >> 2);
    int dqMagnitude = 0;
    if (logValue >= 0) {
        const int exponent = (logValue >> 7) & 15;
        const int mantissa = 128 + (logValue & 127);
        dqMagnitude = ((mantissa << 7) >> (14 - exponent)) & 16383;
    }
    const int dq = negative ? -dqMagnitude : dqMagnitude;
    const int sr = toInt16(e.se + dq);
    const int dqsez = toInt16(dq + e.sez);
    const int pk0 = dqsez < 0 ? 1 : 0;
    const bool zeroPartial = dqsez == 0;

    // Transition from a tone: the previous tone flag and slow scale factor.
    const int ylInt = s.yl >> 15;
    const int ylFrac = (s.yl >> 10) & 31;
    const int threshold = ylInt > 9 ? 31 << 10 : (32 + ylFrac) << ylInt;
    const bool transition = s.td && dqMagnitude > ((threshold + (threshold >> 1)) >> 1);

    // Quantiser scale factors.
    s.yu = std::clamp(e.y + ((kScaleMultiplier[magnitudeIndex] - e.y) >> 5), 544, 5120);
    s.yl = s.yl + s.yu + ((-s.yl) >> 6);

    // Predictor coefficients.
    int a2 = 0;
    if (transition) {
        s.a[0] = s.a[1] = 0;
        std::fill(s.b, s.b + 6, 0);
    } else {
        const bool signs1Differ = pk0 != s.pk[0];
        const bool signs2Differ = pk0 != s.pk[1];
        a2 = s.a[1] - (s.a[1] >> 7);
        if (!zeroPartial) {
            const int f = std::clamp(s.a[0], -8191, 8191) * 4;
            a2 += ((signs2Differ ? -16384 : 16384) + (signs1Differ ? f : -f)) >> 7;
        }
        a2 = std::clamp(toInt16(a2), -12288, 12288);
        s.a[1] = a2;

        int a1 = s.a[0] - (s.a[0] >> 8);
        if (!zeroPartial)
            a1 += signs1Differ ? -192 : 192;
        const int a1Limit = 15360 - a2;
        s.a[0] = std::clamp(toInt16(a1), -a1Limit, a1Limit);

        for (int i = 0; i < 6; ++i) {
            int b = s.b[i] - (s.b[i] >> 8);
            if (dqMagnitude != 0)
                b += negative != floatNegative(s.dq[i]) ? -128 : 128;
            s.b[i] = toInt16(b);
        }
    }

    for (int i = 5; i > 0; --i)
        s.dq[i] = s.dq[i - 1];
    s.dq[0] = toFloat(negative, dqMagnitude);
    s.sr[1] = s.sr[0];
    s.sr[0] = toFloat(sr < 0, sr < 0 ? (-sr) & 32767 : sr);
    s.pk[1] = s.pk[0];
    s.pk[0] = pk0;

    s.td = transition ? 0 : (a2 < -11776 ? 1 : 0);

    // Speed control from the short- and long-term averages of F(I).
    const int f = kSpeedControl[magnitudeIndex];
    s.dms = s.dms + (((f << 9) - s.dms) >> 5);
    s.dml = s.dml + (((f << 11) - s.dml) >> 7);
    if (transition) {
        s.ap = 256;
    } else {
        const int spread = std::abs((s.dms << 2) - s.dml);
        const bool steady = e.y >= 1536 && spread < (s.dml >> 3) && s.td == 0;
        s.ap = s.ap + ((((steady ? 0 : 1) << 9) - s.ap) >> 4);
    }
    return sr;
}

} // namespace

void g72x_init_state(g72x_state* state)
{
    if (!state)
        return;
    state->yl = 34816;
    state->yu = 544;
    state->dms = 0;
    state->dml = 0;
    state->ap = 0;
    state->a[0] = state->a[1] = 0;
    std::fill(state->b, state->b + 6, 0);
    state->pk[0] = state->pk[1] = 0;
    std::fill(state->dq, state->dq + 6, 32);
    state->sr[0] = state->sr[1] = 32;
    state->td = 0;
}

int g723_24_decoder(int code, int outCoding, g72x_state* state)
{
    if (outCoding != kLinear || !state)
        return -1;
    const Estimate e = estimate(*state);
    const int sr = reconstructAndAdapt(*state, e, code & 7);
    return sr * 4;
}

int g723_24_encoder(int sample, int inCoding, g72x_state* state)
{
    if (inCoding != kLinear || !state)
        return -1;
    const Estimate e = estimate(*state);
    const int d = toInt16((sample >> 2) - e.se);

    // log2 |d| with 7 fractional bits, less the scale factor.
    const int magnitude = d < 0 ? (-d) & 32767 : d;
    const int exponent = magnitude > 0 ? bitLength(magnitude) - 1 : 0;
    const int logValue = (exponent << 7) + (((magnitude << 7) >> exponent) & 127);
    int normalised = (logValue - (e.y >> 2)) & 4095;
    if (normalised >= 2048)
        normalised -= 4096;

    int level = 0;
    while (level < 3 && normalised >= kDecision[level])
        ++level;
    int code = d < 0 ? 7 - level : level;
    if (code == 0) // the all-zero code word is not sent
        code = 7;
    reconstructAndAdapt(*state, e, code);
    return code;
}

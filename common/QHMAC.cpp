/*
 * Computes a plain SHA-256 digest without a key, and turns bytes into Base64 text. A context goes
 * through sha256_starts, any number of sha256_update calls, then sha256_finish. Update gathers
 * bytes into 64-byte blocks for sha256_process, which alone changes the state after the start; the
 * byte count in total also tells how much of the buffer is filled.
 */
#include "QHMAC.h"

#include <QByteArray>

#include <cstring>

namespace {

// The round constants fixed by SHA-256; changing one changes every digest.
const quint32 kRound[64] = {
    0x428A2F98, 0x71374491, 0xB5C0FBCF, 0xE9B5DBA5, 0x3956C25B, 0x59F111F1, 0x923F82A4, 0xAB1C5ED5,
    0xD807AA98, 0x12835B01, 0x243185BE, 0x550C7DC3, 0x72BE5D74, 0x80DEB1FE, 0x9BDC06A7, 0xC19BF174,
    0xE49B69C1, 0xEFBE4786, 0x0FC19DC6, 0x240CA1CC, 0x2DE92C6F, 0x4A7484AA, 0x5CB0A9DC, 0x76F988DA,
    0x983E5152, 0xA831C66D, 0xB00327C8, 0xBF597FC7, 0xC6E00BF3, 0xD5A79147, 0x06CA6351, 0x14292967,
    0x27B70A85, 0x2E1B2138, 0x4D2C6DFC, 0x53380D13, 0x650A7354, 0x766A0ABB, 0x81C2C92E, 0x92722C85,
    0xA2BFE8A1, 0xA81A664B, 0xC24B8B70, 0xC76C51A3, 0xD192E819, 0xD6990624, 0xF40E3585, 0x106AA070,
    0x19A4C116, 0x1E376C08, 0x2748774C, 0x34B0BCB5, 0x391C0CB3, 0x4ED8AA4A, 0x5B9CCA4F, 0x682E6FF3,
    0x748F82EE, 0x78A5636F, 0x84C87814, 0x8CC70208, 0x90BEFFFA, 0xA4506CEB, 0xBEF9A3F7, 0xC67178F2,
};

// n must lie between 1 and 31, since a shift by 32 is undefined.
inline quint32 rotr(quint32 x, int n) { return (x >> n) | (x << (32 - n)); }

inline quint32 readBig(const unsigned char* p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

inline void writeBig(quint32 v, unsigned char* p)
{
    p[0] = uchar(v >> 24);
    p[1] = uchar(v >> 16);
    p[2] = uchar(v >> 8);
    p[3] = uchar(v);
}

} // namespace

// One 1 bit and then zeros: the remaining 63 bytes are zero-initialized.
const unsigned char QHMAC::sha256_padding[64] = {0x80};

QHMAC::QHMAC() = default;

void QHMAC::sha256_starts(tag_t_sha256_ctx* ctx)
{
    // The buffer needs no clearing, because a zero count marks it as empty.
    ctx->total[0] = 0;
    ctx->total[1] = 0;
    const quint32 initial[8] = {0x6A09E667, 0xBB67AE85, 0x3C6EF372, 0xA54FF53A,
                                0x510E527F, 0x9B05688C, 0x1F83D9AB, 0x5BE0CD19};
    std::memcpy(ctx->state, initial, sizeof(initial));
}

void QHMAC::sha256_process(tag_t_sha256_ctx* ctx, const unsigned char* block)
{
    quint32 w[64];
    for (int i = 0; i < 16; ++i)
        w[i] = readBig(block + 4 * i);
    // Stretches the block's 16 words to 64, each built from four earlier ones; the sums wrap
    // modulo 2^32 as the algorithm requires.
    for (int i = 16; i < 64; ++i) {
        const quint32 s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const quint32 s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    quint32 a = ctx->state[0], b = ctx->state[1], c = ctx->state[2], d = ctx->state[3];
    quint32 e = ctx->state[4], f = ctx->state[5], g = ctx->state[6], h = ctx->state[7];
    for (int i = 0; i < 64; ++i) {
        const quint32 t1 = h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
        const quint32 t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // Adding to the old state, not replacing it, chains each block to those before it.
    ctx->state[0] += a;
    ctx->state[1] += b;
    ctx->state[2] += c;
    ctx->state[3] += d;
    ctx->state[4] += e;
    ctx->state[5] += f;
    ctx->state[6] += g;
    ctx->state[7] += h;
}

void QHMAC::sha256_update(tag_t_sha256_ctx* ctx, const unsigned char* data, unsigned int length)
{
    if (length == 0 || !data)
        return;
    // Bytes waiting in the buffer, 0 to 63; taken before the count grows.
    unsigned int left = ctx->total[0] & 0x3F;
    const unsigned int fill = 64 - left;
    ctx->total[0] += length;
    // A sum smaller than what was added means the low word wrapped, so one is carried.
    if (ctx->total[0] < length)
        ++ctx->total[1];

    // Completes a started block first; otherwise later blocks would be hashed out of order.
    if (left && length >= fill) {
        std::memcpy(ctx->buffer + left, data, fill);
        sha256_process(ctx, ctx->buffer);
        data += fill;
        length -= fill;
        left = 0;
    }
    while (length >= 64) {
        sha256_process(ctx, data);
        data += 64;
        length -= 64;
    }
    // Appends behind the waiting bytes when the input was too short to fill the block, else starts
    // at 0.
    if (length)
        std::memcpy(ctx->buffer + left, data, length);
}

void QHMAC::sha256_finish(tag_t_sha256_ctx* ctx, unsigned char* digest)
{
    // Length in bits, 64-bit big-endian.
    const quint32 high = (ctx->total[0] >> 29) | (ctx->total[1] << 3);
    // Eight bits a byte: a count of 0x20000000 bytes gives low 0 and high 1. Both words are taken
    // before the padding calls below increase total.
    const quint32 low = ctx->total[0] << 3;
    unsigned char length[8];
    writeBig(high, length);
    writeBig(low, length + 4);

    const unsigned int last = ctx->total[0] & 0x3F;
    // Leaves exactly 8 bytes for the length. A 3-byte message gets 53 (3 + 53 + 8 = 64); with 60
    // bytes in the last block it takes 60 and a second block (128). The result is 1 to 64, within
    // the padding table.
    const unsigned int pad = last < 56 ? 56 - last : 120 - last;
    sha256_update(ctx, sha256_padding, pad);
    sha256_update(ctx, length, 8);
    for (int i = 0; i < 8; ++i)
        writeBig(ctx->state[i], digest + 4 * i);
}

char* QHMAC::base64_encode(char* out, int capacity, const unsigned char* data, int length)
{
    // The cast turns a negative length into a huge one, so this test refuses it too.
    if (!out || unsigned(length) > 0x3FFFFFFEu || (length > 0 && !data))
        return nullptr;
    // Four characters for each started group of three bytes, plus the zero: a 32-byte digest needs
    // 45.
    const qint64 needed = (qint64(length) + 2) / 3 * 4 + 1;
    if (capacity < needed)
        return nullptr;
    const QByteArray text = QByteArray::fromRawData(reinterpret_cast<const char*>(data), length).toBase64();
    std::memcpy(out, text.constData(), size_t(text.size()));
    out[text.size()] = '\0';
    return out;
}

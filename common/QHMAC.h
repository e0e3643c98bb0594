// SHA-256 with an incremental interface, and the Base64 text of a digest; seals exported files.
#pragma once

#include <QtGlobal>

struct tag_t_sha256_ctx
{
    quint32 total[2];        // bytes processed: low word, then the overflows of the low word
    quint32 state[8];
    unsigned char buffer[64];  // an incomplete block
};

class QHMAC
{
public:
    QHMAC();

    static const unsigned char sha256_padding[64];

    static void sha256_starts(tag_t_sha256_ctx* ctx);
    static void sha256_update(tag_t_sha256_ctx* ctx, const unsigned char* data, unsigned int length);
    static void sha256_process(tag_t_sha256_ctx* ctx, const unsigned char* block);
    static void sha256_finish(tag_t_sha256_ctx* ctx, unsigned char* digest);

    // Writes the Base64 text and a zero byte; null when capacity cannot hold them or the input is
    // too long (or out is null).
    static char* base64_encode(char* out, int capacity, const unsigned char* data, int length);
};

/*
 * Keeps one heap buffer that holds either raw bytes or their text form and converts it in place
 * when the other form is asked for. The text form contains no NUL and no apostrophe. mbEncoded
 * says which form is current. The pointers from getEncoded and getBinary refer to that same
 * buffer, so a later conversion changes what they show, and a refill or clear frees it.
 */
#include "CppSQLite3Binary.h"

#include "CppSQLite3Exception.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Writes the text form of n bytes to out; returns its length without the terminating NUL.
int sqlite3_encode_binary(const unsigned char* in, int n, unsigned char* out)
{
    // Empty data becomes the lone offset byte 'x', which decodes back to zero bytes.
    if (n <= 0) {
        out[0] = 'x';
        out[1] = 0;
        return 1;
    }
    int cnt[256] = {};
    for (int i = 0; i < n; ++i)
        cnt[in[i]]++;
    int m = n;
    int e = 1;
    // Subtracting the offset e turns the bytes e, e+1 and e+39 into 0, 1 and the apostrophe, which
    // need a two-byte escape, so the offset with the fewest such bytes wins. 0 and 39 are left out
    // because the offset itself is written. A lone byte 0x41 gets e = 1 and the text 01 40.
    for (int i = 1; i < 256; ++i) {
        if (i == '\'')
            continue;
        const int sum = cnt[i] + cnt[(i + 1) & 0xff] + cnt[(i + '\'') & 0xff];
        if (sum < m) {
            m = sum;
            e = i;
            if (m == 0)
                break;
        }
    }
    out[0] = static_cast<unsigned char>(e);
    int j = 1;
    for (int i = 0; i < n; ++i) {
        const int x = (in[i] - e) & 0xff;
        if (x == 0 || x == 1 || x == '\'') {
            out[j++] = 1;
            out[j++] = static_cast<unsigned char>(x == 0 ? 1 : x == 1 ? 2 : 3);
        } else {
            out[j++] = static_cast<unsigned char>(x);
        }
    }
    out[j] = 0;
    return j;
}

// Decodes a NUL-terminated text form; in and out may be the same buffer. -1 for a bad escape.
int sqlite3_decode_binary(const unsigned char* in, unsigned char* out)
{
    if (*in == 0)
        return 0;
    const int e = *in++;
    int i = 0;
    int c;
    while ((c = *in++) != 0) {
        // An escape cut short by the NUL ends in the error case, so the loop does not read past
        // the terminator.
        if (c == 1) {
            c = *in++;
            if (c == 1)
                c = 0;
            else if (c == 2)
                c = 1;
            else if (c == 3)
                c = '\'';
            else
                return -1;
        }
        // Writing cannot overtake reading in a shared buffer: the offset byte is consumed first,
        // and each output byte uses up one or two input bytes.
        out[i++] = static_cast<unsigned char>((c + e) & 0xff);
    }
    return i;
}

} // namespace

CppSQLite3Binary::CppSQLite3Binary() = default;

CppSQLite3Binary::~CppSQLite3Binary()
{
    clear();
}

void CppSQLite3Binary::setBinary(const unsigned char* data, int length)
{
    // data must not point into this object's own buffer, which allocBuffer frees first.
    mpBuf = allocBuffer(length);
    if (length > 0)
        std::memcpy(mpBuf, data, static_cast<size_t>(length));
}

void CppSQLite3Binary::setEncoded(const unsigned char* text)
{
    clear();
    const size_t len = text ? std::strlen(reinterpret_cast<const char*>(text)) : 0;
    if (len >= static_cast<size_t>(INT_MAX))
        throw CppSQLite3Exception(CPPSQLITE_ERROR, "Cannot allocate memory");
    mnEncodedLen = static_cast<int>(len);
    mnBufferLen = mnEncodedLen + 1;
    mpBuf = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(mnBufferLen)));
    if (!mpBuf) {
        mnEncodedLen = mnBufferLen = 0;
        throw CppSQLite3Exception(CPPSQLITE_ERROR, "Cannot allocate memory");
    }
    if (len > 0)
        std::memcpy(mpBuf, text, len);
    mpBuf[len] = 0;
    mbEncoded = true;
}

const unsigned char* CppSQLite3Binary::getEncoded()
{
    if (!mbEncoded && mpBuf) {
        // The encoder's output runs ahead of its read position, so it works from a copy of the
        // input.
        std::vector<unsigned char> scratch(mpBuf, mpBuf + mnBinaryLen);
        mnEncodedLen = sqlite3_encode_binary(scratch.data(), mnBinaryLen, mpBuf);
        mbEncoded = true;
    }
    return mpBuf;
}

const unsigned char* CppSQLite3Binary::getBinary()
{
    if (mbEncoded && mpBuf) {
        const int len = sqlite3_decode_binary(mpBuf, mpBuf);
        if (len == -1)
            throw CppSQLite3Exception(CPPSQLITE_ERROR, "Cannot decode binary");
        mnBinaryLen = len;
        mbEncoded = false;
    }
    return mpBuf;
}

int CppSQLite3Binary::getBinaryLength()
{
    // Decoding sets the length, so this call can switch the buffer to binary and can throw.
    getBinary();
    return mnBinaryLen;
}

// Returns uninitialised room that the caller fills with length bytes before asking for the text
// form.
unsigned char* CppSQLite3Binary::allocBuffer(int length)
{
    clear();
    if (length < 0)
        length = 0;
    // Room for the text form: at most three escapes per 254 bytes, the offset byte and the NUL.
    const long long size = 3 + (257LL * length) / 254;
    if (size > INT_MAX)
        throw CppSQLite3Exception(CPPSQLITE_ERROR, "Cannot allocate memory");
    mpBuf = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size)));
    if (!mpBuf)
        throw CppSQLite3Exception(CPPSQLITE_ERROR, "Cannot allocate memory");
    mnBinaryLen = length;
    mnBufferLen = static_cast<int>(size);
    mbEncoded = false;
    return mpBuf;
}

void CppSQLite3Binary::clear()
{
    std::free(mpBuf);
    mpBuf = nullptr;
    mnBinaryLen = mnBufferLen = mnEncodedLen = 0;
    mbEncoded = false;
}

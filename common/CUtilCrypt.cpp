/*
 * Enciphers bytes or text with a 64-bit key and reads them back. The result starts with a version
 * byte and a flags byte in the clear; then come a random byte, an optional check field and the
 * payload, which may be compressed, all chained by XOR with the key. Decryption undoes these steps
 * in reverse order, guided by the flags. The text variants pass through the byte variants and
 * carry the cipher as Base64. A key must be set first, or both directions return nothing and
 * record ErrorNoKeySet.
 */
#include "CUtilCrypt.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QRandomGenerator>

#include <zlib.h>

namespace {

constexpr char kVersion = 3;
// Because the flags travel with the data, decryption does not depend on the compression and
// protection modes set in the reading object.
constexpr quint8 kFlagCompressed = 0x01;
constexpr quint8 kFlagChecksum = 0x02;
constexpr quint8 kFlagHash = 0x04;
constexpr int kHashSize = 20;

} // namespace

// The random byte only varies the cipher text; it comes from Qt's system-seeded generator, so two
// objects made in the same millisecond (or on different threads) do not repeat each other.
CUtilCrypt::CUtilCrypt() = default;

CUtilCrypt::CUtilCrypt(quint64 key)
{
    setKey(key);
}

void CUtilCrypt::setKey(quint64 key)
{
    m_key = key;
    splitKey();
}

// Splits the key lowest byte first: 0x0102030405060708 gives part 0 = 0x08 and part 7 = 0x01.
// Filled parts are also the sign that a key was set.
void CUtilCrypt::splitKey()
{
    m_keyParts.clear();
    m_keyParts.resize(8);
    for (int i = 0; i < 8; ++i)
        m_keyParts[size_t(i)] = qint8((m_key >> (8 * i)) & 0xFF);
}

QByteArray CUtilCrypt::encryptToByteArray(const QString& text)
{
    return encryptToByteArray(text.toUtf8());
}

QString CUtilCrypt::encryptToString(QByteArray plain)
{
    return QString::fromLatin1(encryptToByteArray(plain).toBase64());
}

QString CUtilCrypt::encryptToString(const QString& text)
{
    return encryptToString(text.toUtf8());
}

QByteArray CUtilCrypt::encryptToByteArray(QByteArray plain)
{
    if (m_keyParts.empty()) {
        m_lastError = ErrorNoKeySet;
        return {};
    }

    quint8 flags = 0;
    QByteArray payload = plain;
    if (m_compressionMode == CompressionAuto) {
        const QByteArray compressed = qCompress(plain, 9);
        // Kept only if shorter: a text of a few bytes grows by the length field and the zlib
        // header, so it goes in as it is with the flag clear.
        if (compressed.size() < plain.size()) {
            payload = compressed;
            flags |= kFlagCompressed;
        }
    } else if (m_compressionMode == CompressionAlways) {
        payload = qCompress(plain, 9);
        flags |= kFlagCompressed;
    }

    QByteArray field;
    if (m_protectionMode == ProtectionChecksum) {
        QDataStream s(&field, QIODevice::WriteOnly);
        // The check covers the payload after compression, so decryption can test it before
        // inflating. QDataStream writes the high byte first, and decryptToByteArray reads it that
        // way.
        s << qChecksum(payload.constData(), uint(payload.size()));
        flags |= kFlagChecksum;
    } else if (m_protectionMode == ProtectionHash) {
        field = QCryptographicHash::hash(payload, QCryptographicHash::Sha1);
        flags |= kFlagHash;
    }

    QByteArray body;
    body.reserve(1 + field.size() + payload.size());
    // Standing first, the random byte changes every cipher byte after it through the chaining.
    body.append(char(QRandomGenerator::global()->generate() & 0xFF));
    body.append(field);
    body.append(payload);

    QByteArray out;
    out.reserve(2 + body.size());
    out.append(kVersion);
    out.append(char(flags));
    char last = 0;
    // Each byte is mixed with a key part and the cipher byte before it. With key parts 0x10 and
    // 0x20, the bytes 0x41 0x41 become 0x51 (0x41 ^ 0x10) and 0x30 (0x41 ^ 0x20 ^ 0x51).
    for (int i = 0; i < body.size(); ++i) {
        const char c = char(body.at(i) ^ m_keyParts[size_t(i % 8)] ^ last);
        out.append(c);
        last = c;
    }
    m_lastError = ErrorNoError;
    return out;
}

QByteArray CUtilCrypt::decryptToByteArray(const QString& cipherText)
{
    return decryptToByteArray(QByteArray::fromBase64(cipherText.toLatin1()));
}

namespace {

// Qt 5's QString::fromUtf8(QByteArray) stops at the first zero byte; every byte is wanted here.
QString wholeUtf8(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes.constData(), bytes.size());
}

} // namespace

QString CUtilCrypt::decryptToString(QByteArray cipher)
{
    return wholeUtf8(decryptToByteArray(cipher));
}

QString CUtilCrypt::decryptToString(const QString& cipherText)
{
    return wholeUtf8(decryptToByteArray(cipherText));
}

QByteArray CUtilCrypt::decryptToByteArray(QByteArray cipher)
{
    if (m_keyParts.empty()) {
        m_lastError = ErrorNoKeySet;
        return {};
    }
    if (cipher.size() < 3)
        return {};
    if (cipher.at(0) != kVersion) {
        m_lastError = ErrorUnknownVersion;
        return {};
    }

    const quint8 flags = quint8(cipher.at(1));
    QByteArray rest(cipher.size() - 2, '\0');
    char last = 0;
    // The chain needs the previous cipher byte, not the plain one, so it is kept before moving on:
    // 0x30 ^ 0x20 ^ 0x51 gives 0x41 again.
    for (int i = 0; i < rest.size(); ++i) {
        const char c = cipher.at(i + 2);
        rest[i] = char(c ^ m_keyParts[size_t(i % 8)] ^ last);
        last = c;
    }
    rest.remove(0, 1);   // the random byte

    if (flags & kFlagChecksum) {
        if (rest.size() < 2) {
            m_lastError = ErrorIntegrityFailed;
            return {};
        }
        // High byte first: 0x12 followed by 0x34 is 0x1234.
        const quint16 stored = quint16((quint8(rest.at(0)) << 8) | quint8(rest.at(1)));
        rest.remove(0, 2);
        if (stored != qChecksum(rest.constData(), uint(rest.size()))) {
            m_lastError = ErrorIntegrityFailed;
            return {};
        }
    } else if (flags & kFlagHash) {
        if (rest.size() < kHashSize) {
            m_lastError = ErrorIntegrityFailed;
            return {};
        }
        const QByteArray stored = rest.left(kHashSize);
        rest.remove(0, kHashSize);
        if (stored != QCryptographicHash::hash(rest, QCryptographicHash::Sha1)) {
            m_lastError = ErrorIntegrityFailed;
            return {};
        }
    }

    if (flags & kFlagCompressed) {
        bool ok = false;
        rest = inflatePayload(rest, &ok);
        if (!ok) {
            m_lastError = ErrorBadPayload;
            return {};
        }
    }
    m_lastError = ErrorNoError;
    return rest;
}

// The qCompress form: a 32-bit big-endian length, then a zlib stream. qUncompress trusts that
// length for its allocation and keeps doubling past it, so inflate here into exactly the claimed
// size, after capping it, and accept only a stream that ends there.
QByteArray CUtilCrypt::inflatePayload(const QByteArray& payload, bool* ok)
{
    *ok = false;
    // The length alone takes four bytes; read highest first, 00 00 01 02 claims 258.
    if (payload.size() < 4)
        return {};
    const quint32 claimed = (quint32(quint8(payload.at(0))) << 24) | (quint32(quint8(payload.at(1))) << 16)
        | (quint32(quint8(payload.at(2))) << 8) | quint32(quint8(payload.at(3)));
    if (claimed > quint32(kMaxPlainSize))
        return {};
    if (claimed == 0 && payload.size() == 4) {
        // qCompress of nothing is the length alone.
        *ok = true;
        return {};
    }

    // One spare byte lets a stream that runs past the claimed length be told from one that ends.
    QByteArray out(int(claimed) + 1, '\0');
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return {};
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(payload.constData() + 4));
    zs.avail_in = uInt(payload.size() - 4);
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    const int rc = inflate(&zs, Z_FINISH);
    // With 10 bytes claimed the buffer holds 11. A stream of 10 passes; one of 8 or 11 ends with
    // another total, and one of 12 does not reach its end.
    const bool complete = rc == Z_STREAM_END && zs.total_out == claimed;
    // Runs before the result is judged, so zlib's state is freed for a refused stream too.
    inflateEnd(&zs);
    if (!complete)
        return {};
    out.truncate(int(claimed));
    *ok = true;
    return out;
}

bool CUtilCrypt::isDecryptToString(const QString& cipherText) const
{
    return isDecryptToByteArray(QByteArray::fromBase64(cipherText.toLatin1()));
}

bool CUtilCrypt::isDecryptToString(const QByteArray& cipher) const
{
    return isDecryptToByteArray(cipher);
}

// Looks only at the length and the version byte. It needs no key and checks no content, so
// decryption can still fail after a true result.
bool CUtilCrypt::isDecryptToByteArray(const QByteArray& cipher) const
{
    return cipher.size() >= 3 && cipher.at(0) == kVersion;
}

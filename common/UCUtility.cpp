#include "UCUtility.h"

#include "CCipherKeys.h"
#include "CUtilCrypt.h"
#include "QBlowfish.h"

#include <cstring>

UCUtility::UCUtility() = default;
UCUtility::~UCUtility() = default;

QString UCUtility::crypt_encode(QString text)
{
    CUtilCrypt crypt;
    crypt.setKey(CCipherKeys::instance().textKey());
    return crypt.encryptToString(text);
}

bool UCUtility::is_crypt_decode(QString text)
{
    CUtilCrypt crypt;
    crypt.setKey(CCipherKeys::instance().textKey());
    return crypt.isDecryptToString(text);
}

QString UCUtility::crypt_decode(QString text)
{
    const CCipherKeys& keys = CCipherKeys::instance();
    CUtilCrypt crypt;
    crypt.setKey(keys.textKey());
    const QString plain = crypt.decryptToString(text);
    if (crypt.lastError() != CUtilCrypt::ErrorIntegrityFailed)
        return plain;
    // A value that fails under the first key may have been enciphered under the fallback key.
    crypt.setKey(keys.textFallbackKey());
    return crypt.decryptToString(text);
}

QString UCUtility::crypt_decode(QString text, char* out)
{
    const QString plain = crypt_decode(text);
    if (!out)
        return plain;
    const QByteArray utf8 = plain.toUtf8();
    int n = qMin(utf8.size(), CRYPT_FIELD_SIZE - 1);
    // Never cut inside a multi-byte character: step back over continuation bytes.
    if (n < utf8.size())
        while (n > 0 && (uchar(utf8.at(n)) & 0xC0) == 0x80)
            --n;
    std::memcpy(out, utf8.constData(), size_t(n));
    out[n] = '\0';
    return plain;
}

QByteArray UCUtility::blowfish_encode(QByteArray data)
{
    const QBlowfish cipher(CCipherKeys::instance().blowfishKey());
    return cipher.encrypt(data);
}

QByteArray UCUtility::blowfish_decode(QByteArray data)
{
    const QBlowfish cipher(CCipherKeys::instance().blowfishKey());
    return cipher.decrypt(data);
}

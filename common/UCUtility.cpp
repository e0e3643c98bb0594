#include "UCUtility.h"

// Placeholder bodies until the ciphers land.
UCUtility::UCUtility() = default;
UCUtility::~UCUtility() = default;
QString UCUtility::crypt_encode(QString) { return {}; }
bool UCUtility::is_crypt_decode(QString) { return false; }
QString UCUtility::crypt_decode(QString) { return {}; }
QString UCUtility::crypt_decode(QString, char* out)
{
    if (out)
        *out = 0;
    return {};
}
QByteArray UCUtility::blowfish_encode(QByteArray) { return {}; }
QByteArray UCUtility::blowfish_decode(QByteArray) { return {}; }

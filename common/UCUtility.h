// Small helpers shared by both programs, and the only entry to the system's ciphers.
#pragma once

#include <QByteArray>
#include <QString>

class UCUtility
{
public:
    UCUtility();
    virtual ~UCUtility();

    // Text cipher under the configured keys (CCipherKeys).
    static QString crypt_encode(QString text);
    static bool is_crypt_decode(QString text);
    static QString crypt_decode(QString text);
    // Also copies the UTF-8 text into out, a field of CRYPT_FIELD_SIZE bytes: a longer text is cut
    // at the last whole character that fits, and out always ends with a zero byte. out may be null.
    static QString crypt_decode(QString text, char* out);
    static constexpr int CRYPT_FIELD_SIZE = 128;

    // Blowfish under the configured key, for password fields and protected frames.
    static QByteArray blowfish_encode(QByteArray data);
    static QByteArray blowfish_decode(QByteArray data);
};

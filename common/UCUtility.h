// Small helpers shared by both programs, and the only entry to the system's ciphers.
#pragma once

#include <QByteArray>
#include <QString>

class UCUtility
{
public:
    UCUtility();
    virtual ~UCUtility();

    static QString crypt_encode(QString text);
    static bool is_crypt_decode(QString text);
    static QString crypt_decode(QString text);
    static QString crypt_decode(QString text, char* out);

    static QByteArray blowfish_encode(QByteArray data);
    static QByteArray blowfish_decode(QByteArray data);
};

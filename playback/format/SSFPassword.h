// The 32-byte password field of .ssf and .ttx files: the password's UTF-8 bytes, zero-padded to 32
// and enciphered with the family's Blowfish key.
#pragma once

#include <QByteArray>
#include <QString>

class SSFPassword
{
public:
    static constexpr int FIELD_SIZE = 32;

    // The enciphered field for a password (at most 32 UTF-8 bytes are kept).
    static QByteArray encodeField(const QString& password);
    // The text held by an enciphered field: the bytes up to the first zero byte, as UTF-8.
    static QString decodeField(const unsigned char* field);
    // Exact, case-sensitive comparison of a field with a password.
    static bool matches(const unsigned char* field, const QString& password);
    // How a notice names a channel: "Ch.%1".
    static QString channelText(int channel);
};

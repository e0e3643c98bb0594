/*
 * Fills a fixed 32-byte block with a password's UTF-8 bytes and enciphers it with Blowfish; a
 * check runs the other way, deciphering the stored field and comparing the text.
 */
#include "SSFPassword.h"

#include "UCUtility.h"

#include <cstring>

QByteArray SSFPassword::encodeField(const QString& password)
{
    QByteArray plain(FIELD_SIZE, '\0');
    const QByteArray utf8 = password.toUtf8().left(FIELD_SIZE);
    std::memcpy(plain.data(), utf8.constData(), static_cast<size_t>(utf8.size()));
    return UCUtility::blowfish_encode(plain);
}

QString SSFPassword::decodeField(const unsigned char* field)
{
    const QByteArray plain = UCUtility::blowfish_decode(
        QByteArray(reinterpret_cast<const char*>(field), FIELD_SIZE)).left(FIELD_SIZE);
    // Without a zero byte the password fills the field, and all 32 bytes are its text.
    const int end = plain.indexOf('\0');
    return QString::fromUtf8(end < 0 ? plain : plain.left(end));
}

bool SSFPassword::matches(const unsigned char* field, const QString& password)
{
    return decodeField(field) == password;
}

QString SSFPassword::channelText(int channel)
{
    return QStringLiteral("Ch.%1").arg(channel);
}

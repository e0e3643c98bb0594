/*
 * XORs each data byte with a key byte, starting at the key's first byte on every call, so data
 * split over several calls gives other output than one call.
 */
#include "QXORCipher.h"

QXORCipher::QXORCipher(const QString& key)
    : m_key(key.toUtf8())
{
}

void QXORCipher::setKey(const QString& key)
{
    m_key = key.toUtf8();
}

void QXORCipher::setKey(const QByteArray& key)
{
    if (!key.isEmpty())
        m_key = key;
}

QByteArray QXORCipher::encrypt(const QByteArray& data) const
{
    if (m_key.isEmpty())
        return data;
    QByteArray out(data);
    const int n = m_key.size();
    for (int i = 0; i < out.size(); ++i)
        out[i] = char(out.at(i) ^ m_key.at(i % n));
    return out;
}

QByteArray QXORCipher::decrypt(const QByteArray& data) const
{
    // XOR with the same key undoes itself.
    return encrypt(data);
}

// Repeating-key XOR over byte arrays.
#pragma once

#include <QByteArray>
#include <QString>

class QXORCipher
{
public:
    explicit QXORCipher(const QString& key);

    // A text key always replaces the key, an empty text clears it; an empty byte array is ignored.
    void setKey(const QString& key);
    void setKey(const QByteArray& key);
    QByteArray key() const { return m_key; }

    // With an empty key the data come back unchanged.
    QByteArray encrypt(const QByteArray& data) const;
    QByteArray decrypt(const QByteArray& data) const;

private:
    QByteArray m_key;
};

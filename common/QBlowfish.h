// Blowfish block cipher (64-bit blocks, 16 rounds) applied block by block without chaining;
// protects the password fields and protected frames of recording files.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class QBlowfish
{
public:
    explicit QBlowfish(const QByteArray& key);
    explicit QBlowfish(const QString& key);

    // Key schedule; a key of fewer than 4 bytes leaves the cipher unkeyed (isValid() false).
    void calcSubKey(const QByteArray& key);
    void calcSubKey(const QString& key);
    bool isValid() const { return m_keyed; }

    void initBoxes();
    quint32 f(quint32 x) const;

    // Output is always a whole number of blocks; a short last block is zero-filled.
    // Empty input, or an unkeyed cipher, gives an empty array.
    QByteArray encrypt(const QByteArray& plain) const;
    QByteArray decrypt(const QByteArray& cipher) const;

    void _encyrpt(quint32& left, quint32& right) const;
    void _decrypt(quint32& left, quint32& right) const;

    static quint32 get32Batch(const QByteArray& data, quint32 pos);
    static QByteArray convertToChar(quint32 left, quint32 right);

private:
    friend void q_blowfish_init(QBlowfish* cipher);

    quint32 m_initP[18];
    quint32 m_initS[4][256];
    quint32 m_P[18];
    quint32 m_S[4][256];
    bool m_keyed = false;
};

// Fills the initial tables with the published values (hexadecimal digits of pi).
void q_blowfish_init(QBlowfish* cipher);

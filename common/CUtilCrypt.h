// The system's own cipher for short texts that must not be stored in the clear (stored passwords,
// the remembered login, the branding file): versioned, checksummed, optionally compressed.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <vector>

class CUtilCrypt
{
public:
    enum CompressionMode { CompressionAuto = 0, CompressionAlways = 1, CompressionNever = 2 };
    enum IntegrityProtectionMode { ProtectionNone = 0, ProtectionChecksum = 1, ProtectionHash = 2 };
    enum Error {
        ErrorNoError = 0,
        ErrorNoKeySet = 1,
        ErrorUnknownVersion = 2,
        ErrorIntegrityFailed = 3,
        // The compressed payload is damaged or claims more than kMaxPlainSize bytes.
        ErrorBadPayload = 4,
    };

    // Largest plain text the decryptor inflates a compressed payload to.
    static constexpr int kMaxPlainSize = 16 * 1024 * 1024;

    CUtilCrypt();
    explicit CUtilCrypt(quint64 key);

    void setKey(quint64 key);
    bool hasKey() const { return !m_keyParts.empty(); }

    void setCompressionMode(int mode) { m_compressionMode = mode; }
    int compressionMode() const { return m_compressionMode; }
    void setIntegrityProtectionMode(int mode) { m_protectionMode = mode; }
    int integrityProtectionMode() const { return m_protectionMode; }
    int lastError() const { return m_lastError; }

    QByteArray encryptToByteArray(QByteArray plain);
    QByteArray encryptToByteArray(const QString& text);
    QString encryptToString(QByteArray plain);
    QString encryptToString(const QString& text);

    QByteArray decryptToByteArray(QByteArray cipher);
    QByteArray decryptToByteArray(const QString& cipherText);
    QString decryptToString(QByteArray cipher);
    QString decryptToString(const QString& cipherText);

    // Form checks only: nothing is deciphered and the last error is left alone.
    bool isDecryptToString(const QString& cipherText) const;
    bool isDecryptToString(const QByteArray& cipher) const;
    bool isDecryptToByteArray(const QByteArray& cipher) const;

private:
    void splitKey();
    static QByteArray inflatePayload(const QByteArray& payload, bool* ok);

    quint64 m_key = 0;
    std::vector<qint8> m_keyParts;
    int m_compressionMode = CompressionAuto;
    int m_protectionMode = ProtectionChecksum;
    int m_lastError = ErrorNoError;
};

// The keys of the text cipher and of Blowfish. Built-in defaults, each defined once here; a site
// may override them in the group CIPHER of the shared settings file. Read once, on first use.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class CCipherKeys
{
public:
    static constexpr quint64 DEFAULT_TEXT_KEY = 0x5E7A0C39;
    static constexpr quint64 DEFAULT_TEXT_FALLBACK_KEY = 0x7C4B;
    static QByteArray defaultBlowfishKey();

    // Settings keys inside the group "CIPHER". The integers are hexadecimal ("0x" optional), the
    // Blowfish key is 4 to 72 bytes as hexadecimal digits; a value that does not read keeps the
    // default. The settings object never writes this group.
    static const char* const GROUP;
    static const char* const TEXT_KEY;
    static const char* const TEXT_FALLBACK_KEY;
    static const char* const BLOWFISH_KEY;

    // The keys of this process: read from the settings file on first call (thread-safe).
    static const CCipherKeys& instance();

    // The settings file of the product family: $HOME/<appName>/<iniPath>.
    static QString settingsFilePath();

    // Keys as a given settings file holds them (defaults for what it lacks).
    static CCipherKeys fromFile(const QString& path);

    CCipherKeys();

    quint64 textKey() const { return m_textKey; }
    quint64 textFallbackKey() const { return m_textFallbackKey; }
    QByteArray blowfishKey() const { return m_blowfishKey; }

private:
    quint64 m_textKey;
    quint64 m_textFallbackKey;
    QByteArray m_blowfishKey;
};

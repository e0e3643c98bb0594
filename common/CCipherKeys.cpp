/*
 * Supplies the cipher keys of the process, starting from built-in values and replacing those that
 * the settings file overrides with a readable value. fromFile() builds a default object and lets
 * the two read helpers overwrite its members one by one, so a bad entry costs only that entry.
 * instance() does this once for the path of the shared settings file and hands out the same object
 * afterwards, so later edits of the file take effect at the next start.
 */
#include "CCipherKeys.h"

#include "CConfiguration.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QtDebug>

#include <algorithm>
#include <cctype>
#include <mutex>



const char* const CCipherKeys::GROUP = "CIPHER";
const char* const CCipherKeys::TEXT_KEY = "TEXT_KEY";
const char* const CCipherKeys::TEXT_FALLBACK_KEY = "TEXT_FALLBACK_KEY";
const char* const CCipherKeys::BLOWFISH_KEY = "BLOWFISH_KEY";

namespace {

// Writes to value only on success, so the caller's default survives a missing or malformed entry.
bool readInteger(const QSettings& s, const char* name, quint64* value)
{
    if (!s.contains(name))
        return false;
    QString text = s.value(name).toString().trimmed();
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        text = text.mid(2);
    bool ok = false;
    // Base 16 applies with or without the prefix: "0x10" and "10" both give 16.
    const quint64 v = text.toULongLong(&ok, 16);
    if (!ok) {
        // Name the key, never the value: it is a secret.
        qWarning() << "Cipher key setting" << name << "is not a hexadecimal number; using the built-in key.";
        return false;
    }
    *value = v;
    return true;
}

bool readBytes(const QSettings& s, const char* name, QByteArray* value)
{
    if (!s.contains(name))
        return false;
    const QByteArray text = s.value(name).toString().trimmed().toLatin1();
    const QByteArray bytes = QByteArray::fromHex(text);
    // fromHex() skips characters that are not hexadecimal digits, so a mistyped text could still
    // yield bytes. The text itself is therefore checked, including for an even number of digits.
    const bool digitsOnly = !text.isEmpty() && text.size() % 2 == 0
        && std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(uchar(c)); });
    if (!digitsOnly || bytes.size() < 4 || bytes.size() > 72) {
        qWarning() << "Cipher key setting" << name << "is not 4 to 72 hexadecimal bytes; using the built-in key.";
        return false;
    }
    *value = bytes;
    return true;
}

} // namespace

QByteArray CCipherKeys::defaultBlowfishKey()
{
    return QByteArray::fromHex("5de8079a");
}

CCipherKeys::CCipherKeys()
    : m_textKey(DEFAULT_TEXT_KEY)
    , m_textFallbackKey(DEFAULT_TEXT_FALLBACK_KEY)
    , m_blowfishKey(defaultBlowfishKey())
{
}

QString CCipherKeys::settingsFilePath()
{
    return QDir::homePath() + "/" + appName + "/" + iniPath;
}

CCipherKeys CCipherKeys::fromFile(const QString& path)
{
    CCipherKeys keys;
    // Without a file the defaults are returned and no QSettings object is made.
    if (!QFileInfo(path).isFile())
        return keys;
    QSettings s(path, QSettings::IniFormat);
    s.beginGroup(GROUP);
    readInteger(s, TEXT_KEY, &keys.m_textKey);
    readInteger(s, TEXT_FALLBACK_KEY, &keys.m_textFallbackKey);
    readBytes(s, BLOWFISH_KEY, &keys.m_blowfishKey);
    s.endGroup();
    return keys;
}

const CCipherKeys& CCipherKeys::instance()
{
    static std::once_flag once;
    static CCipherKeys keys;
    // Threads arriving during the first read wait here until the keys are complete.
    std::call_once(once, [] { keys = fromFile(settingsFilePath()); });
    return keys;
}

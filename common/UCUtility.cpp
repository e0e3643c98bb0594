/*
 * Turns values into the forms both programs store, compare or show: enciphered text, file seals,
 * Base64, hexadecimal, integer dates and wrapped labels. The methods are static and keep nothing
 * between calls; keys are fetched from the CCipherKeys singleton for the cipher calls, and the
 * branding profile comes from the global configuration. Sealing and checking a file share one
 * digest routine, so both sides must change together. Failure is told through the result: an empty
 * value, a null pointer, false or a numeric code, depending on the method.
 */
#include "UCUtility.h"

#include "CCipherKeys.h"
#include "CConfiguration.h"
#include "CUtilCrypt.h"
#include "QBlowfish.h"
#include "QHMAC.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTextStream>
#include <QTime>

#include <cstring>
#include <memory>

UCUtility::UCUtility() = default;
UCUtility::~UCUtility() = default;

// ---- text cipher and Blowfish ----

QString UCUtility::crypt_encode(QString text)
{
    CUtilCrypt crypt;
    crypt.setKey(CCipherKeys::instance().textKey());
    return crypt.encryptToString(text);
}

// Tests under the first key alone; the fallback key that crypt_decode may try is not consulted
// here.
bool UCUtility::is_crypt_decode(QString text)
{
    CUtilCrypt crypt;
    crypt.setKey(CCipherKeys::instance().textKey());
    return crypt.isDecryptToString(text);
}

QString UCUtility::crypt_decode(QString text)
{
    const CCipherKeys& keys = CCipherKeys::instance();
    CUtilCrypt crypt;
    crypt.setKey(keys.textKey());
    const QString plain = crypt.decryptToString(text);
    // Only an integrity failure leads to the second key. Under the first key a success or any
    // other error ends the search, and its result is returned as it is.
    if (crypt.lastError() != CUtilCrypt::ErrorIntegrityFailed)
        return plain;
    // A value that fails under the first key may have been enciphered under the fallback key.
    crypt.setKey(keys.textFallbackKey());
    return crypt.decryptToString(text);
}

QString UCUtility::crypt_decode(QString text, char* out)
{
    const QString plain = crypt_decode(text);
    if (!out)
        return plain;
    const QByteArray utf8 = plain.toUtf8();
    // One byte is kept for the terminator, so at most 127 bytes are copied. With 126 ASCII letters
    // followed by a three-byte character, n starts at 127, steps back to the lead byte at 126, and
    // the character is dropped whole.
    int n = qMin(utf8.size(), CRYPT_FIELD_SIZE - 1);
    // Never cut inside a multi-byte character: step back over continuation bytes.
    if (n < utf8.size())
        while (n > 0 && (uchar(utf8.at(n)) & 0xC0) == 0x80)
            --n;
    std::memcpy(out, utf8.constData(), size_t(n));
    out[n] = '\0';
    return plain;
}

QByteArray UCUtility::blowfish_encode(QByteArray data)
{
    const QBlowfish cipher(CCipherKeys::instance().blowfishKey());
    return cipher.encrypt(data);
}

QByteArray UCUtility::blowfish_decode(QByteArray data)
{
    const QBlowfish cipher(CCipherKeys::instance().blowfishKey());
    return cipher.decrypt(data);
}

QByteArray UCUtility::xor_encode(QByteArray)
{
    return {};
}

QByteArray UCUtility::xor_decode(QByteArray)
{
    return {};
}

// ---- file seals ----

namespace {

// Fixed length of a seal file: the digest text, then zero bytes. Standard Base64 of 32 bytes takes
// 44 characters, which leaves 87 bytes of padding.
constexpr int kSealSize = 131;
constexpr qint64 kDigestChunk = 102400;

// Base64 of the SHA-256 of the whole file, read in chunks; empty when it cannot be opened.
QByteArray fileDigestText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    tag_t_sha256_ctx ctx;
    QHMAC::sha256_starts(&ctx);
    std::unique_ptr<char[]> chunk(new char[kDigestChunk]);
    for (;;) {
        const qint64 n = file.read(chunk.get(), kDigestChunk);
        // An empty file stops here at once and still gets the digest of zero bytes, so its result
        // differs from the empty array of a file that cannot be opened.
        if (n <= 0)
            break;
        QHMAC::sha256_update(&ctx, reinterpret_cast<const unsigned char*>(chunk.get()), unsigned(n));
    }
    unsigned char digest[32];
    QHMAC::sha256_finish(&ctx, digest);
    // Zero-filled and offered to the encoder one byte short, so the text is terminated when
    // QByteArray measures it below.
    char text[kSealSize] = {};
    if (!QHMAC::base64_encode(text, kSealSize - 1, digest, int(sizeof(digest))))
        return {};
    return QByteArray(text);
}

} // namespace

void UCUtility::makeHMAC(QString path)
{
    // Replaces all occurrences, folder names included, and matches lower case only: "a.csv" gives
    // "a.hmac".
    const QString sealPath = QString(path).replace(QLatin1String("csv"), QLatin1String("hmac"));
    // Without "csv" in the path the seal would overwrite the file itself.
    if (sealPath == path)
        return;
    // Computed before the seal file is opened for truncation, so an unreadable source leaves an
    // existing seal untouched.
    const QByteArray digest = fileDigestText(path);
    if (digest.isEmpty())
        return;
    QByteArray seal(kSealSize, '\0');
    std::memcpy(seal.data(), digest.constData(), size_t(qMin(digest.size(), kSealSize - 1)));
    QFile file(sealPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    file.write(seal);
}

bool UCUtility::compareHMAC(QString path, QString seal)
{
    QFile sealFile(seal);
    if (!sealFile.open(QIODevice::ReadOnly))
        return false;
    const QByteArray raw = sealFile.read(256);
    sealFile.close();
    // Drops the zero padding that makeHMAC writes; a seal holding just the digest text compares
    // equally well.
    const int zero = raw.indexOf('\0');
    const QByteArray stored = zero >= 0 ? raw.left(zero) : raw;

    const QByteArray computed = fileDigestText(path);
    // An unreadable file gives an empty digest, which would otherwise equal an empty seal file.
    return !computed.isEmpty() && stored == computed;
}

// ---- text for word-wrapping labels ----

QString UCUtility::breakableText(const QString& text)
{
    // Words up to this length wrap as they are; longer ones get a zero-width space after each
    // separator, and after every LONGEST characters of a run without one.
    constexpr int LONGEST = 24;
    const QChar chance(0x200B);
    QString out;
    out.reserve(text.size() + text.size() / 8);
    int word = 0; // length of the current word
    int run = 0;  // characters since the last break chance in it
    // Appends the word that ends just before `end` and resets the count. Blanks are copied by the
    // loop below, so apart from the inserted break chances the text is unchanged.
    const auto flush = [&](int end) {
        const int from = end - word;
        if (word <= LONGEST) {
            out += text.midRef(from, word);
        } else {
            run = 0;
            for (int i = from; i < end; ++i) {
                const QChar c = text.at(i);
                out += c;
                ++run;
                const bool separator = c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char('_')
                    || c == QLatin1Char('-') || c == QLatin1Char('.');
                // A run of 30 letters gets one break chance, after the 24th. None is added after
                // the last character, where a blank or the end of the text follows anyway.
                if ((separator || run >= LONGEST) && i + 1 < end) {
                    out += chance;
                    run = 0;
                }
            }
        }
        word = 0;
    };
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i).isSpace()) {
            flush(i);
            out += text.at(i);
        } else {
            ++word;
        }
    }
    // The last word has no blank after it to trigger the flush; with no word pending this adds
    // nothing.
    flush(text.size());
    return out;
}

// ---- Base64 ----

QString UCUtility::base64_encode(QString text)
{
    return QString::fromLatin1(text.toUtf8().toBase64());
}

int UCUtility::base64_decode(const char* in, char* out, int capacity)
{
    if (!out || capacity < 1)
        return 0;
    // Set before the input is looked at, so a null `in` still leaves an empty string in out.
    out[0] = '\0';
    if (!in)
        return 0;
    const QByteArray decoded = QByteArray::fromBase64(QByteArray(in));
    const int zero = decoded.indexOf('\0');
    const int length = qMin(zero >= 0 ? zero : decoded.size(), capacity - 1);
    std::memcpy(out, decoded.constData(), size_t(length));
    out[length] = '\0';
    return length;
}

// ---- dates and versions ----

QDateTime UCUtility::getDateTimeFromInt(int date, int time)
{
    // 20240315 splits into 2024, 3 and 15, and the time 93005 into 9, 30 and 5. An impossible date
    // or time, such as 20230230, gives an invalid QDateTime.
    const QDate d(date / 10000, date % 10000 / 100, date % 100);
    const QTime t(time / 10000, time % 10000 / 100, time % 100, 0);
    if (!d.isValid() || !t.isValid())
        return {};
    return QDateTime(d, t, Qt::LocalTime);
}

int UCUtility::getRecordDateByIntFromData(QDate date)
{
    // The reverse of the date split in getDateTimeFromInt. An invalid QDate gives 0, because its
    // year, month and day all read as 0.
    return date.year() * 10000 + date.month() * 100 + date.day();
}

int UCUtility::compVersion(QString current, QString other)
{
    // Brings both spellings to one form: "1.2 Update 3" becomes "1.2.3". Empty parts are kept, so
    // they count towards the length compared below.
    auto parts = [](QString v) {
        v = v.toLower();
        v.remove(QLatin1Char(' '));
        v.replace(QLatin1String("update"), QLatin1String("."));
        return v.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    };
    const QStringList a = parts(current);
    const QStringList b = parts(other);
    // The number of parts decides before any value is compared: "2.0" against "1.9.9" gives -2,
    // although its first part is larger.
    if (a.size() != b.size())
        return a.size() < b.size() ? -2 : -3;
    for (int i = 0; i < a.size(); ++i) {
        // Parts compare as numbers, so 10 is above 9; a part that is not a number counts as 0.
        const int x = a.at(i).toInt(nullptr, 10);
        const int y = b.at(i).toInt(nullptr, 10);
        if (x != y)
            return x < y ? 1 : -1;
    }
    return 0;
}

// ---- text log and paths ----

void UCUtility::writeLog(QString text)
{
    const QString folder = QDir::homePath() + "/" + appName + "/log";
    const QString path = folder + QString("/%1_log_%2.txt").arg(appName, QDate::currentDate().toString("yyyyMMdd"));
    // A fresh home has no log folder yet; without it every line would be lost.
    QDir().mkpath(folder);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    QTextStream out(&file);
    // The file is opened without QIODevice::Text, so the line ending is written as it stands on
    // every platform.
    out << "[" << QTime::currentTime().toString("hh:mm:ss") << "] " << text << "\r\n";
}

QString UCUtility::addLastSlash(QString path)
{
    // An empty path stays empty; with a slash added it would name the root folder.
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return path;
    return path + "/";
}

QString UCUtility::addLastExt(QString path)
{
    if (path.isEmpty() || path.endsWith(QLatin1String(".app")))
        return path;
    return path + ".app";
}

QString UCUtility::addFileNumber(QString name)
{
    // Brackets or dots in folder names must not count.
    const int slash = name.lastIndexOf(QLatin1Char('/'));
    // Without a slash the index is -1, so the folder is empty and the file part is the whole name.
    const QString folder = name.left(slash + 1);
    const QString file = name.mid(slash + 1);

    const int dot = file.lastIndexOf(QLatin1Char('.'));
    const int open = file.lastIndexOf(QLatin1Char('('));
    const int close = file.lastIndexOf(QLatin1Char(')'));
    const QString extension = dot >= 0 ? file.mid(dot) : QString();
    // The stem stops at the last opening bracket, else at the last dot: "a(2).txt" gives stem "a"
    // and number 3, hence "a(3).txt", while "b.tar.gz" becomes "b.tar(2).gz".
    const QString stem = open >= 0 ? file.left(open) : dot >= 0 ? file.left(dot) : file;
    int number = 2;
    if (open >= 0 && close > open)
        number = file.mid(open + 1, close - open - 1).toInt() + 1;
    // The three texts go in with one arg call, so a "%2" within the stem is not replaced.
    return folder + QString("%1(%2)%3").arg(stem, QString::number(number), extension);
}

// ---- hexadecimal ----

void UCUtility::hex2char(char* out, unsigned char value)
{
    static const char digits[] = "0123456789abcdef";
    if (!out)
        return;
    out[0] = digits[value >> 4];
    out[1] = digits[value & 0x0F];
}

char* UCUtility::hex2str(const char* in, int length, char* out, int capacity)
{
    // The doubling is done in 64 bits, since 2 * length can overflow an int.
    if (!out || length < 0 || (length > 0 && !in) || qint64(capacity) < 2 * qint64(length))
        return nullptr;
    for (int i = 0; i < length; ++i)
        hex2char(out + 2 * i, uchar(in[i]));
    // The terminator is written only if there is room: three input bytes fit a capacity of 6
    // without one, and from 7 on the text is terminated.
    if (qint64(capacity) > 2 * qint64(length))
        out[2 * length] = '\0';
    return out;
}

int UCUtility::char2hex(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // One above the largest digit value, which str2hex takes as the mark of a bad character.
    return 16;
}

char* UCUtility::str2hex(const char* in, int length, char* out, int capacity)
{
    if (!in || !out || length <= 0 || length % 2 != 0 || 2 * qint64(capacity) < qint64(length))
        return nullptr;
    for (int i = 0; i < length; i += 2) {
        const int high = char2hex(in[i]);
        const int low = char2hex(in[i + 1]);
        // Bytes converted before the bad character have already been written to out, so a caller
        // must discard the buffer when null comes back.
        if (high > 15 || low > 15)
            return nullptr;
        out[i / 2] = char((high << 4) | low);
    }
    // Points just past the last byte written, not at the start as hex2str does; subtracting out
    // gives the byte count.
    return out + length / 2;
}

// ---- account rules ----

namespace {

// These tests cover ASCII alone, unlike QChar's own, so accented letters and other scripts' digits
// belong to no class.
bool isDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }
bool isUpper(QChar c) { return c.unicode() >= 'A' && c.unicode() <= 'Z'; }
bool isLower(QChar c) { return c.unicode() >= 'a' && c.unicode() <= 'z'; }
bool isLetter(QChar c) { return isUpper(c) || isLower(c); }
// The range check comes before the cast, which would turn U+0121 into "!". Zero is excluded
// because strchr also finds the terminator.
bool isOneOf(QChar c, const char* set) { return c.unicode() < 128 && c.unicode() && std::strchr(set, char(c.unicode())); }

const char kIdForbidden[] = "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";
// The two password sets share no character and together hold the same ASCII punctuation as
// kIdForbidden. Keep them disjoint, or a character would count as special and still be refused.
const char kPasswordSpecial[] = "!#(),-.@^_";
const char kPasswordForbidden[] = "\"$%&'*+/:;<=>?[\\]`{|}~";

bool hasFourEqual(const QString& s)
{
    for (int i = 0; i + 3 < s.size(); ++i)
        if (s[i] == s[i + 1] && s[i] == s[i + 2] && s[i] == s[i + 3])
            return true;
    return false;
}

// Finds runs such as "1234" or "abcd"; descending ones do not count. The class test rejects
// neighbours in code order that cross a class, such as "/012".
bool hasFourAscending(const QString& s)
{
    for (int i = 0; i + 3 < s.size(); ++i) {
        bool run = true;
        for (int k = 1; k < 4 && run; ++k)
            run = s[i + k].unicode() == s[i].unicode() + k;
        if (!run)
            continue;
        auto all = [&](bool (*cls)(QChar)) { return cls(s[i]) && cls(s[i + 1]) && cls(s[i + 2]) && cls(s[i + 3]); };
        if (all(isDigit) || all(isUpper) || all(isLower))
            return true;
    }
    return false;
}

} // namespace

int UCUtility::checkAccountLaw(QString id, QString password)
{
    // Under this branding profile no rule applies, and even an empty id or password gives 0.
    if (configuration.getOEMString(-1).contains(QLatin1String("vorn")))
        return 0;

    if (id.isEmpty())
        return 1;
    if (id.size() < 5 || id.size() > 16)
        return 3;
    if (id.contains(QLatin1Char(' ')))
        return 4;
    bool idLetter = false;
    for (QChar c : id) {
        if (isOneOf(c, kIdForbidden))
            return 5;
        idLetter = idLetter || isLetter(c);
    }
    // An id of digits alone shares code 5 with forbidden characters.
    if (!idLetter)
        return 5;

    if (password.isEmpty())
        return 6;
    // Relies on the empty id having been refused above, since every string contains the empty one.
    if (password.contains(id))
        return 8;
    if (password.size() < 8 || password.size() > 12)
        return 9;
    if (password.contains(QLatin1Char(' ')))
        return 10;
    if (hasFourEqual(password))
        return 11;
    if (hasFourAscending(password))
        return 12;

    bool digit = false, letter = false, special = false;
    for (QChar c : password) {
        digit = digit || isDigit(c);
        letter = letter || isLetter(c);
        special = special || isOneOf(c, kPasswordSpecial);
    }
    // Up to 10 characters need all three classes, 11 or 12 need two: "hello793" has two and gives
    // 14, while "hellohello7" is long enough to pass.
    const int classes = int(digit) + int(letter) + int(special);
    if (password.size() >= 11 && classes < 2)
        return 13;
    if (password.size() <= 10 && classes < 3)
        return 14;
    // Checked last, so "hello79$" gives 14 rather than 15: the "$" counts in no class, and the
    // class rule fails first.
    for (QChar c : password)
        if (isOneOf(c, kPasswordForbidden))
            return 15;
    return 0;
}

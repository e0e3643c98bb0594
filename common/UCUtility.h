// Small helpers shared by both programs, and the only entry to the system's ciphers. The window
// helpers (message box, screens) are in UCWidgetUtility, in common/widgets.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

#include "SYSLOG.h"

class CppSQLite3DB;

class UCUtility
{
public:
    UCUtility();
    virtual ~UCUtility();

    // Text cipher under the configured keys (CCipherKeys).
    static QString crypt_encode(QString text);
    static bool is_crypt_decode(QString text);
    static QString crypt_decode(QString text);
    // Also copies the UTF-8 text into out, a field of CRYPT_FIELD_SIZE bytes: a longer text is cut
    // at the last whole character that fits, and out always ends with a zero byte. out may be null.
    static QString crypt_decode(QString text, char* out);
    static constexpr int CRYPT_FIELD_SIZE = 128;

    // Blowfish under the configured key, for password fields and protected frames.
    static QByteArray blowfish_encode(QByteArray data);
    static QByteArray blowfish_decode(QByteArray data);

    // Kept for callers of the XOR helpers: both give an empty array whatever the input.
    static QByteArray xor_encode(QByteArray data);
    static QByteArray xor_decode(QByteArray data);

    // Seals a .csv file with a sidecar holding its SHA-256 ("csv" in the path becomes "hmac");
    // a path without "csv" is left unsealed. compareHMAC checks a file against a given seal file.
    static void makeHMAC(QString path);
    static bool compareHMAC(QString path, QString seal);

    // The text with break chances inside long words (paths, names), so that a word-wrapping
    // label can break it where it has no blank; it reads the same.
    static QString breakableText(const QString& text);

    static QString base64_encode(QString text);
    // Decodes the zero-terminated Base64 text in (characters outside the alphabet are skipped) into
    // out, up to the first zero byte of the result and cut to capacity - 1 bytes; out always ends
    // with a zero byte when capacity is at least 1. Returns the number of bytes before that zero.
    static int base64_decode(const char* in, char* out, int capacity);

    // Date yyyymmdd and time hhmmss integers.
    static QDateTime getDateTimeFromInt(int date, int time);
    static int getRecordDateByIntFromData(QDate date);

    // 1: other is newer, -1: current is newer, 0: equal, -2/-3: current has fewer/more parts.
    static int compVersion(QString current, QString other);

    // One line of the daily text log in $HOME/<appName>/log (the folder is not created).
    static void writeLog(QString text);

    static QString addLastSlash(QString path);
    static QString addLastExt(QString path);
    // name.ext -> name(2).ext, name(n).ext -> name(n+1).ext; only the file name part is looked at.
    static QString addFileNumber(QString name);

    static void hex2char(char* out, unsigned char value);
    static char* hex2str(const char* in, int length, char* out, int capacity);
    static int char2hex(char c);
    static char* str2hex(const char* in, int length, char* out, int capacity);

    // 0 when the id and password pass the account rules, else the code of the first failed rule.
    static int checkAccountLaw(QString id, QString password);

    // Rows of the monthly log database (CDBLogManager); errors are logged and dropped.
    static void writeLog(CppSQLite3DB* db, SYSLOG::SYSLOG_TYPE type, QString user, QString siteName,
                         QString siteIp, int channel, QString mac);
    static void writeLog(CppSQLite3DB* db, SYSLOG::SYSLOG_TYPE type, QString user, QString siteName,
                         QString siteIp, int channel, QDateTime requestTime);
    static void writeLog(CppSQLite3DB* db, QString user, QString text);
};

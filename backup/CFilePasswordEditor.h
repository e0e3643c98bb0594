// Reads and rewrites the password of one .ssf file, kept in the AUTH record of its header.
// Adding a password inserts a record and so rewrites the file through "<path>_temp", which
// replaces the file only once it is complete; changing or clearing rewrites the header's bytes in
// place. A file is changed only when its header reads back byte for byte from its records, so
// whatever the writer cannot reproduce is refused instead of lost. A failure leaves the file as it
// was: the temporary file is removed, and bytes written in place are checked and put back.
#pragma once

#include "KESWIN_STRUCTURE.h"

#include <QByteArray>
#include <QString>

class QFile;

class CFilePasswordEditor
{
public:
    enum class Result {
        Protected,         // has a password (a file that has one is never given another)
        Open,              // has no password
        Encrypted,         // a password was added
        Changed,           // the password was replaced
        Cleared,           // the password was removed
        Mismatch,          // the current password given is not the file's
        NotProtected,      // change or clear asked of a file without password: left alone
        // Errors: the file is as it was.
        OpenFailed,
        ReadOnly,
        ShortHeader,       // the file ends inside its header
        DamagedHeader,     // no header tag, too long, or records that do not end with a data unit
        UnsupportedHeader, // records the writer would not reproduce
        HeaderFull,        // no room left in the header for the password record
        TempFailed,        // the temporary file cannot be made beside the file
        ReadFailed,
        WriteFailed,
        ReplaceFailed,
    };

    static constexpr int AUTH_LENGTH = 53;
    static constexpr quint8 AUTH_BODY_LENGTH = 40;
    // ORed into the file properties' protection word when a password is added; no reader tests it.
    static constexpr quint32 PASSWORD_MARKER = 0x00000100u;
    static constexpr int WORK_BUFFER_SIZE = 4 * 1024 * 1024;
    static QString tempPath(const QString& path) { return path + QStringLiteral("_temp"); }

    static bool isError(Result result) { return result >= Result::OpenFailed; }
    static bool isProtected(const KESWIN_STRUCTURE::HEADERUNIT& header);

    // Protected, Open or an error; only the header has to be readable.
    static Result scan(const QString& path);
    // work: the copy buffer, reused from file to file (WORK_BUFFER_SIZE bytes when empty).
    static Result setPassword(const QString& path, const QString& password, QByteArray& work);
    // clear: remove the password instead of storing newPassword.
    static Result changePassword(const QString& path, const QString& current, const QString& newPassword, bool clear);

    // Reads the header from offset 0 and checks that it can be rewritten faithfully; raw gets
    // its 40 + N bytes. Returns Open on success, else the error.
    static Result readHeader(QFile& file, KESWIN_STRUCTURE::HEADERUNIT* header, QByteArray* raw);

private:
    static Result readHeaderOnly(QFile& file, KESWIN_STRUCTURE::HEADERUNIT* header, QByteArray* raw);
    static bool syncToDisk(QFile& file);
};

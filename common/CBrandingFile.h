// Reader of the branding file beside the executable: an enciphered "oem_" and the branding code.
#pragma once

#include <QString>

class CBrandingFile
{
public:
    enum class Status {
        Ok,
        Missing, // no file at the path
        Corrupt, // unreadable, not a cipher text, or (at start-up) deciphers to nothing
    };

    enum class Mode {
        // What each program's start-up needs: an empty deciphered text is corrupt.
        StartUp,
        // What the site database manager needs: an empty deciphered text is code 0.
        Lenient,
    };

    struct Result {
        Status status = Status::Missing;
        int code = 0; // meaningful only when status is Ok
        bool ok() const { return status == Status::Ok; }
    };

    // The folder of the executable followed by "/ostrel.dat".
    static QString defaultPath();

    static Result read(const QString& path, Mode mode = Mode::StartUp);
    static Result read(Mode mode = Mode::StartUp) { return read(defaultPath(), mode); }

    // The branding code of a deciphered plain text: every "oem_" removed, the rest in base 10
    // (0 when it is no number).
    static int codeOf(const QString& plainText);
};

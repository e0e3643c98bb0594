// Runs a block of a test as an unprivileged user, so that file permissions bind also when the
// suite runs as root (as in CI containers): as root the effective user becomes "nobody" for the
// scope, and the test folders are opened up so that it can reach them.
#pragma once

#include <QFile>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

class Unprivileged
{
public:
    static constexpr uid_t NOBODY = 65534;

    Unprivileged()
    {
        if (::geteuid() == 0) {
            m_switched = ::setegid(NOBODY) == 0 && ::seteuid(NOBODY) == 0;
        }
    }
    ~Unprivileged()
    {
        if (m_switched) {
            if (::seteuid(0) != 0 || ::setegid(0) != 0)
                std::abort();
        }
    }
    Unprivileged(const Unprivileged&) = delete;
    Unprivileged& operator=(const Unprivileged&) = delete;

    // Makes path and every folder above it up to (not including) "/" reachable by others.
    static void openUp(const QString& path)
    {
        QString p = path;
        while (p.size() > 1) {
            struct stat st;
            if (::stat(QFile::encodeName(p).constData(), &st) == 0 && S_ISDIR(st.st_mode))
                ::chmod(QFile::encodeName(p).constData(), st.st_mode | 0711);
            const int slash = p.lastIndexOf('/');
            if (slash <= 0)
                break;
            p = p.left(slash);
        }
    }
    static bool chmodPath(const QString& path, mode_t mode)
    {
        return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
    }

private:
    bool m_switched = false;
};

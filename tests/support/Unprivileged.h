// Runs a block of a test as an unprivileged user, so that file permissions bind also when the
// suite runs as root (as in CI containers): as root the effective user becomes "nobody" for the
// scope, and the test folders are opened up so that it can reach them.
// glibc changes the user of every thread, each answering a signal, and waits for them all: one
// that cannot answer (signals blocked at the system-call level) leaves the test hanging. Where
// other threads may run (TBB's workers, engine threads), inChild changes it in a forked child,
// which has a single thread.
// A test that needs the user calls REQUIRE_UNPRIVILEGED() first: where root cannot become that
// user (no such user, a user namespace without it) the test fails under CI and skips otherwise.
#pragma once

#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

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

    // Runs work as the unprivileged user in a forked child and gives what it returned (0 to 254),
    // or -1 when the child could not change its user, died, or took longer than timeoutMs (it is
    // killed). Only files and that number come back: no test assertions inside work.
    static int inChild(const std::function<int()>& work, int timeoutMs = 60000)
    {
        constexpr int NOT_RUN = 255;
        const pid_t pid = ::fork();
        if (pid < 0)
            return -1;
        if (pid == 0) {
            Unprivileged user; // the child's only thread: nothing else to reach
            const int code = ::geteuid() != 0 ? work() % NOT_RUN : NOT_RUN;
            ::_exit(code); // the test program's exit handlers are not the child's to run
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        int status = 0;
        pid_t done = 0;
        while ((done = ::waitpid(pid, &status, WNOHANG)) == 0 || (done < 0 && errno == EINTR)) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (done != pid || !WIFEXITED(status) || WEXITSTATUS(status) == NOT_RUN)
            return -1;
        return WEXITSTATUS(status);
    }

    // Whether blocks can run as a user without root's rights: a run that is not root is one
    // already; root needs the unprivileged user and the right to become it.
    static bool available()
    {
        static const bool can = [] {
            if (::geteuid() != 0)
                return true;
            if (!::getpwuid(NOBODY))
                return false;
            const pid_t pid = ::fork();
            if (pid < 0)
                return false;
            if (pid == 0)
                ::_exit(::setegid(NOBODY) == 0 && ::seteuid(NOBODY) == 0 ? 0 : 1);
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }();
        return can;
    }

    // The environment for a fresh program started as the unprivileged user (exec after inChild):
    // this one's, with the sanitizers' suppression files copied into folder (the clone they come
    // from may be out of that user's reach) and TMPDIR at a folder of that user's own in it.
    // Returns an empty list when the copies cannot be made.
    static std::vector<std::string> childEnvironment(const QString& folder)
    {
        std::vector<std::string> env;
        const QString tmp = folder + "/tmp";
        if (!QDir().mkpath(tmp))
            return env;
        openUp(folder);
        if (::geteuid() == 0 && ::chown(QFile::encodeName(tmp).constData(), NOBODY, NOBODY) != 0)
            return env;
        int copies = 0;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (entry.rfind("TMPDIR=", 0) == 0)
                continue;
            const std::size_t eq = entry.find('=');
            const std::string name = entry.substr(0, eq);
            if (eq == std::string::npos || name.size() < 9 || name.compare(name.size() - 8, 8, "_OPTIONS") != 0) {
                env.push_back(entry);
                continue;
            }
            QStringList options = QString::fromStdString(entry.substr(eq + 1)).split(':');
            for (QString& option : options) {
                if (!option.startsWith(QLatin1String("suppressions=")))
                    continue;
                const QString copy = folder + QStringLiteral("/%1.supp").arg(++copies);
                if (!QFile::copy(option.mid(int(std::strlen("suppressions="))), copy) || !chmodPath(copy, 0644))
                    return {};
                option = QStringLiteral("suppressions=") + copy;
            }
            env.push_back(name + "=" + options.join(':').toStdString());
        }
        env.push_back("TMPDIR=" + tmp.toStdString());
        return env;
    }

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

// Skips the calling test where no block can run as the unprivileged user, or fails it under CI.
#define REQUIRE_UNPRIVILEGED()                                                                           \
    do {                                                                                                 \
        if (!Unprivileged::available()) {                                                                \
            if (TestEnvironment::strict())                                                               \
                FAIL() << "root cannot become the unprivileged user (uid 65534) here";                   \
            GTEST_SKIP() << "root cannot become the unprivileged user (uid 65534) here";                 \
        }                                                                                                \
    } while (false)

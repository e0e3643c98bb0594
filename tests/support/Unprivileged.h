// Runs a block of a test as an unprivileged user, so that file permissions bind also when the
// suite runs as root (as in CI containers): as root the effective user becomes "nobody" for the
// scope, and the test folders are opened up so that it can reach them.
// glibc changes the user of every thread, each answering a signal, and waits for them all: one
// that cannot answer (signals blocked at the system-call level) leaves the test hanging. Where
// other threads may run (TBB's workers, engine threads), inChild changes it in a forked child,
// which has a single thread.
#pragma once

#include <QFile>
#include <QString>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

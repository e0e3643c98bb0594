/*
 * Runs an X server as a child process, with openbox on it when asked, and points DISPLAY at it.
 * start() learns the display number through a pipe, then waits for a file that openbox's start-up
 * command creates. Both process ids live in globals shared with stop(), so there is one server at
 * a time and a second start() needs a stop() before it. When a step fails after the server has
 * been launched, start() calls stop() itself.
 */
#include "XvfbServer.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace XvfbServer {

namespace {

pid_t g_server = -1;
pid_t g_manager = -1;

// Starts a program found on PATH with its output silenced; it inherits the open descriptors and
// ends with this program, also when a test aborts it.
pid_t spawn(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // The kernel sends this signal when the thread that forked ends, so start() belongs on a
        // thread that outlives the server.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent may have died before prctl() took effect; the signal would then never come.
        if (getppid() != parent)
            _exit(127);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        execvp(argv[0], argv.data());
        // Reached only when execvp() fails. The caller still holds a valid pid and notices through
        // the closed pipe or the early exit.
        _exit(127);
    }
    return pid;
}

// Gives the process five seconds after SIGTERM, then kills it, and reaps it either way. Resetting
// pid makes a repeated call do nothing.
void end(pid_t& pid)
{
    if (pid <= 0)
        return;
    // A window manager whose server went first may not come to its signal handler.
    kill(pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (waitpid(pid, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid = -1;
}

// A true answer has also reaped the child, so its pid must not be signalled afterwards.
bool exited(pid_t pid)
{
    return waitpid(pid, nullptr, WNOHANG) == pid;
}

} // namespace

bool start(const std::string& size, std::string* why, bool openbox)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        *why = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    // The server writes its display number to the pipe once it takes connections.
    g_server = spawn({"Xvfb", "-displayfd", std::to_string(pipeFds[1]), "-screen", "0", size + "x24", "-nolisten",
                      "tcp", "-noreset"});
    // With the parent's write end closed, read() returns 0 as soon as Xvfb dies, instead of the
    // loop waiting out its deadline.
    close(pipeFds[1]);
    if (g_server < 0) {
        close(pipeFds[0]);
        *why = "Xvfb cannot be started";
        return false;
    }
    std::string number;
    // One limit for both programs: openbox gets what the server left of the 60 seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The number can arrive in pieces; only the line break shows it is complete.
    while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{pipeFds[0], POLLIN, 0};
        if (poll(&p, 1, 200) > 0) {
            char buffer[32];
            const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            number.append(buffer, size_t(n));
        }
    }
    close(pipeFds[0]);
    if (number.find('\n') == std::string::npos) {
        *why = "Xvfb did not report its display";
        stop();
        return false;
    }
    number.erase(number.find('\n'));
    const std::string display = ":" + number;
    setenv("DISPLAY", display.c_str(), 1);
    if (!openbox)
        return true;

    // The window manager runs its start-up command once it manages the screen.
    const char* home = std::getenv("HOME");
    const std::string ready = std::string(home && *home ? home : "/tmp") + "/openbox-ready-" + number;
    // A file left by an earlier run on the same display number would end the wait below at once.
    unlink(ready.c_str());
    g_manager = spawn({"openbox", "--sm-disable", "--startup", "touch " + ready});
    if (g_manager < 0) {
        *why = "openbox cannot be started";
        stop();
        return false;
    }
    struct stat st;
    while (stat(ready.c_str(), &st) != 0) {
        if (std::chrono::steady_clock::now() > deadline || exited(g_manager)) {
            *why = "openbox did not come up";
            g_manager = -1;
            stop();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

void stop()
{
    end(g_manager);
    end(g_server);
}

} // namespace XvfbServer

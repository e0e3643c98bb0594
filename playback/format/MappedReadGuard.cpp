#include "MappedReadGuard.h"

#include <atomic>
#include <csetjmp>
#include <csignal>
#include <cstring>
#include <mutex>

#include <pthread.h>

namespace {

thread_local sigjmp_buf* volatile t_jump = nullptr;
struct sigaction g_previous;

void onSigbus(int sig, siginfo_t* info, void* context)
{
    if (sigjmp_buf* jump = t_jump) {
        t_jump = nullptr;
        siglongjmp(*jump, 1);
    }
    // Not a guarded copy: hand the fault on as if this handler were not there.
    if (g_previous.sa_flags & SA_SIGINFO) {
        if (g_previous.sa_sigaction) {
            g_previous.sa_sigaction(sig, info, context);
            return;
        }
    } else if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
        g_previous.sa_handler(sig);
        return;
    }
    signal(sig, SIG_DFL);
    raise(sig);
}

void install()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_sigaction = onSigbus;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        sigaction(SIGBUS, &action, &g_previous);
    });
}

} // namespace

bool MappedReadGuard::run(void (*fn)(void*), void* context)
{
    install();
    sigjmp_buf jump;
    // The signal mask is not saved (that would cost a system call); after a fault the
    // handler's blocking of SIGBUS is undone by hand.
    if (sigsetjmp(jump, 0) != 0) {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGBUS);
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
        return false;
    }
    sigjmp_buf* volatile outer = t_jump;
    t_jump = &jump;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    fn(context);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    t_jump = outer;
    return true;
}

#pragma once
// Counts the engine threads this code base has started and whose work has not yet ended, by
// kind, so that owners' teardown can be checked without reading the process's thread list
// (which other code and a loaded machine change).

#include <atomic>
#include <system_error>
#include <thread>
#include <utility>

class CThreadLedger
{
public:
    enum Kind {
        SiteClock,
        SiteAudio,
        SiteControl,
        Decode,
        SourceScan,
        SourcePump,
        NetworkService,
        KeepAlive,
        IndexBuild,
        KindCount
    };

    // Starts a thread running fn, counted under kind until fn has returned (or thrown).
    // A thread that cannot be created throws std::system_error as std::thread does and is
    // not counted.
    template <typename Fn>
    static std::thread spawn(Kind kind, Fn&& fn)
    {
        started(kind);
        try {
            return std::thread([kind, body = std::forward<Fn>(fn)]() mutable {
                Ending ending{kind};
                body();
            });
        } catch (...) {
            ended(kind);
            throw;
        }
    }

    // Threads of that kind (or of every kind) whose work has not ended.
    static int running(Kind kind);
    static int running();

private:
    struct Ending {
        Kind kind;
        ~Ending() { ended(kind); }
    };
    static void started(Kind kind);
    static void ended(Kind kind);
};

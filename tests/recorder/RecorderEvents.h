// Collects what a recorder connection reports through its callbacks (on the network and
// keep-alive threads), so that tests can wait for it on their own thread. After seal() any
// further callback is counted as late: nothing may arrive once a site is destroyed.
#pragma once

#include "BACKUPSITEPARAM.h"
#include "BACKUPSOURCEPARAM.h"
#include "WaitFor.h"

#include <QCryptographicHash>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// Turns a connection's callbacks into stored copies that a test can wait for and inspect. bind()
// points the parameter callbacks at handlers that store their arguments under one lock and then
// wake waitFor(), which tests its predicate under that same lock. Each callback also passes
// through a Running guard, which counts it as in progress and, once seal() was called, as late.
// The object must outlive the connection bound to it, because the callbacks hold its address.
class RecorderEvents
{
public:
    struct Error
    {
        int siteId = 0;
        int channels = 0;
        int code = 0;
        std::string text;
        // Text is stored as an empty string for a null pointer, so this flag keeps null apart from
        // a real empty text.
        bool nullText = false;
        int type = 0;
        long long owner = 0;
    };

    struct Stream
    {
        QByteArray bytes;
        unsigned total = 0;
        int chunks = 0;
        int largestChunk = 0;
        int nullChunks = 0;
        // A total of 10 is complete after chunks of 4 and 6 bytes. A total of 0, also the default,
        // counts as complete with no bytes at all.
        bool complete() const { return unsigned(bytes.size()) >= total; }
    };

    // Binds the owner callbacks a backup page or schedule unit binds.
    void bind(BACKUPSITEPARAM& p)
    {
        p.loginResultCallback = [this](LOGIN_RESULT* r) { onLogin(r); };
        p.errorCallback = [this](int s, int c, int code, char* t, int type, long long owner) {
            onError(s, c, code, t, type, owner);
        };
        p.calendarCallback = [this](CALENDARDATA* c) { onCalendar(c); };
        p.fileIndexCallback = [this](std::vector<FILE_INDEX>* v) { onFileIndex(v); };
        p.backupStreamCallback = [this](int ch, char* d, int n, unsigned total, int x) {
            onStream(ch, d, n, total, x);
        };
        p.refusalCallback = [this](uint32_t reply, uint32_t status, int channel) {
            record([&] { refusals.push_back({reply, status, channel}); });
        };
    }

    // Unlike the site overload, this one binds the two recorded-time callbacks and no refusal
    // callback, so refusals stays empty for such a connection.
    void bind(BACKUPSOURCEPARAM& p)
    {
        p.loginResultCallback = [this](LOGIN_RESULT* r) { onLogin(r); };
        p.errorCallback = [this](int s, int c, int code, char* t, int type, long long owner) {
            onError(s, c, code, t, type, owner);
        };
        p.calendarCallback = [this](CALENDARDATA* c) { onCalendar(c); };
        p.fileIndexCallback = [this](std::vector<FILE_INDEX>* v) { onFileIndex(v); };
        p.backupStreamCallback = [this](int ch, char* d, int n, unsigned total, int x) {
            onStream(ch, d, n, total, x);
        };
        p.oldestRecordedTimeCallback = [this](int d, int t) { record([&] { oldest.push_back({d, t}); }); };
        p.latestRecordedTimeCallback = [this](int d, int t) { record([&] { latest.push_back({d, t}); }); };
    }

    // Runs on the network thread after a chunk was stored, outside the lock (e.g. to close the
    // channel as a schedule unit does).
    std::function<void(int channel, const Stream&)> onChunk;

    // The predicate runs with the lock held and must not call read() or waitFor(), since the mutex
    // is not recursive. It is tested before the first sleep, so an event that came earlier still
    // counts. The result is false if the predicate does not hold when the time is up.
    template <class Pred>
    bool waitFor(Pred pred, int timeoutMs = kEngineWaitMs)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::milliseconds(waitLimit(timeoutMs)), [&] { return pred(*this); });
    }

    // What arrives from now on is a fault of the connection.
    void seal() { m_sealed = true; }
    void unseal() { m_sealed = false; }
    int lateCalls() const { return m_late; }
    int callsRunning() const { return m_running; }

    // The plain auto return type drops references, so the caller gets a copy that stays valid
    // after the lock is released.
    template <class F>
    auto read(F f)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return f(*this);
    }

    static QByteArray sha256(const QByteArray& bytes)
    {
        return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    }

    // Guarded by the lock: read them in waitFor predicates or through read().
    std::vector<LOGIN_RESULT> logins;
    std::vector<Error> errors;
    std::vector<CALENDARDATA> calendars;
    std::vector<std::vector<FILE_INDEX>> fileIndexes;
    std::map<int, Stream> streams;
    std::vector<std::pair<int, int>> oldest, latest;
    struct Refusal
    {
        uint32_t reply, status;
        int channel;
    };
    std::vector<Refusal> refusals;
    int streamLastArgument = 0;

private:
    // Counts before the lock is taken, so a callback that is still waiting for it already shows in
    // callsRunning(). One that entered before seal() is not late, but a test can see it is still
    // running.
    struct Running
    {
        RecorderEvents& e;
        explicit Running(RecorderEvents& events) : e(events)
        {
            ++e.m_running;
            if (e.m_sealed)
                ++e.m_late;
        }
        ~Running() { --e.m_running; }
    };

    // The lambdas passed here may capture arguments by reference, because they run before record()
    // returns.
    template <class F>
    void record(F f)
    {
        Running running(*this);
        {
            std::lock_guard<std::mutex> lock(m_lock);
            f();
        }
        m_changed.notify_all();
    }

    void onLogin(LOGIN_RESULT* r)
    {
        record([&] { logins.push_back(*r); });
    }

    void onError(int s, int c, int code, char* t, int type, long long owner)
    {
        record([&] { errors.push_back({s, c, code, t ? t : "", t == nullptr, type, owner}); });
    }

    void onCalendar(CALENDARDATA* c)
    {
        record([&] { calendars.push_back(*c); });
    }

    void onFileIndex(std::vector<FILE_INDEX>* v)
    {
        record([&] { fileIndexes.push_back(*v); });
    }

    // Does not go through record(), because it needs a snapshot of the stream for onChunk and must
    // keep the Running guard alive until onChunk has returned.
    void onStream(int channel, char* data, int length, unsigned total, int last)
    {
        Running running(*this);
        Stream copy;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            Stream& s = streams[channel];
            s.total = total;
            ++s.chunks;
            if (data)
                s.bytes.append(data, length);
            else
                ++s.nullChunks;
            s.largestChunk = std::max(s.largestChunk, length);
            streamLastArgument = last;
            copy = s;
        }
        m_changed.notify_all();
        // Called without the lock, so the hook may itself use read(). The hook is read unguarded
        // here, so set it before callbacks can arrive.
        if (onChunk)
            onChunk(channel, copy);
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::atomic<bool> m_sealed{false};
    std::atomic<int> m_late{0};
    std::atomic<int> m_running{0};
};

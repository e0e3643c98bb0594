// The schedule engine's timers and its outside queries. The defaults are what users get; tests
// shorten the timers and answer the free-space query themselves.
#pragma once

#include "IBackupSource.h"

#include <QString>

#include <functional>

struct SCHEDULE_ENGINE_PARAM
{
    int downloadCheckMs = 5000;   // manager: each logged-in unit may start one more copy
    int maxFileCopy = 16;         // a unit with at most this many copies may start another
    int fileIndexMs = 60000;      // unit: the recorder's file indexes are listed again
    // A listing asks for the recorder's latest day and the next on every channel, and for at
    // most this many (day, channel) pairs before them not yet listed in the run.
    int maxEarlierIndexRequests = 128;
    // While earlier days are left unlisted, the next listing follows this soon after the
    // answers of the last one.
    int indexCatchUpMs = 5000;
    int fileCopyCheckMs = 60000;  // unit: copies are checked for data
    int stallChecks = 5;          // checks without data after which a copy counts as stalled
    int keepAliveMs = IBackupSource::DEFAULT_KEEPALIVE_MS; // recorder connection
    int loginLimitMs = IBackupSource::DEFAULT_LOGIN_LIMIT_MS; // recorder connection: login answer
    // After a refused login a site waits twice as long as before (from twice the check) before
    // it logs in again, up to this; a login or a changed site row ends the wait.
    int loginBackOffCeilingMs = 600000;
    // The site database; empty: the one in the user's home folder.
    QString dbPath;
    // Free bytes of the volume holding a path, asked on the scheduler thread; empty: the
    // volume's own figure.
    std::function<long long(const QString& path)> freeSpace;
};

// The folder where the player keeps what it learnt of a recorder (its recorded range, its time
// tables): one per recorder under the application's folder in the home folder, named by the MAC
// text the recorder reports.
#pragma once

#include <QString>

// Empty when the MAC text is no plain folder name (empty, "." or "..", or with a separator): the
// text comes from the recorder and must not lead outside the cache.
QString recorderCacheFolder(const QString& mac);

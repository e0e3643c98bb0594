// Where the player caches the recorded range of a recorder: a folder per recorder, named by its
// MAC text, under the application's folder in the home folder. The GUI thread asks for it.
#pragma once

#include <QString>

QString rangeCacheFolder(const QString& mac);

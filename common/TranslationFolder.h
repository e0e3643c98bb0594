// Where both programs look for their compiled translations, from the folder of the executable.
#pragma once

#include <QString>

// The installed bundle's "../res/lang" when it holds the file `name`.qm, else "res/lang" beside
// the executable (the build tree's layout).
QString translationFolder(const QString& appDir, const QString& name);

// Shared set-up of every test program: a private HOME and a lazily created QApplication.
#pragma once

#include <QString>

namespace TestEnvironment {

// The temporary folder that stands in for the user's home folder during this run.
QString homeDir();

// A fresh empty folder under the temporary home, removed with it at exit.
QString makeTempDir(const QString& prefix = QStringLiteral("t"));

// True when the run must not skip tests for want of a display (CI=true).
bool strict();

} // namespace TestEnvironment

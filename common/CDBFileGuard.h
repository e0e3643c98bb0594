// Checks made before a database file is opened for writing, so that a file which is not an
// SQLite database is never written over, and the folders of the dated databases exist.
#pragma once

#include <QString>

class CDBFileGuard
{
public:
    // Empty when the path may be opened: no file yet, an empty file, or one that starts with
    // the SQLite header. Otherwise the reason, ready for the log.
    static QString checkFile(const QString& path);

    // Creates the folder that holds path; empty on success, else the reason.
    static QString makeFolder(const QString& path);
};

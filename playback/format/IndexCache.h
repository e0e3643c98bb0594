// Where the day index of a data file is kept: beside it, or, when its folder cannot be written
// (read-only backup media, another user's folder), in a cache folder under the user's data
// folder, one per source folder. Both are checked against their data file before they are used.
#pragma once

#include <QFileInfo>
#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

Q_DECLARE_LOGGING_CATEGORY(lcIndex)

class IndexCache
{
public:
    // The files of a folder matching filter (ignoring case), by name ignoring case.
    static QStringList filesOf(const QString& folder, const QString& filter);
    // $HOME/<appName>/indexes/<hash of the source folder's path>.
    static QString folderFor(const QString& sourceFolder);
    // The cached index of a data file: its name without the last three characters, then "ttx".
    static QString cachedPathFor(const QString& dataPath);

    // An index beside its data file is current unless it is older than the data file (the data
    // file grew or was replaced after the index was built). A cached one carries the data file's
    // own modification time: another file at the same path (other media) does not match it.
    // Neither is current when it cannot be read or holds no entries (a damaged one).
    static bool isCurrent(const QFileInfo& index, const QFileInfo& data);
    static bool isCurrentCached(const QFileInfo& cached, const QFileInfo& data);
    // Gives a cached index the data file's modification time.
    static bool stamp(const QString& cachedPath, const QFileInfo& data);

    // The index to read for a data file: besidePath (its index beside it, found by the caller
    // whatever the case of its name; may be empty) when current, else a current cached one,
    // else besidePath.
    static QString indexFor(const QString& dataPath, const QString& besidePath);
    // Whether the data file has a current index, beside it or cached.
    static bool hasCurrentIndex(const QString& dataPath, const QString& besidePath);

    // The index files of a folder, one per name, ordered by name ignoring case: each index beside
    // the data files, a current cached one in place of a stale or missing one. name is the name
    // the index has (or would have) beside its data file; path is where it is read.
    struct Listed {
        QString name;
        QString path;
    };
    static QList<Listed> indexesOf(const QString& folder, const QString& dataFilter = QStringLiteral("*.ssf"));
    // The paths of those that are read from the cache (the folder's own are found beside).
    static QStringList cachedIndexesOf(const QString& folder);
};

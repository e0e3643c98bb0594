/*
 * Maps each data file to the day index that should be read for it, choosing between one beside it
 * and one in a per-folder cache. Lookups go from the data path to a hashed cache folder, then
 * through a time and content check; the index beside the data file wins when both are current. The
 * folder listing applies the same choice to each matching data file and merges the results by
 * name. No state is held between calls, so each answer reflects the disk at that moment.
 */
#include "IndexCache.h"

#include "CConfiguration.h"
#include "KESWIN_STRUCTURE.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>

#include <algorithm>

Q_LOGGING_CATEGORY(lcIndex, "vantor.playback.index")

namespace {

QString stemOf(const QString& name)
{
    // Both extensions are four characters with the dot, so "A01.SSF" and "a01.ttx" both give "a01"
    // and pair up.
    return name.left(name.size() - 4).toLower();
}

} // namespace

QStringList IndexCache::filesOf(const QString& folder, const QString& filter)
{
    QDir dir(folder + "/");
    dir.setNameFilters({filter});
    dir.setFilter(QDir::Files);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    return dir.entryList();
}

QString IndexCache::folderFor(const QString& sourceFolder)
{
    const QFileInfo info(sourceFolder);
    const QString canonical = info.canonicalFilePath();
    // The canonical path is empty for a folder that does not exist; the cleaned absolute path then
    // still gives a stable key. Otherwise a link and its target share one cache folder.
    const QString key = canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex().left(20);
    return QDir::homePath() + "/" + appName + "/indexes/" + QString::fromLatin1(hash);
}

QString IndexCache::cachedPathFor(const QString& dataPath)
{
    const QFileInfo data(dataPath);
    const QString name = data.fileName();
    return folderFor(data.absolutePath()) + "/" + name.left(name.size() - 3) + "ttx";
}

bool IndexCache::isCurrent(const QFileInfo& index, const QFileInfo& data)
{
    // Equal times count as current. The entry check reads the file, so it comes last.
    return index.isFile() && data.isFile() && index.lastModified() >= data.lastModified()
        && KESWIN_STRUCTURE::OSTREL_TTXFILE::hasEntries(index.filePath());
}

bool IndexCache::isCurrentCached(const QFileInfo& cached, const QFileInfo& data)
{
    return cached.isFile() && data.isFile() && cached.lastModified() == data.lastModified()
        && KESWIN_STRUCTURE::OSTREL_TTXFILE::hasEntries(cached.filePath());
}

bool IndexCache::stamp(const QString& cachedPath, const QFileInfo& data)
{
    QFile file(cachedPath);
    // ReadWrite keeps the contents, where WriteOnly alone would truncate the index just written.
    return file.open(QIODevice::ReadWrite) && file.setFileTime(data.lastModified(), QFileDevice::FileModificationTime);
}

QString IndexCache::indexFor(const QString& dataPath, const QString& besidePath)
{
    const QFileInfo data(dataPath);
    if (!besidePath.isEmpty() && isCurrent(QFileInfo(besidePath), data))
        return besidePath;
    const QString cached = cachedPathFor(dataPath);
    if (isCurrentCached(QFileInfo(cached), data))
        return cached;
    return besidePath;
}

bool IndexCache::hasCurrentIndex(const QString& dataPath, const QString& besidePath)
{
    const QFileInfo data(dataPath);
    return (!besidePath.isEmpty() && isCurrent(QFileInfo(besidePath), data))
        || isCurrentCached(QFileInfo(cachedPathFor(dataPath)), data);
}

QList<IndexCache::Listed> IndexCache::indexesOf(const QString& folder, const QString& dataFilter)
{
    QList<Listed> out;
    for (const QString& name : filesOf(folder, QStringLiteral("*.ttx")))
        out.push_back({name, folder + "/" + name});
    QHash<QString, int> at;
    // Positions are stored, not pointers, because the list grows below.
    for (int i = 0; i < out.size(); ++i)
        at.insert(stemOf(out[i].name), i);
    // The cache is looked at only for folders that have one.
    if (!QFileInfo(folderFor(folder)).isDir())
        return out;
    bool added = false;
    for (const QString& name : filesOf(folder, dataFilter)) {
        const QString stem = stemOf(name);
        const QString dataPath = folder + "/" + name;
        const auto beside = at.constFind(stem);
        const QString besidePath = beside == at.constEnd() ? QString() : out[*beside].path;
        const QString path = indexFor(dataPath, besidePath);
        // Nothing current in the cache: a stale index beside the data file stays listed, and a
        // file with no index is left out.
        if (path.isEmpty() || path == besidePath)
            continue;
        if (beside != at.constEnd()) {
            out[*beside].path = path;
        } else {
            out.push_back({name.left(name.size() - 3) + "ttx", path});
            at.insert(stem, out.size() - 1);
            added = true;
        }
    }
    // Sorting invalidates the stored positions, so it must wait until the loop is done with them.
    if (added)
        std::stable_sort(out.begin(), out.end(), [](const Listed& a, const Listed& b) {
            return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
        });
    return out;
}

QStringList IndexCache::cachedIndexesOf(const QString& folder)
{
    QStringList out;
    // The closing slash limits the prefix match to files inside this cache folder.
    const QString cache = folderFor(folder) + "/";
    for (const Listed& listed : indexesOf(folder))
        if (listed.path.startsWith(cache))
            out << listed.path;
    return out;
}

/*
 * Looks at a path before SQLite opens it: checkFile reads the first 100 bytes and the size to tell
 * a database from another file, and makeFolder prepares the folder.
 */
#include "CDBFileGuard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString CDBFileGuard::checkFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    if (info.isDir())
        return QStringLiteral("%1 is a folder, not a database file").arg(path);
    if (info.size() == 0)
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString());
    static const char magic[] = "SQLite format 3";
    const QByteArray head = file.read(100);
    const QString refused = QStringLiteral("%1 is not an SQLite database (or is truncated); it is left unchanged").arg(path);
    // sizeof counts the closing zero, so all 16 bytes of the SQLite signature are compared.
    if (head.size() < 100 || !head.startsWith(QByteArray(magic, sizeof magic)))
        return refused;
    // SQLite takes a file shorter than one page for an empty database and would write over it;
    // a database is always made of whole pages.
    const int raw = (static_cast<unsigned char>(head[16]) << 8) | static_cast<unsigned char>(head[17]);
    // The stored value 1 stands for 65536, which two bytes cannot hold. Bytes 0x10 0x00 give 4096:
    // a file of 12288 bytes is three pages and passes, one of 10000 leaves 1808 over and is
    // refused.
    const qint64 pageSize = raw == 1 ? 65536 : raw;
    // The lower limit is tested first, which also keeps a zero away from the division.
    if (pageSize < 512 || info.size() < pageSize || info.size() % pageSize != 0)
        return refused;
    return {};
}

QString CDBFileGuard::makeFolder(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (QFileInfo(folder).isDir())
        return {};
    if (!QDir().mkpath(folder))
        return QStringLiteral("the folder %1 cannot be created").arg(folder);
    return {};
}

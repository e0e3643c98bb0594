// Folder and file names of scheduled backups.
#include "CBackupPaths.h"

#include "UCUtility.h"

#include <QDir>

// Each separator or control character becomes its own "_", and then each ".." becomes one, so
// "a/../b" ends as "a___b". A single dot stays.
QString CBackupPaths::safeComponent(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const ushort u = c.unicode();
        const bool control = u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0)
                          || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format
                          || c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph;
        out += (control || c == QLatin1Char('/') || c == QLatin1Char('\\')) ? QLatin1Char('_') : c;
    }
    out.replace(QLatin1String(".."), QLatin1String("_"));
    return out;
}

QString CBackupPaths::siteFolderName(const QString& name, const QString& ip)
{
    // Both texts go into one arg call, so a "%2" inside a site name is kept as text and not filled
    // with the address.
    return QStringLiteral("%1_%2").arg(safeComponent(name), safeComponent(ip));
}

QString CBackupPaths::siteBackupPath(const QString& schedulePath, const QString& name, const QString& ip)
{
    if (schedulePath.isEmpty() || QDir::isRelativePath(schedulePath))
        return QString();
    return UCUtility::addLastSlash(schedulePath) + siteFolderName(name, ip);
}

QString CBackupPaths::dateFolderName(int date)
{
    return QStringLiteral("%1").arg(date, 8, 10, QLatin1Char('0'));
}

QString CBackupPaths::fileName(int time, int channel, bool dFlag)
{
    // Time 93005 on channel 3 with dFlag set gives "09300503D.ssf". The widths are minimums, so a
    // channel above 99 would shift the letter that getFileDateTime reads by position.
    return QStringLiteral("%1%2%3.ssf")
        .arg(time, 6, 10, QLatin1Char('0'))
        .arg(channel, 2, 10, QLatin1Char('0'))
        .arg(dFlag ? QStringLiteral("D") : QStringLiteral("S"));
}

bool CBackupPaths::getFileDateTime(const QString& path, int& channel, int& date, int& time, bool& flag)
{
    const int i = path.lastIndexOf(QLatin1Char('/'));
    if (i < 0)
        return false;
    time = path.mid(i + 1, 6).toInt();
    channel = path.mid(i + 7, 2).toInt();
    // Any letter but "S", or none at all, reads as D.
    flag = path.mid(i + 9, 1) != QLatin1String("S");
    // A start of -1 would make lastIndexOf search from the end and find the same slash again.
    const int j = i > 0 ? path.lastIndexOf(QLatin1Char('/'), i - 1) : -1;
    date = path.mid(j + 1, 8).toInt();
    return date > 0;
}

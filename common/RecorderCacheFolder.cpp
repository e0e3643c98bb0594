/*
 * Builds a path from text and creates no folder.
 */
#include "RecorderCacheFolder.h"

#include "CConfiguration.h"

#include <QDir>

QString recorderCacheFolder(const QString& mac)
{
    QString name = mac;
    // Windows allows no colon in folder names; "00:11:22" becomes "00_11_22". An empty result
    // tells the caller to skip the cache.
    name.replace(QLatin1Char(':'), QLatin1Char('_'));
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    return QDir::homePath() + QLatin1Char('/') + appName + QStringLiteral("/cache/") + name;
}

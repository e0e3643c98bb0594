/*
 * Builds the path without creating the folder; "00:11:22" becomes "00_11_22", as Windows forbids
 * colons in names.
 */
#include "RecordedRangeCache.h"

#include "CConfiguration.h"

#include <QStandardPaths>

QString rangeCacheFolder(const QString& mac)
{
    QString name = mac;
    name.replace(QLatin1Char(':'), QLatin1Char('_'));
    return QStandardPaths::writableLocation(QStandardPaths::HomeLocation) + "/" + appName + "/cache" + "/" + name;
}

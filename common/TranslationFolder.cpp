/*
 * Probes the disk on each call, so a bundle lacking one language falls back for that language
 * alone.
 */
#include "TranslationFolder.h"

#include <QFileInfo>

QString translationFolder(const QString& appDir, const QString& name)
{
    const QString bundle = appDir + QStringLiteral("/../res/lang");
    if (QFileInfo::exists(bundle + "/" + name + QStringLiteral(".qm")))
        return bundle;
    return appDir + QStringLiteral("/res/lang");
}

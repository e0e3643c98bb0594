// Branding and skin folders of the tile widgets' images.
#include "TileLook.h"

#include "CConfiguration.h"

#include <QFile>

namespace TileLook {

QString skinFolder()
{
    const QString profile = configuration.getOEMString(-1);
    if (profile.contains(QLatin1String("solvane"), Qt::CaseSensitive))
        return QStringLiteral("solvane/");
    if (profile.contains(QLatin1String("lumis"), Qt::CaseSensitive))
        return QStringLiteral("lumis/");
    if (configuration.SKIN == 2)
        return QStringLiteral("gray/");
    if (configuration.SKIN == 1)
        return QStringLiteral("light/");
    return QString();
}

QString closeIconPath()
{
    const QString plain = QStringLiteral(":/OSTREL/images/top_close_nor_24.png");
    const QString branded = QStringLiteral(":/OSTREL/images/") + skinFolder() + QStringLiteral("top_close_nor_24.png");
    // A look without its own icon would leave the close button invisible.
    return QFile::exists(branded) ? branded : plain;
}

} // namespace TileLook

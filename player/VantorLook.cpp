#include "VantorLook.h"

#include "CConfiguration.h"

namespace VantorLook {

bool profileHas(const char* key)
{
    return configuration.getOEMString(-1).contains(QLatin1String(key), Qt::CaseSensitive);
}

QString skinFolder()
{
    if (profileHas("solvane"))
        return QStringLiteral("solvane/");
    if (profileHas("lumis"))
        return QStringLiteral("lumis/");
    if (configuration.SKIN == 2)
        return QStringLiteral("gray/");
    if (configuration.SKIN == 1)
        return QStringLiteral("light/");
    return QString();
}

} // namespace VantorLook

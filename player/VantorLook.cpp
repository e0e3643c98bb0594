/*
 * Answers branding and skin questions by searching the configuration's OEM string and reading its
 * skin number on each call, so nothing is cached here.
 */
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
    if (configuration.lookSkin() == 2)
        return QStringLiteral("gray/");
    if (configuration.lookSkin() == 1)
        return QStringLiteral("light/");
    // Empty rather than a default folder name, so callers that splice it into a path get the
    // shared pictures.
    return QString();
}

QString titleColour()
{
    if (profileHas("solvane"))
        return QStringLiteral("#21A7D3");
    // The light and gray skins' sheets lay a dark top bar under the title.
    if (profileHas("lumis") && configuration.lookSkin() == 0)
        return QStringLiteral("#231F20");
    // Lumis also gets here unless its skin is 0: with skin 1 it turns white, with skin 2 orange.
    if (configuration.lookSkin() == 1)
        return QStringLiteral("rgb(255,255,255)");
    return QStringLiteral("rgb(241,92,34)");
}

} // namespace VantorLook

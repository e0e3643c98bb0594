/*
 * Builds and frees sites behind the interface; a failed allocation leaves the caller's pointer
 * untouched, so it must start null.
 */
#include "ISite.h"

#include "CSSFFileSite.h"

#include <new>

bool CreateSite(ISite** out, ISite::MODEL model, ISite::SITE_TYPE siteType)
{
    if (out && model == ISite::MODEL_BACKUP_FILE) {
        if (auto* site = new (std::nothrow) CSSFFileSite(model, siteType))
            *out = site;
    }
    return true;
}

bool DestroySite(ISite** site)
{
    if (site && *site)
        delete *site;
    return true;
}

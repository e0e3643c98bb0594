#include "ISite.h"

bool CreateSite(ISite** out, ISite::MODEL model, ISite::SITE_TYPE siteType)
{
    // The backup-file site is built here once it exists; until then no model builds anything.
    (void)out;
    (void)model;
    (void)siteType;
    return true;
}

bool DestroySite(ISite** site)
{
    if (site && *site)
        delete *site;
    return true;
}

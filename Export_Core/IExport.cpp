// Factory of the export writers.
#include "IExport.h"

#include "CAVI_Core.h"
#include "CMP4_Core.h"

// Each case allocates with plain new and passes ownership to the caller; DestroyExport can delete
// either type because IExport's destructor is virtual.
bool CreateExport(IExport** out, IExport::FILE_TYPE type)
{
    if (!out)
        return false;
    switch (type) {
    case IExport::MP4:
        *out = new CMP4_Core;
        return true;
    case IExport::AVI:
        *out = new CAVI_Core;
        return true;
    }
    return false;
}

bool DestroyExport(IExport** p)
{
    if (p && *p)
        delete *p;
    return true;
}

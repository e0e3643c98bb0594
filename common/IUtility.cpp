/*
 * Creates and deletes the utility object; the caller owns it in between, and CreateUtility
 * overwrites *out without deleting its old object.
 */
#include "IUtility.h"

#include "CFFmpegUtility.h"

bool CreateUtility(IUtility** out, IUtility::TYPE type)
{
    if (out && type == IUtility::FFMPEG)
        *out = new CFFmpegUtility();
    return true;
}

bool DestroyUtility(IUtility** p)
{
    if (p) {
        delete *p;
        *p = nullptr;
    }
    return true;
}

/*
 * Builds and frees media sources for callers that hold only interface pointers; a successful
 * create hands ownership to the caller until DestroyMediaSource.
 */
#include "IMediaSource.h"

#include "MediaSource_SSFFile.h"

bool CreateMediaSource(IMediaSource** out, INetworkService*, IMediaSource::MODEL model, IMediaSource::TYPE type)
{
    if (!out || model != IMediaSource::MODEL_BACKUP_FILE)
        return false;
    *out = new MediaSource_SSFFile(type);
    return true;
}

bool DestroyMediaSource(IMediaSource** source)
{
    if (source && *source)
        delete *source;
    return true;
}

/*
 * Creates and deletes the FFmpeg codec behind the IVCodec interface; the caller owns the codec
 * between the two calls.
 */
#include "IVCodec.h"

#include "VCodec_FFMpeg_Core.h"

#include <new>

bool CreateVCodec(IVCodec** out, IVCodec::CODECTYPE type)
{
    if (!out || type != IVCodec::FFMPEG)
        return false;
    IVCodec* codec = new (std::nothrow) VCodec_FFMpeg_Core;
    if (!codec)
        return false;
    *out = codec;
    return true;
}

bool DestroyVCodec(IVCodec** codec)
{
    if (codec && *codec)
        delete *codec;
    return true;
}

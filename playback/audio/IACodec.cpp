/*
 * Maps a codec type number to a newly allocated codec object and later deletes it through the
 * interface's virtual destructor. Creation only constructs: codecs such as the G.711 ones produce
 * nothing until initialize has made their coders.
 */
#include "IACodec.h"

#include "ACodecAdpcmHi.h"
#include "ACodecG711Alaw.h"
#include "ACodecG711Ulaw.h"
#include "ACodec_FFMpeg_Core.h"
#include "CAdpcmDecoder.h"
#include "CG723Coder.h"

#include <new>

bool CreateACodec(IACodec** out, IACodec::CODECTYPE type)
{
    if (!out)
        return false;
    IACodec* codec = nullptr;
    switch (static_cast<int>(type)) {
    case IACodec::FFMPEG_ULAW: codec = new (std::nothrow) ACodec_FFMpeg_Core; break;
    case IACodec::G723_24: codec = new (std::nothrow) CG723Coder; break;
    case IACodec::IMA_ADPCM: codec = new (std::nothrow) CAdpcmDecoder; break;
    case IACodec::IMA_ADPCM_HI: codec = new (std::nothrow) ACodecAdpcmHi; break;
    case IACodec::G711_ALAW: codec = new (std::nothrow) ACodecG711Alaw; break;
    case IACodec::G711_ULAW: codec = new (std::nothrow) ACodecG711Ulaw; break;
    default: return false;
    }
    // With nothrow, a failed allocation arrives here as null, and *out keeps its old value.
    if (!codec)
        return false;
    *out = codec;
    return true;
}

bool DestroyACodec(IACodec** codec)
{
    if (codec && *codec)
        delete *codec;
    return true;
}

// Which decoder a recorded key frame needs. Backup files do not say it in a form that can be
// relied on, so the kind is read from the first NAL unit header of the key frame itself.
#pragma once

#include <cstddef>

namespace VideoStreamKind {

// READVSTREAM::FLAG_H264 or READVSTREAM::FLAG_HEVC, or 0 when the payload does not tell.
unsigned int ofKeyFrame(const unsigned char* data, size_t length);

} // namespace VideoStreamKind

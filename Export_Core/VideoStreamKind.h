// Which decoder a recorded key frame needs. Backup files do not say it in a form that can be
// relied on, so the kind is read from the first NAL unit header of the key frame itself.
#pragma once

#include <cstddef>

namespace VideoStreamKind {

enum class Kind { Unknown, H264, Hevc };

// What the key frame's payload is, Unknown when it does not tell.
Kind ofKeyFrame(const unsigned char* data, size_t length);

} // namespace VideoStreamKind

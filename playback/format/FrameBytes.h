// The owned payload of a frame record: one copy routine for every record that carries bytes.
#pragma once

#include <cstring>

namespace FrameBytes {

// Replaces data/length with a copy of bytes. The old buffer goes only after the copy, so a record
// may be given a part of its own payload.
inline void assign(unsigned char*& data, unsigned int& length, const unsigned char* bytes, unsigned int size)
{
    unsigned char* copy = nullptr;
    if (bytes && size > 0) {
        copy = new unsigned char[size];
        std::memcpy(copy, bytes, size);
    }
    delete[] data;
    data = copy;
    length = copy ? size : 0;
}

} // namespace FrameBytes

// How long a served recording runs: the time of the last frame record of its .ssf file.
#pragma once

#include <string>

class CRecordingSpan
{
public:
    // Milliseconds from the file's start to its last frame record; -1 when the file holds no
    // readable .ssf header or no record.
    static long long lastFrameOffsetMs(const std::string& path);
};

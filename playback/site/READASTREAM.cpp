/*
 * Gives a sound block its own payload: copy construction goes through assignment, assignment
 * through setData, and the destructor frees the array.
 */
#include "READASTREAM.h"

#include "FrameBytes.h"


// The member initialisers have set data to null before the assignment hands it to setData.
READASTREAM::READASTREAM(const READASTREAM& other)
{
    *this = other;
}

READASTREAM& READASTREAM::operator=(const READASTREAM& other)
{
    if (this == &other)
        return *this;
    setData(other.data, other.data ? other.length : 0);
    bitsPerSample = other.bitsPerSample;
    sampleRate = other.sampleRate;
    channels = other.channels;
    length = other.length;
    channel = other.channel;
    codecType = other.codecType;
    date = other.date;
    time = other.time;
    millisecond = other.millisecond;
    return *this;
}

READASTREAM::~READASTREAM()
{
    delete[] data;
}

void READASTREAM::setData(const unsigned char* bytes, unsigned int size)
{
    FrameBytes::assign(data, length, bytes, size);
}

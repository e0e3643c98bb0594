/*
 * Copies and frees video frames: copy construction runs the assignment, which passes the payload
 * through setData and takes the other fields one by one, so a new field must be added there too.
 */
#include "READVSTREAM.h"

#include "FrameBytes.h"


READVSTREAM::READVSTREAM(const READVSTREAM& other)
{
    *this = other;
}

READVSTREAM& READVSTREAM::operator=(const READVSTREAM& other)
{
    if (this == &other)
        return *this;
    setData(other.data, other.data ? other.length : 0);
    // Set after setData, which also works on length: a source with null data and length 500 passes
    // size 0, yet length ends as 500.
    length = other.length;
    channel = other.channel;
    width = other.width;
    height = other.height;
    date = other.date;
    time = other.time;
    millisecond = other.millisecond;
    flags = other.flags;
    reserved = other.reserved;
    reservedByte = other.reservedByte;
    // Set, not taken from other, whose own value may be 0.
    isCopy = 1;
    keyFrame = other.keyFrame;
    title = other.title;
    extraText = other.extraText;
    reserved2 = other.reserved2;
    timeOffset = other.timeOffset;
    fps = other.fps;
    fps2 = other.fps2;
    encryptType = other.encryptType;
    encryptInfo = other.encryptInfo;
    codecContext = other.codecContext;
    minTemperature = other.minTemperature;
    maxTemperature = other.maxTemperature;
    meanTemperature = other.meanTemperature;
    overlayValue1 = other.overlayValue1;
    overlayValue2 = other.overlayValue2;
    overlayValue3 = other.overlayValue3;
    overlayValue4 = other.overlayValue4;
    return *this;
}

READVSTREAM::~READVSTREAM()
{
    delete[] data;
}

void READVSTREAM::setData(const unsigned char* bytes, unsigned int size)
{
    FrameBytes::assign(data, length, bytes, size);
}

// One-time start-up of the codec library, made through its factory functions.
#pragma once

class IUtility
{
public:
    enum TYPE { FFMPEG = 0 };

    virtual ~IUtility() = default;
    virtual void initialize(int reserved) = 0;
    virtual void uninitialize() = 0;
};

// Type FFMPEG stores a new utility object in *out; other types store nothing. Always true.
bool CreateUtility(IUtility** out, IUtility::TYPE type);
// Deletes *p (when set) and clears it. Always true.
bool DestroyUtility(IUtility** p);

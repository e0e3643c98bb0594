// The codec library's start-up behind IUtility.
#pragma once

#include "IUtility.h"

class CFFmpegUtility : public IUtility
{
public:
    CFFmpegUtility();
    ~CFFmpegUtility() override;

    void initialize(int reserved) override;
    void uninitialize() override;
};

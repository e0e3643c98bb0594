#include "CFFmpegUtility.h"

CFFmpegUtility::CFFmpegUtility() = default;
CFFmpegUtility::~CFFmpegUtility() = default;

// FFmpeg 4.0 and later register every codec and format by themselves, so there is nothing left to
// set up; the hook stays for callers that start the library explicitly.
void CFFmpegUtility::initialize(int)
{
}

void CFFmpegUtility::uninitialize()
{
}

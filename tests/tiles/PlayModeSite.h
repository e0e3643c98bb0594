// A site that only answers its play mode, for the tiles' play check.
#pragma once

#include "NullSite.h"

namespace TileTest {

class PlayModeSite : public NullSite
{
public:
    ISite::PLAYMODE mode = ISite::PB_FORWARD;
    int playModeCalls = 0;

    ISite::PLAYMODE getPlayMode(ISite::PLAYMODE& out) override
    {
        ++playModeCalls;
        out = mode;
        return mode;
    }
    OPENSITEPARAM* getOpenSiteParam() override { return &param; }
    OPENSITEPARAM param;
};

} // namespace TileTest

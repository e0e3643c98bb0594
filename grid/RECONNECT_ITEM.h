// A site waiting to be reconnected, with the parameters to open it again.
#pragma once

#include "OPENSITEPARAM.h"

class ISite;

struct RECONNECT_ITEM
{
    ISite* site = nullptr;
    OPENSITEPARAM param;
};

// Switches fixed when the programs are built; nothing changes them at run time.
#pragma once

class BUILD_CONFIGURATION
{
public:
    // The tile menu offers "Analysis" and "Area Selection" only when set.
    static constexpr bool mIsAI_EX_OPT = false;
    // The player's main window shows no branding logo when set.
    static constexpr bool mNoLogo = false;
};

/*
 * Maps modes with plain look-ups that agree both ways for live, playback and file; PLAYMODE_NONE
 * turns into live, so it does not survive a round trip.
 */
#include "SitePlayModes.h"

#include "OPENSITEPARAM.h"

UCDisplayFrame::PLAYMODE playModeOfSite(int openMode)
{
    switch (openMode) {
    case OPENSITEPARAM::OPEN_LIVE:
        return UCDisplayFrame::PLAYMODE_LIVE;
    case OPENSITEPARAM::OPEN_PLAYBACK:
        return UCDisplayFrame::PLAYMODE_PLAYBACK;
    case OPENSITEPARAM::OPEN_BACKUP_FILE:
        return UCDisplayFrame::PLAYMODE_FILE;
    default:
        return UCDisplayFrame::PLAYMODE_NONE;
    }
}

int siteModeOf(UCDisplayFrame::PLAYMODE mode)
{
    if (mode == UCDisplayFrame::PLAYMODE_FILE)
        return OPENSITEPARAM::OPEN_BACKUP_FILE;
    if (mode == UCDisplayFrame::PLAYMODE_PLAYBACK)
        return OPENSITEPARAM::OPEN_PLAYBACK;
    return OPENSITEPARAM::OPEN_LIVE;
}

bool isSiteHeld(ISite* site)
{
    if (!site)
        return false;
    // Starts as playing forward, so a site that leaves the variable untouched counts as not held.
    ISite::PLAYMODE mode = ISite::PB_FORWARD;
    site->getPlayMode(mode);
    return mode == ISite::PB_STEP_FORWARD || mode == ISite::PB_STEP_BACKWARD || mode == ISite::PB_PAUSE;
}

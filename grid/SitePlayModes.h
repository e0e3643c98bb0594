// How the display tab reads a site's play mode: the mapping between a site's open mode and the
// tab's PLAYMODE, and whether a playback site is held (paused or stepping). Pure functions of
// the site; the GUI thread calls them.
#pragma once

#include "ISite.h"
#include "UCDisplayFrame.h"

// The tab's mode of a site opened in the given OPENSITEPARAM mode; PLAYMODE_NONE for any other.
UCDisplayFrame::PLAYMODE playModeOfSite(int openMode);
// The OPENSITEPARAM mode a site of the tab's mode is opened in (live for the rest).
int siteModeOf(UCDisplayFrame::PLAYMODE mode);
// Paused or stepping: the site sends no pictures until it plays on.
bool isSiteHeld(ISite* site);

// The settings the engine's threads read, copied from the settings object at one moment. Decode
// threads (CVideoDecodeItem, once per frame) and the export writers read it without a lock: it is
// never changed once made. The GUI thread makes a fresh one when a site opens and when the user
// saves the settings, and the site swaps its pointer (CSSFFileSite::setEngineSettings).
#pragma once

#include <memory>

class CConfiguration;

struct EngineSettings
{
    // Picture size the decoder resizes to for motion analysis, unless DETECT_DONOT_RESIZE keeps
    // the view's size.
    bool DETECT_DONOT_RESIZE = true;
    int AI_EX_FIX_WIDTH = 320;
    int AI_EX_FIX_HEIGHT = 240;
    bool MOTION_ON = false;
    bool MOTION_RECT = false;
    bool DETECT_ONLY_SELECTED = false;
    int DETECT_FPS = 3;
    int AI_EX_MOTION_DUR = 0;
    int motionThreshold = 400;
    // AVI frame size; 0 or below: the picture's own.
    int RECORDING_WIDTH = -1;
    int RECORDING_HEIGHT = -1;
    // Date order of the AVI pictures' time stamp, as the tiles write it: 1 month first.
    int DATE_FORMAT = 0;

    static std::shared_ptr<const EngineSettings> from(const CConfiguration& settings);
};

/*
 * Copies selected values out of the changeable settings object into a fresh one, handed out as
 * shared pointer to const.
 */
#include "EngineSettings.h"

#include "CConfiguration.h"

std::shared_ptr<const EngineSettings> EngineSettings::from(const CConfiguration& settings)
{
    // Filled while still private to this call. A member added to EngineSettings needs a line here
    // too, or it silently keeps its default.
    auto copy = std::make_shared<EngineSettings>();
    copy->DETECT_DONOT_RESIZE = settings.DETECT_DONOT_RESIZE;
    copy->AI_EX_FIX_WIDTH = settings.AI_EX_FIX_WIDTH;
    copy->AI_EX_FIX_HEIGHT = settings.AI_EX_FIX_HEIGHT;
    copy->MOTION_ON = settings.MOTION_ON;
    copy->MOTION_RECT = settings.MOTION_RECT;
    copy->DETECT_ONLY_SELECTED = settings.DETECT_ONLY_SELECTED;
    copy->DETECT_FPS = settings.DETECT_FPS;
    copy->AI_EX_MOTION_DUR = settings.AI_EX_MOTION_DUR;
    copy->motionThreshold = settings.motionThreshold;
    copy->RECORDING_WIDTH = settings.RECORDING_WIDTH;
    copy->RECORDING_HEIGHT = settings.RECORDING_HEIGHT;
    copy->DATE_FORMAT = settings.DATE_FORMAT;
    return copy;
}

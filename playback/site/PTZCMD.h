// Pan, tilt and zoom commands of a tile's PTZ panel, sent in pairs: the start value when a button is
// pressed, the value after it when it is released. Passed through unchanged to a source.
#pragma once

namespace PTZCMD {

enum CMD : int {
    LEFT = 0, LEFT_STOP = 1,
    RIGHT = 2, RIGHT_STOP = 3,
    UP = 4, UP_STOP = 5,
    DOWN = 6, DOWN_STOP = 7,
    LEFT_UP = 8, LEFT_UP_STOP = 9,
    RIGHT_UP = 10, RIGHT_UP_STOP = 11,
    LEFT_DOWN = 12, LEFT_DOWN_STOP = 13,
    RIGHT_DOWN = 14, RIGHT_DOWN_STOP = 15,
    ZOOM_IN = 16, ZOOM_IN_STOP = 17,
    ZOOM_OUT = 18, ZOOM_OUT_STOP = 19,
    NO_COMMAND = 37, NO_COMMAND_STOP = 38,
};

} // namespace PTZCMD

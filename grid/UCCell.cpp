// One position of the display grid.
#include "UCCell.h"

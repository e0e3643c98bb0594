// Text colours of Saturday and Sunday in the pages' calendar and schedule grids. Light enough
// that the thin strokes of small glyphs, which never reach the full colour, still read at
// 4.5:1 and more on the black headers and on the calendar of every look.
#pragma once

#include <QColor>

namespace WeekendColours {

inline const QColor SATURDAY(120, 170, 255);
inline const QColor SUNDAY(255, 120, 120);

} // namespace WeekendColours

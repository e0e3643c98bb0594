// The millisecond clock the tiles time double clicks with; tests replace it to step through the
// double-click window without waiting.
#pragma once

#include <QtGlobal>

#include <functional>

namespace TileClock {

// Milliseconds since the epoch, from the replacement when one is set.
qint64 nowMs();

// A null function puts the system clock back.
void setSource(std::function<qint64()> source);

} // namespace TileClock

// The tiles' clock: the system's unless a test set its own.
#include "TileClock.h"

#include <QDateTime>

namespace TileClock {

namespace {
std::function<qint64()>& source()
{
    static std::function<qint64()> s;
    return s;
}
} // namespace

qint64 nowMs()
{
    const std::function<qint64()>& s = source();
    return s ? s() : QDateTime::currentMSecsSinceEpoch();
}

void setSource(std::function<qint64()> replacement)
{
    source() = std::move(replacement);
}

} // namespace TileClock

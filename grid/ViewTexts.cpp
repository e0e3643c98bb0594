/*
 * Formats titles, times and speed tints from plain numbers; dateTimeText also reads the date
 * format from the configuration.
 */
#include "ViewTexts.h"

#include "CConfiguration.h"

namespace {

QString two(int value)
{
    // Pads to two digits but does not cut, so a four-digit year stays whole.
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

QString viewTitle(int siteNumber, const QString& siteName, int channel)
{
    // Channels count from 0 inside and from 1 on screen: site 3 named Gate, channel 0, gives
    // "[3-1] Gate : 1.".
    if (siteNumber >= 0)
        return QStringLiteral("[%1-%3] %2 : %3.").arg(siteNumber).arg(siteName).arg(channel + 1);
    return QStringLiteral("%1 : %2.").arg(siteName).arg(channel + 1);
}

QString dateTimeText(int date, int time)
{
    const int year = date / 10000;
    const int month = date / 100 % 100;
    const int day = date % 100;
    // A time of 90507 splits into 9, 5 and 7 and reads 09:05:07.
    const QString clock = QStringLiteral("%1:%2:%3").arg(two(time / 10000), two(time / 100 % 100), two(time % 100));
    if (configuration.DATE_FORMAT == 0)
        return QStringLiteral("%1/%2/%3 ").arg(two(year), two(month), two(day)) + clock;
    if (configuration.DATE_FORMAT == 1)
        return QStringLiteral("%1/%2/%3 ").arg(two(month), two(day), two(year)) + clock;
    return QString();
}

QColor speedColor(int speed)
{
    static const QColor colours[15] = {
        {10, 10, 250, 220}, {10, 10, 220, 200}, {20, 20, 200, 180}, {30, 30, 180, 180}, {40, 40, 160, 160},
        {50, 50, 140, 120}, {50, 50, 120, 100}, {0, 0, 0, 0},       {0, 0, 0, 0},       {140, 50, 50, 160},
        {160, 50, 50, 180}, {180, 40, 40, 200}, {200, 30, 30, 200}, {220, 20, 20, 230}, {240, 10, 10, 230},
    };
    return speed >= 0 && speed < 15 ? colours[speed] : QColor(0, 0, 0, 0);
}

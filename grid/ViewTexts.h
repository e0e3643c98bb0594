// What the display tab writes on its views' bars: the title of a channel, the date and time of a
// picture in the user's date format, and the top bar's tint for a play speed. Pure functions;
// the GUI thread calls them.
#pragma once

#include <QColor>
#include <QString>

// "[site-channel] name : channel." for a numbered site, else "name : channel.".
QString viewTitle(int siteNumber, const QString& siteName, int channel);
// A yyyymmdd date and hhmmss time in the date format of the settings; empty for an unknown format.
QString dateTimeText(int date, int time);
// Reverse speeds tint blue, fast forward red, the normal speeds and anything else not at all.
QColor speedColor(int speed);

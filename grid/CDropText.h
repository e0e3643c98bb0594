// The requests a drop onto a display tab carries: the texts of the site tree and the favourites
// ("SITE:id:..:channel[:DATE:yyyymmdd:..:hhmmss]", "FAVORITE[_SITE]:id:..:channel"), file URLs, and
// the "..:row:..:col" text of a view dragged inside a tab. Pure functions of their input.
#pragma once

#include <QList>
#include <QString>

class QMimeData;

class CDropText
{
public:
    // One request of a text dropped from outside the tab.
    struct Item
    {
        enum KIND { SITE, SITE_PB, CHANNEL, CHANNEL_PB, FAVORITE, FILE };
        KIND kind = SITE;
        unsigned long long id = 0; // site or favourite id; 0 for files
        int channel = -1;
        int date = 0;              // yyyymmdd of a playback request
        int time = 0;              // hhmmss
        QString path;              // a file request's local path
        int channels = 0;          // a file request's most channels
        int right = 0;             // CConfiguration::PERM the request needs; 0 none
    };
    // The requests of an outside drop text, in order; unknown kinds and items too short for their
    // kind are left out.
    static QList<Item> parse(const QString& text);
    // The items of an outside drop: its file URLs, then what its text names besides files.
    static QList<Item> items(const QMimeData& mime);
    // Source row and column of a view dragged inside a tab; false for a text that names none.
    static bool parseMoveText(const QString& text, int& row, int& col);
};

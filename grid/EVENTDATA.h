// An event or metadata record of a site as the display tab passes it on and stores it: which
// site and channel it belongs to and, for metadata (type 3), the readings of one kind.
#pragma once

#include <QList>
#include <QString>

struct EVENTDATA
{
    enum TYPE : int { TYPE_METADATA = 3 };
    enum META_KIND : int { META_THERMAL = 86, META_ENV_SENSOR = 87, META_GPS = 88 };

    // One reading; which fields count depends on the record's kind.
    struct META_ITEM
    {
        float thermalAvg = 0;   // degrees Celsius
        float thermalMax = 0;
        float thermalMin = 0;
        float temperature = 0;
        float humidity = 0;
        float tvoc = 0;
        float co2 = 0;
        float pm2_5 = 0;
        float pm10 = 0;
        int gpsValid = 0;       // 1: the position below is a fix
        float latitude = 0;
        float longitude = 0;
        QString text;
        float value = 0;
    };

    int type = 0;
    unsigned long long siteId = 0;
    QString siteName;
    QString siteUrl;
    QString siteMac;
    int channel = -1;
    int value1 = 0;             // the site's port for records the tab builds
    int value2 = 0;             // the site's channel count for records the tab builds
    int metaKind = 0;
    QList<META_ITEM> metaItems;
};

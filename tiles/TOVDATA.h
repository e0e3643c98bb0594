// A device-status record shown in a tile's information panel.
#pragma once

#include <QString>

struct TOVDATA
{
    enum KIND : int { NETWORK = 3, RESOURCES = 8 };

    int channel = -1;          // the tiles whose first channel it is show it
    int kind = 0;
    long long cpuUsed = 0;
    long long cpuTotal = 0;
    long long memoryTotal = 0; // kilobytes
    long long memoryFree = 0;
    long long diskUsed = 0;
    long long diskTotal = 0;
    QString address;
    long long bitRate = 0;     // bits per second
    long long connectionsPerSecond = 0;
    long long packetsPerSecond = 0;
    long long roundTrip = 0;   // microseconds
    int connectedUsers = 0;
};

// Every request the protocol client sends, as the whole packet (header and body) ready for one
// write. Integers go big-endian; channels travel as one byte.
#pragma once

#include <string>
#include <vector>

namespace KESWIN { class ReqSnap; }

class CRecorderRequests
{
public:
    using Packet = std::vector<char>;

    static int toDate(int year, int month, int day) { return year * 10000 + month * 100 + day; }
    static int toTime(int hour, int minute, int second) { return hour * 10000 + minute * 100 + second; }

    // User and password are cut to 255 bytes each.
    static Packet login(const std::string& user, const std::string& password, bool mode64);
    static Packet channelTitle();
    static Packet pauseContinue(int channel, bool flag);
    static Packet relay(int relay, bool flag);
    static Packet eventLog(int value);
    static Packet firstDateTime();
    static Packet timetable(int date, bool mode64);
    static Packet recordedMonth(int monthKey);
    static Packet fileIndex(int channel, int date);
    static Packet fileCopy(int channel, int date, int time);
    static Packet changeSpeed(int channel, int speed, bool forward);
    static Packet playForward(int channel, int speed);
    static Packet nextFile(int channel);
    static Packet timeSeek(int channel, int date, int time);
    static Packet dynamicInfo();
    static Packet dvrInfo(bool mode64);
    static Packet healthInfo();
    static Packet closeChannel(int channel);
    // One multi-channel close; channels beyond the 64th are left out.
    static Packet closeChannels(const std::vector<int>& channels);
    static Packet alive();
    static Packet publicInfo();
    static Packet streamNumber(int channel, int stream);
    static Packet streamNumberAt(int channel, int date, int time, int value, int stream);
    static Packet deviceInfo();
    static Packet lastDateTime();
    static Packet recordDate(int year, int month);
    // Marks the entry as written (its flag becomes 1) and writes it.
    static Packet snapshot(KESWIN::ReqSnap& entry);
};

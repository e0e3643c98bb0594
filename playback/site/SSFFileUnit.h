// Reader of one channel of a backup recording: its data files sorted by the start time in their
// day indexes, read one frame record per call. A video record becomes the held frame that the
// pump delivers when it is the earliest (or latest) of all channels; a sound record goes to the
// audio callback at once. At normal speed every record is read; at any other speed the reader
// steps from key frame to key frame through the index, forward or backward.
#pragma once

#include "KESWIN.h"
#include "KESWIN_STRUCTURE.h"
#include "OPENPARAM.h"
#include "SSFile.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <atomic>
#include <cstdio>
#include <map>
#include <set>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class SSFFileUnit
{
public:
    using Time = boost::posix_time::ptime;

    static constexpr unsigned int FRAME_BUFFER_SIZE = 0x400000;
    // Length, flags, time offset, n and Lb: the shortest record there is.
    static constexpr unsigned int MIN_RECORD_LENGTH = 11;
    enum Direction : int { FORWARD = 0, BACKWARD = 1, PAUSED = 4 };
    static constexpr int SPEED_PAUSE = 7;
    static constexpr int SPEED_NORMAL = 8;

    SSFFileUnit(int channel, OPENPARAM* param);
    ~SSFFileUnit();

    SSFFileUnit(const SSFFileUnit&) = delete;
    SSFFileUnit& operator=(const SSFFileUnit&) = delete;

    // Filled by the scan: a data file, then the index file it was paired with.
    void addFileList(std::wstring path);
    void addTtxList(std::wstring path);
    void performSortFileList();
    void calcFirstAndLastTime();
    void setFirstFileIdx();

    // Opens the file at the file index: header, password, index, entry index for the direction.
    void startRead();
    // startRead, and when that file cannot be opened (wrong password, damaged header) the next
    // usable one in the play direction, so that one bad file does not silence the channel.
    void startReadUsable();
    // Reads exactly one record (moving on to the next or previous file at the end of one).
    void readNextFrame();
    // Positions the reader at date yyyymmdd, time hhmmss and reads the first record there.
    void gotoPosition(int date, int time);
    // The offset of the index entry to start from in that file, or -1; sets the entry index.
    long long findIFramePos(std::wstring path, Time target);

    bool readTtxInfo(std::wstring path, KESWIN_STRUCTURE::OSTREL_TTXFILE* out);
    bool readTtxInfo(FILE* file, KESWIN_STRUCTURE::OSTREL_TTXFILE* out);
    Time getStartTime(std::wstring path);
    Time getEndTime(std::wstring path);
    static Time convTime(int date, int time);
    static Time convTime(const KESWIN_STRUCTURE::FILE_PROPERTIES_OBJECT& file, int milliseconds);
    bool openFile(FILE** file, std::wstring path);

    void requestPBFW(int, int year, int month, int day, int hour, int minute, int second);
    void requestPBRW(int, int year, int month, int day, int hour, int minute, int second);
    void requestPBChangeSpeed(int speedIndex, int, int year, int month, int day, int hour, int minute,
                              int second, bool);
    void requestPBGotoFirst();
    void requestPBGotoLast();

    bool isFileClosed();
    Time getCurFrameTime();
    void endRead();

    // Small helpers kept with the reader.
    void init();
    void closeFile(FILE* file);
    int readProperties(FILE* file, KESWIN_STRUCTURE::HEADERUNIT* header, unsigned char* buffer);
    bool moveNextFileIdx();
    static int getDateFromPath(std::wstring path);
    static int getTimeFromPath(std::wstring path);

    // Order of the file list: by index date and first entry time. Files whose index cannot be read
    // come after all others; ties go by path, so this is a strict weak ordering.
    bool lessByIndexStart(const std::wstring& a, const std::wstring& b);
    // yyyymmddhhmmss of a file's first index entry; none when its index cannot be read.
    std::optional<unsigned long long> indexStartKey(const std::wstring& path);
    // The index file of a data file: the one the scan paired with it, else the same name with
    // the extension .ttx (found regardless of case).
    std::wstring indexPathFor(const std::wstring& dataPath);

    // The pump's hand-off: it takes the held frame, delivers it without the reader lock, and then
    // has the next record read unless the reader was repositioned meanwhile.
    std::unique_ptr<READVSTREAM> takeHeldFrame(unsigned long long* position);
    void readNextFrameAt(unsigned long long position);
    bool holdsFrame();

    int channel() const { return m_channel; }
    void setReading(bool reading) { m_reading.store(reading); }
    bool isReading() const { return m_reading.load(); }
    Time firstTime();
    Time lastTime();
    int speedIndex();
    int direction();
    int fileIndex();
    std::vector<std::wstring> fileList();

private:
    enum class Step { Delivered, Exhausted, NotRead };
    struct IndexTimes {
        Time start;
        Time end;
    };

    Step readRecord();
    bool moveToNextFile(bool* reopenedPaused);
    void deliverVideo(const KESWIN::REPLY_DATA& record, const Time& stamp, bool stamped);
    void deliverAudio(const KESWIN::REPLY_DATA& record, const Time& stamp, bool stamped);
    // One step of the file index in the play direction; false when it left the list.
    bool stepFileIndex();
    void startReadKeepingEntry();
    void openCurrent(bool keepEntryIndex);
    void resetPosition();
    bool readIndex(const std::wstring& dataPath, KESWIN_STRUCTURE::OSTREL_TTXFILE* out);
    // Entry times of an index as time stamps; a drop of more than twelve hours between entries
    // is a midnight passed inside the file.
    static std::vector<Time> entryTimes(const KESWIN_STRUCTURE::OSTREL_TTXFILE& index);
    IndexTimes fileTimes(const std::wstring& dataPath);
    void reportPasswordMismatch();
    // A file none of whose records can be read is reported once, so it never plays as silence.
    void reportUnreadable();

    std::recursive_mutex m_lock;
    const int m_channel;
    OPENPARAM m_param;
    std::atomic<bool> m_reading{false};

    Time m_curFrameTime;
    Time m_lastTime;
    Time m_firstTime;
    std::vector<std::wstring> m_fileList;
    std::vector<std::wstring> m_ttxList;
    std::map<std::wstring, std::wstring> m_indexOf;
    int m_fileIndex = -1;
    KESWIN_STRUCTURE::OSTREL_TTXFILE m_curIndex;
    int m_entryIndex = -1;
    int m_entryCount = 0;
    std::unique_ptr<unsigned char[]> m_frameBuffer;
    SSFile m_file;
    std::unique_ptr<READVSTREAM> m_heldFrame;
    KESWIN::REPLY_DATA m_record;

    KESWIN_STRUCTURE::FILE_PROPERTIES_OBJECT m_fileProperties;
    KESWIN_STRUCTURE::VIDEO_PROPERTIES_OBJECT m_videoProperties;
    KESWIN_STRUCTURE::AUDIO_PROPERTIES_OBJECT m_audioProperties;
    KESWIN_STRUCTURE::AUTH_PROPERTIES_OBJECT m_authProperties;
    Time m_fileStart;                 // start of the open file; not-a-time when its date is invalid
    int m_recordsInFile = 0;          // records read from the open file
    std::set<int> m_unreadableReported; // file indexes

    int m_speedIndex = SPEED_NORMAL;
    int m_direction = FORWARD;
    int m_lastSecond = -1;
    int m_framesThisSecond = 0;
    int m_framesLastSecond = 1;
    // Counts repositionings, so that the pump does not read on after a seek it did not see.
    unsigned long long m_position = 0;
};

// A site that does nothing and answers every question with nothing, for tests to derive the
// few operations they watch from.
#pragma once

#include "ISite.h"

// Holds no state and reads none of its arguments, so a setter never changes what a later getter
// answers. `return {}` gives 0, false or an empty string, and output pointers and references stay
// as the caller passed them, so callers must initialise them. A derived class overrides what it
// needs; two answers here, the play mode and the stream number, are not the empty value.
class NullSite : public ISite
{
public:
    // The mode comes only through the return value; the reference is not written.
    ISite::PLAYMODE getPlayMode(ISite::PLAYMODE&) override { return ISite::PB_FORWARD; }
    // Stays null even after Open or setOpenSiteParam was given a parameter block.
    OPENSITEPARAM* getOpenSiteParam() override { return nullptr; }
    void Initialize(INetworkService*) override {}
    int EndRead() override { return {}; }
    void Destroy() override {}
    int Open(OPENSITEPARAM*) override { return {}; }
    int Reopen() override { return {}; }
    int requestTimeGoto(int, int, int, int, int, int, bool) override { return {}; }
    bool getLastTimeGoto(int*, int*, int*, int*, int*, int*) override { return {}; }
    // Overriding one getPlayTime overload in a derived class hides the other for calls made
    // through that class, though calls through ISite still reach both.
    bool getPlayTime(int*, int*, int*, int*, int*, int*) override { return {}; }
    bool getPlayTime(int*, int*) override { return {}; }
    bool getPlayTimeByChannel(int, int*, int*, int*, int*, int*, int*) override { return {}; }
    bool getPlayTimeByChannel(int, int*, int*) override { return {}; }
    void reqTimetable(int) override {}
    // The buffer is left unfilled, and false is the only sign of it.
    bool getTimetable(void*) override { return {}; }
    int requestPBFW() override { return {}; }
    int requestPBRW() override { return {}; }
    int requestPBFFStep() override { return {}; }
    int requestPBBWStep() override { return {}; }
    int requestPBChangeSpeed(int, bool) override { return {}; }
    void requestPBPause() override {}
    void requestPBContinue() override {}
    int getSpeed(int&) override { return {}; }
    void setStreamNum(int, int) override {}
    void reqCalendar(int) override {}
    bool getCalendar(void*) override { return {}; }
    // A loop bounded by this count runs no pass.
    int getCalendarCamTotalCnt() override { return {}; }
    void closeChannel(int) override {}
    void openChannel(int, int, int) override {}
    void closeChannelMask(unsigned long long) override {}
    void openChannelMask(unsigned long long, int, int) override {}
    // Together with isDisconnected, reports a connection that is not lost, even if Open was never
    // called.
    bool isDisconnectedAll() override { return {}; }
    bool requestPTZ(int, PTZCMD::CMD, int, int, bool) override { return {}; }
    bool requestRelay(int, int, bool) override { return {}; }
    void enablePTZ(bool) override {}
    void showTxSpeed(bool, bool*) override {}
    void startExport(std::wstring, int, int, bool) override {}
    void stopExport(int) override {}
    // Remains false after startExport, so a test that follows an export's progress has to override
    // both.
    bool isStartExport(int) override { return {}; }
    std::wstring exportErrorText(int) override { return {}; }
    bool exportWroteFile(int) override { return {}; }
    void requestStream(unsigned long long, unsigned long long, int, int) override {}
    bool isDisconnected() override { return {}; }
    int getRelayInfo() override { return {}; }
    void requestPauseContinue(int, bool) override {}
    void clearVBuffer() override {}
    void startAudio(int) override {}
    void stopAudio(int) override {}
    void setEnableAudio(bool) override {}
    void setEnableTwowayAudio(bool, int) override {}
    // Returns nothing and writes neither reference, so the caller cannot tell that no answer was
    // given.
    void getEnableTwowayAudio(bool&, int&) override {}
    void sendTwowayAudio(const char*, int, int) override {}
    bool getOldestRecordedTime(int&, int&) override { return {}; }
    bool getLatestRecordedTime(int&, int&) override { return {}; }
    void addSnapshot(int, int, int, bool, int) override {}
    void addRecordDateInfo(int, int, int, int) override {}
    void prepareSnapshot() override {}
    void prepareRecordDateInfo() override {}
    void requestSnapshot() override {}
    void requestRecordDateInfo() override {}
    // Stays false after closeChannel and closeChannelMask; code that waits for true needs an
    // override.
    bool getIsAllVideoClosed() override { return {}; }
    void setOpenSiteParam(OPENSITEPARAM*) override {}
    // Remains 0 however many times addSnapshot is called.
    int getSnapshotQueueCount() override { return {}; }
    int getRecordDateInfoQueueCount() override { return {}; }
    void destroySnapshotSource() override {}
    void destroyRecordDateInfoSource() override {}
    void readVStream(READVSTREAM*) override {}
    bool setImageCapture(int) override { return {}; }
    void setMustReceived(int, bool) override {}
    // Does not reflect an earlier setMustReceived with true.
    bool getMustReceived(int) override { return {}; }
    // Answers false for every permission, so a test of a permitted action must override this.
    bool checkPermission(ISite::PERMISSION, long long&) override { return {}; }
    void readReplayCallback(int, int, int) override {}
    void setLiveStorage(std::wstring, bool, bool) override {}
    bool isLiveStorage() override { return {}; }
    void setDetectionArea(int, std::string, int, int) override {}
    // The shared pointer is taken by value and released on return, so the settings are not kept
    // alive here.
    void setEngineSettings(std::shared_ptr<const EngineSettings>) override {}
    void setTrackingArea(int, int, int, int, int) override {}
    void readTimetable(TIMETABLEDATA*) override {}
    void readCalendar(CALENDARDATA*) override {}
    bool getPlayTime2(int*, int*, int*, int*, int*, int*, int*, int*) override { return {}; }
    bool getNextPlayTime(int*, int*, int*, int*, int*, int*, int*, int*) override { return {}; }
    void recvControlResult(int) override {}
    void readAStream(READASTREAM*) override {}
    void DoADocode() override {}
    void changeStreamNum(int, int, int, int) override {}
    // Gives 1 for every channel, also after setStreamNum or changeStreamNum asked for another.
    int getStreamNum(int) override { return 1; }
    void setStopReadStream(int, bool) override {}
    void setResizeDisplay(bool, int, int, int) override {}
};

// The client side of one TCP connection to a recorder: frames the replies, writes the requests
// through one send queue, keeps the connection alive and reports network failures once. The
// reply side (parse, the device information text and the stream replies) lives in the
// CBackupSource_Keswin*.cpp files beside this one.
#pragma once

#include "AnsDynamicInfo.h"
#include "AnsFirstDateTime.h"
#include "AnsLastDateTime.h"
#include "AnsLogin.h"
#include "AnsLogin64.h"
#include "CRecorderRequests.h"
#include "CReplyFramer.h"
#include "IBackupSource.h"
#include "KESWIN.h"
#include "SiteStatus.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class CTCPSocket;
struct _NETWORKRESULT;
namespace KESWIN {
class ReqRecDate;
class ReqRecordedInfoMonth;
class ReqSnap;
}

class CBackupSource_Keswin : public IBackupSource
{
public:
    static constexpr int CHANNELS = 64;
    static constexpr int KEEPALIVE_LIMIT = 4; // cycles without a keep-alive answer before the error
    static constexpr int SPEED_TYPES = 15;
    static const int SPEEDS[SPEED_TYPES];

    // What the device information text tells of the recorder.
    struct DEVICE_CAPABILITIES
    {
        int camMax = 0;
        bool dualStream = false;
        bool vodDualStream = false;
        bool vodExCtl = false;
        bool vodSync = false;
        int vodMultiSyncVer = 0;
        int audio2WayVer = 0;
        int recMode[CHANNELS] = {};
        bool hasRecMode = false;
        bool emgMode = false;
        bool diskFail = false;
        int vlossCam[CHANNELS] = {};
        bool hasVlossCam = false;
        bool hasSensor = false;
        uint64_t motionMask = 0;
        bool hasMotion = false;
        bool recOnOff[CHANNELS] = {};
        bool hasRecOnOff = false;
    };

    CBackupSource_Keswin(TYPE type, INetworkService* service,
                         int keepAliveIntervalMs = DEFAULT_KEEPALIVE_MS,
                         int loginLimitMs = DEFAULT_LOGIN_LIMIT_MS);
    ~CBackupSource_Keswin() override;

    bool Open(BACKUPSOURCEPARAM* param) override;
    bool StartRead() override;
    bool EndRead() override;
    void Destroy() override;
    void RequestTimeGoto(int year, int month, int day, int hour, int minute, int second) override;
    void requestTimetable(int date) override;
    void requestEvtLog(int value, int, int) override;
    int getFirstTime() override { return 0; }
    int getLastTime() override { return 0; }
    // Playback steps are not sent on a backup connection: empty by design.
    void requestPBGotoFirst() override {}
    void requestPBGotoLast() override {}
    void requestPBGotoFirst(unsigned) override {}
    void requestPBGotoLast(unsigned) override {}
    void requestPBFFStep() override {}
    void requestPBBWStep() override {}
    void requestPBPause() override {}
    void requestPBFW(int speed, int year, int month, int day, int hour, int minute, int second) override;
    void requestPBRW(int speed, int year, int month, int day, int hour, int minute, int second) override;
    void requestPBChangeSpeed(int speedType, int speed, int year, int month, int day, int hour,
                              int minute, int second) override;
    boost::asio::ip::tcp::socket* getRawSocket() override;
    bool getIsEndOfFile(int channel) override;
    void requestNextFile(int channel) override;
    void getPlayMode(PLAYMODE& mode) override { mode = static_cast<PLAYMODE>(m_playMode.load()); }
    void getSpeed(int& speedType) override { speedType = m_speedType; }
    void changeStreamNum(int stream, int channel) override;
    void changeStreamNum(int stream, int channel, int date, int time, int value) override;
    int getStreamNum(int channel) override;
    void setStreamNum(int stream, int channel) override;
    void requestCalendar(int monthKey) override;
    bool requestRelay(int, int relay, bool flag) override;
    bool isDisconnected() override;
    bool requestPauseContinue(int channel, bool flag) override;
    // Empty by design: sound is not copied.
    void setConnectedAudio(int) override {}
    void closeVideoMask(unsigned long long mask) override;
    bool getIsAllVideoClosed() override { return m_channelMask == 0; }
    bool getOldestRecordedTime(int& date, int& time) override;
    bool getLatestRecordedTime(int& date, int& time) override;
    void addRecordDateInfo(int date, int second, int third, int kind) override;
    void addSnapshot(int first, int second, int third, bool) override;
    void requestRecordDateInfo() override;
    void requestSnapshot() override;
    int getSnapshotQueueCount() override;
    int getRecordDateInfoQueueCount() override;
    void requestFileIndex(int channel, int date) override;
    void requestFileCopy(int channel, int date, int time) override;
    bool requestPauseContinueForce(int, bool) override { return true; }
    bool requestPauseContinue2(int, bool, char*) override { return false; }

    // The socket's event handler, on the network thread.
    void recvCallback(_NETWORKRESULT* result);
    // The keep-alive thread's body; true when it ends.
    bool sendAlivePacket();
    void sendNetworkError(int code, const std::string& text);
    bool isSendableErrorCallback() const { return !m_ended && !m_errorReported; }

    // One whole reply, the 12-byte header followed by the body it announces; the buffer stays
    // the caller's. Always true.
    bool parse(char* packet);
    // The upper-cased device information text.
    void bypassParse(const QString& text);

    // Takes the parameters and counts as open without connecting, for replies handed to
    // parse() directly.
    void setParameters(const BACKUPSOURCEPARAM& param);

    DEVICE_CAPABILITIES deviceCapabilities() const;
    bool mode64() const { return m_mode64; }
    int multiSyncVersion() const { return m_multiSyncVer; }
    bool loggedIn() const { return m_loggedIn; }
    bool errorReported() const { return m_errorReported; }
    int unansweredKeepAlives() const { return m_unansweredAlive; }
    uint64_t channelMask() const { return m_channelMask; }
    bool isSeekPending(int channel) const;
    bool hasStreamHeader(int channel) const;
    bool hasGap(int channel) const;
    // The longest time from sending a keep-alive to its answer so far, in milliseconds.
    int longestKeepAliveReplyMs() const { return m_longestAliveReplyMs; }

    // The request writers without a slot of their own.
    void requestAlive();
    void requestDynamicInfo();
    void requestFirstDateTime();
    void requestLastDateTime();
    void requestChannelTitle();
    void requestLogin();
    void requestBypass();
    void requestGetPublicInfo();
    void requestDVRInfo();
    void requestHealthInfo();

private:
    struct CHANNEL_STREAM
    {
        std::atomic<bool> endOfData{false};
        std::atomic<bool> seekPending{false};
        std::atomic<bool> gap{false};
        std::atomic<bool> headerReceived{false};
        std::atomic<bool> paused{true};
        std::atomic<int> lastSequence{-1};
        // Written and read on the network thread only.
        KESWIN::FILE_PROPERTIES_OBJECT fileProperties;
        KESWIN::VIDEO_PROPERTIES_OBJECT videoProperties;
        KESWIN::AUDIO_PROPERTIES_OBJECT audioProperties[2];
    };

    // Sending: the packet joins the send queue and goes to the socket under the send lock.
    bool sendPacket(CRecorderRequests::Packet packet);
    void postRead();
    void startAliveThread();
    void stopAliveThread();
    // The login limit runs from the connection standing; unarmed and settled: never.
    void armLoginLimit();
    void loginTimedOut();
    bool typeReportsNetworkErrors() const;
    bool validChannel(int channel) const { return channel >= 0 && channel < CHANNELS; }
    int refusedChannel(const char* body, std::size_t size) const;
    std::vector<int> openChannels() const;
    void markSeekPending(const std::vector<int>& channels);
    void reportError(int second, int code, const char* text);

    // Reply handlers (CBackupSource_KeswinReplies.cpp).
    void handleLogin(quint32 status, const char* body, std::size_t size);
    void loginFailed(int code, const char* text);
    void deviceInfoRefused(const char* text);
    void loginFollowUps();
    void handleDeviceInfo(quint32 status, const char* body, std::size_t size);
    void handleDynamicInfo(quint32 status, const char* body, std::size_t size);
    void handleFirstDateTime(quint32 status, const char* body, std::size_t size);
    void handleLastDateTime(quint32 status, const char* body, std::size_t size);
    void handleKeepAlive();
    void handleFileIndex(quint32 status, const char* body, std::size_t size);
    void handleFileCopy(quint32 status, char* body, std::size_t size);
    void handleCalendar(quint32 status, const char* body, std::size_t size);
    void handleDvrInfo(quint32 status, const char* body, std::size_t size);
    void handlePublicInfo(quint32 status, const char* body, std::size_t size);
    void handleHealth(quint32 status, const char* body, std::size_t size);
    void handleCloseSite(quint32 status, const char* body, std::size_t size);
    void reportOldest();
    static bool isEndOfData(quint32 status);

    // Stream replies (CBackupSource_KeswinStreams.cpp).
    void handleStreamUnit(quint32 status, char* body, std::size_t size);
    void handleStreamHeader(int channel, char* unit, std::size_t size);
    void handleFrame(int channel, char* unit, std::size_t size);
    void handleSequence(const char* body, std::size_t size);
    void handleTimeSeek(quint32 status, const char* body, std::size_t size);
    void handleChannelEnd(quint32 status, const char* body, std::size_t size);
    void handleTimetable(quint32 status, const char* body, std::size_t size);

    const TYPE m_type;
    const std::chrono::milliseconds m_keepAliveInterval;
    const std::chrono::milliseconds m_loginLimit;
    std::unique_ptr<CTCPSocket> m_socket;

    std::atomic<bool> m_active{false};
    std::atomic<bool> m_ended{false};
    std::atomic<bool> m_errorReported{false};
    std::atomic<bool> m_loggedIn{false};
    // The owner hears one login outcome per connection: set by the first readable login
    // answer and by the login limit.
    std::atomic<bool> m_loginSettled{false};
    std::atomic<bool> m_mode64{false};
    std::atomic<int> m_multiSyncVer{0};

    // Held while a socket event is handled and while the keep-alive thread reports, so that
    // EndRead returns only once no callback of this connection runs.
    mutable std::recursive_mutex m_handlerLock;
    std::atomic<std::thread::id> m_handlerThread{};

    CReplyFramer m_framer; // network thread only

    std::recursive_mutex m_sendLock;
    std::deque<CRecorderRequests::Packet> m_sendQueue; // handed to the socket, not yet written

    std::recursive_mutex m_recDateLock;
    std::list<std::unique_ptr<KESWIN::ReqRecDate>> m_recDateQueue;
    std::recursive_mutex m_snapshotLock;
    std::list<std::unique_ptr<KESWIN::ReqSnap>> m_snapshotQueue;
    std::recursive_mutex m_monthLock;
    std::list<std::unique_ptr<KESWIN::ReqRecordedInfoMonth>> m_monthQueue;

    std::unique_ptr<std::thread> m_aliveThread;
    std::mutex m_aliveLock;
    std::condition_variable m_aliveWake;
    std::chrono::steady_clock::time_point m_loginDeadline = std::chrono::steady_clock::time_point::max(); // m_aliveLock
    std::atomic<int> m_unansweredAlive{0};
    std::mutex m_aliveTimesLock;
    std::deque<std::chrono::steady_clock::time_point> m_aliveSent;
    std::atomic<int> m_longestAliveReplyMs{0};

    std::atomic<int> m_speedType{8};
    std::atomic<int> m_playMode{PLAY_FORWARD};

    BACKUPSOURCEPARAM m_param;
    std::atomic<uint64_t> m_channelMask{0};
    std::atomic<int8_t> m_streamNumbers[128] = {};

    CHANNEL_STREAM m_channels[CHANNELS];

    // Kept answers, network thread only.
    KESWIN::AnsLogin m_ansLogin;
    KESWIN::AnsLogin64 m_ansLogin64;
    KESWIN::AnsDynamicInfo m_ansDynamicInfo;
    KESWIN::AnsFirstDateTime m_ansFirstDateTime;
    KESWIN::AnsLastDateTime m_ansLastDateTime;

    // The recorded range as whole pairs.
    mutable std::mutex m_timeLock;
    int m_firstDate = 0, m_firstTime = 0;
    int m_lastDate = 0, m_lastTime = 0;
    int m_dynamicOldestDate = 0;

    mutable std::mutex m_capsLock;
    DEVICE_CAPABILITIES m_caps;
};

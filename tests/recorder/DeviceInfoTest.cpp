// The device information text: the capabilities it sets, the 64-channel mode, the multi-sync
// version, and whether the login follows it.
#include "CBackupSource_Keswin.h"
#include "INetworkService.h"
#include "KeswinCodes.h"
#include "ReplyBytes.h"
#include "SiteFixture.h"
#include "SiteStatus.h"

#include <gtest/gtest.h>

using Caps = CBackupSource_Keswin::DEVICE_CAPABILITIES;

// Feeds "KEY=value" lines under a "[DEVICE_INFO]" header to a recorder source and checks what it
// remembers. Most tests open no connection: they pass the text to bypassParse, or a whole answer
// packet to parse, and then query the source. What a source has read stays with it across texts,
// so tests that need the starting values build a new source first. The login tests at the end send
// the same kind of text from a simulator to an opened site and watch the events that reach the
// owner.
class DeviceInfo : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateNetworkService(&service));
        source = std::make_unique<CBackupSource_Keswin>(IBackupSource::TYPE_MAIN, service);
        source->setParameters(BACKUPSOURCEPARAM());
    }
    void TearDown() override
    {
        // The source was built on the service, so it goes while the service still exists.
        source.reset();
        DestroyNetworkService(&service);
    }

    // Returns a snapshot of the capabilities after this text. They accumulate: a second call on
    // the same source starts from what the first one left.
    Caps read(const QString& text)
    {
        source->bypassParse(text);
        return source->deviceCapabilities();
    }

    INetworkService* service = nullptr;
    std::unique_ptr<CBackupSource_Keswin> source;
};

TEST_F(DeviceInfo, KeysSetTheirCapabilities)
{
    const struct
    {
        const char* text;
        std::function<void(const Caps&)> check;
    } cases[] = {
        {"DUAL_STREAM=TRUE", [](const Caps& c) { EXPECT_TRUE(c.dualStream); }},
        {"DUAL_STREAM=FALSE", [](const Caps& c) { EXPECT_FALSE(c.dualStream); }},
        {"VOD_DUAL_STREAM=TRUE", [](const Caps& c) { EXPECT_TRUE(c.vodDualStream); EXPECT_FALSE(c.dualStream); }},
        {"VOD_EX_CTL=TRUE", [](const Caps& c) { EXPECT_TRUE(c.vodExCtl); }},
        {"VOD_SYNC=TRUE", [](const Caps& c) {
             // VOD_SYNC sets its own flag only; it implies neither a multi-sync version nor the
             // VOD_EX_CTL capability.
             EXPECT_TRUE(c.vodSync);
             EXPECT_EQ(c.vodMultiSyncVer, 0);
             EXPECT_FALSE(c.vodExCtl);
         }},
        {"VOD_MULTI_SYNC_VER=3", [](const Caps& c) { EXPECT_EQ(c.vodMultiSyncVer, 3); EXPECT_FALSE(c.vodSync); }},
        {"AUDIO_2WAY_VER=2", [](const Caps& c) { EXPECT_EQ(c.audio2WayVer, 2); }},
        {"CAM_MAX=ABC", [](const Caps& c) { EXPECT_EQ(c.camMax, 0); }},
        {"RECMODE_CAM=C,,MS", [](const Caps& c) {
             // Items are matched to channels by position: C gives channel 0 the value 1, the empty
             // item leaves channel 1 at its initial 0, and MS gives channel 2 the value 6.
             EXPECT_TRUE(c.hasRecMode);
             EXPECT_EQ(c.recMode[0], 1);
             EXPECT_EQ(c.recMode[1], 0);
             EXPECT_EQ(c.recMode[2], 6);
         }},
        {"RECMODE_CAM=M,S,CM,CS,X", [](const Caps& c) {
             // The remaining codes in channel order; the unknown X gives 0.
             const int expected[] = {2, 3, 4, 5, 0};
             for (int i = 0; i < 5; ++i)
                 EXPECT_EQ(c.recMode[i], expected[i]) << i;
         }},
        {"EMG_MODE=1", [](const Caps& c) { EXPECT_TRUE(c.emgMode); }},
        {"EMG_MODE=0", [](const Caps& c) { EXPECT_FALSE(c.emgMode); }},
        {"DISK_FAIL=1", [](const Caps& c) { EXPECT_TRUE(c.diskFail); }},
        {"SENSOR_IN=4", [](const Caps& c) { EXPECT_TRUE(c.hasSensor); }},
        {"MOTION_BMCAM=5", [](const Caps& c) { EXPECT_EQ(c.motionMask, 5u); EXPECT_TRUE(c.hasMotion); }},
        {"MOTION_BMCAM=4294967295", [](const Caps& c) { EXPECT_EQ(c.motionMask, 0xFFFFFFFFu); }},
        {"MOTION_ARCAM=1,0,1", [](const Caps& c) { EXPECT_EQ(c.motionMask, 5u); }},
        {"REC_ONOFF=R,OFF,F,X", [](const Caps& c) {
             EXPECT_TRUE(c.hasRecOnOff);
             EXPECT_TRUE(c.recOnOff[0]);
             EXPECT_FALSE(c.recOnOff[1]);
             EXPECT_FALSE(c.recOnOff[2]);
         }},
        {"EVENT_NOTIFY=1\nUSER_PERM_FUNCTION=FF\n\nJUNK", [](const Caps& c) {
             // Other keys, an empty line and a line without "=" leave these fields at their
             // starting values.
             EXPECT_EQ(c.camMax, 0);
             EXPECT_FALSE(c.hasRecMode);
             EXPECT_FALSE(c.hasMotion);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A new source for each case, so that a flag set by an earlier case cannot satisfy or
        // spoil this one.
        source = std::make_unique<CBackupSource_Keswin>(IBackupSource::TYPE_MAIN, service);
        c.check(read(QString("[DEVICE_INFO]\n") + c.text));
    }
}

TEST_F(DeviceInfo, LaterTextsKeepWhatTheyDoNotName)
{
    read("[DEVICE_INFO]\nVLOSS_CAM=7,7,7\nREC_ONOFF=R,R,R\nVOD_MULTI_SYNC_VER=3\nCAM_MAX=33");
    EXPECT_TRUE(source->mode64());
    EXPECT_EQ(source->multiSyncVersion(), 3);
    // The second text goes to the same source. It leaves out VOD_MULTI_SYNC_VER and names only two
    // REC_ONOFF items, so version 3 and channel 2's flag must survive.
    const Caps c = read("[DEVICE_INFO]\nVLOSS_CAM=1,,0\nREC_ONOFF=,F\nCAM_MAX=16");
    EXPECT_EQ(c.vlossCam[0], 1);
    EXPECT_EQ(c.vlossCam[1], 7) << "an empty item leaves its entry";
    EXPECT_EQ(c.vlossCam[2], 0);
    EXPECT_TRUE(c.recOnOff[0]);
    EXPECT_FALSE(c.recOnOff[1]);
    EXPECT_TRUE(c.recOnOff[2]);
    EXPECT_EQ(c.camMax, 16);
    // camMax has dropped to 16, yet the mode set by the earlier 33 stays.
    EXPECT_TRUE(source->mode64()) << "the 64-channel mode is never cleared";
    EXPECT_EQ(source->multiSyncVersion(), 3);
}

TEST_F(DeviceInfo, CameraCountAboveThirtyTwoChoosesTheWideForms)
{
    const struct
    {
        const char* line;
        // Expected 64-channel mode: 32 is the last narrow count and 33 the first wide one. The
        // count is compared as signed, since -40 taken as unsigned would be far above 32.
        bool wide;
    } cases[] = {{"CAM_MAX=32", false}, {"CAM_MAX=33", true}, {"CAM_MAX=64", true}, {"CAM_MAX=-40", false}};
    for (const auto& c : cases) {
        source = std::make_unique<CBackupSource_Keswin>(IBackupSource::TYPE_MAIN, service);
        read(QString("[DEVICE_INFO]\n") + c.line);
        EXPECT_EQ(source->mode64(), c.wide) << c.line;
    }
}

TEST_F(DeviceInfo, ListsLongerThanTheTablesFillSixtyFourChannels)
{
    QString text = "[DEVICE_INFO]\nRECMODE_CAM=";
    for (int i = 0; i < 100; ++i)
        text += "MS,";
    text += "\nVLOSS_CAM=";
    for (int i = 0; i < 100; ++i)
        text += QString::number(i) + ",";
    text += "\nREC_ONOFF=" + QString("R,").repeated(100) + "\nMOTION_ARCAM=" + QString("1,").repeated(100);
    const Caps c = read(text);
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(c.recMode[i], 6);
        // Each item's value is its own index, so an item past the end that wrapped round, such as
        // 64 landing in entry 0, would show here.
        EXPECT_EQ(c.vlossCam[i], i);
        EXPECT_TRUE(c.recOnOff[i]);
    }
    EXPECT_EQ(c.motionMask, ~0ull);
}

TEST_F(DeviceInfo, AnswerTextIsUpperCasedAndCut)
{
    // The answer's body: a NUL ends the text, and at most 2,048 bytes are read.
    Body b;
    // The lower-case key still counts, so 40 turns the mode on, while the version after the NUL
    // stays unread.
    b.text("[device_info]\ncam_max=40\n").u8(0).text("VOD_MULTI_SYNC_VER=9\n");
    auto bytes = packet(KESWIN::ANS_DEVICE_INFO, 1, b.bytes);
    source->parse(reinterpret_cast<char*>(bytes.data()));
    EXPECT_TRUE(source->mode64());
    EXPECT_EQ(source->multiSyncVersion(), 0);

    source = std::make_unique<CBackupSource_Keswin>(IBackupSource::TYPE_MAIN, service);
    source->setParameters(BACKUPSOURCEPARAM());
    Body longText;
    // The header line takes 14 bytes and the filler 2,033, so the line end is byte 2,048 and the
    // key starts just past the part that is read.
    longText.text("[DEVICE_INFO]\n").fill(2048 - 14 - 1, 'X').text("\nVOD_MULTI_SYNC_VER=9\n");
    bytes = packet(KESWIN::ANS_DEVICE_INFO, 1, longText.bytes);
    source->parse(reinterpret_cast<char*>(bytes.data()));
    EXPECT_EQ(source->multiSyncVersion(), 0) << "the key lies beyond the first 2,048 bytes";

    // Other statuses: nothing read.
    bytes = packet(KESWIN::ANS_DEVICE_INFO, 0xF0010001, Body().text("[DEVICE_INFO]\nCAM_MAX=50").bytes);
    // The mode is still off on this source, so a count of 50 would turn it on if the failed answer
    // were read.
    source->parse(reinterpret_cast<char*>(bytes.data()));
    EXPECT_FALSE(source->mode64());
}

class DeviceInfoLogin : public SiteFixture
{
};

// The header may stand on any line but must fill it exactly: a carriage return or a blank before
// the bracket makes it a different line, and no login follows.
TEST_F(DeviceInfoLogin, LoginFollowsOnlyATextWithItsHeaderLineOthersAreToldAtOnce)
{
    using FAULT = CRecorderSimulator::FAULT;
    const struct
    {
        const char* name;
        const char* text;   // nullptr: the simulator's own text
        uint32_t refusal;   // not 0: the device information is answered with this status
        bool login;
    } cases[] = {
        {"header and line end", "[DEVICE_INFO]\n", 0, true},
        {"header alone", "[DEVICE_INFO]", 0, true},
        {"header after a key", "CAM_MAX=16\n[DEVICE_INFO]\n", 0, true},
        {"line ends of two bytes", "[DEVICE_INFO]\r\nCAM_MAX=16\r\n", 0, false},
        {"header with a blank", "[DEVICE_INFO ]\nCAM_MAX=16\n", 0, false},
        {"no header", "CAM_MAX=16\n", 0, false},
        {"refused: no permission", nullptr, 0xF0010001, false},
        {"refused: other status", nullptr, 0xF0990007, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRecorderSimulator::Options o;
        if (c.text)
            o.deviceInfoText = c.text;
        if (c.refusal)
            o.fault = CRecorderSimulator::Fault(FAULT::REPLACE_BODY, c.refusal, KESWIN::REQ_DEVICE_INFO);
        startSimulator(o);
        openSite();
        if (c.login) {
            ASSERT_TRUE(waitForLogin());
        } else {
            // Told at once and as what it is, not as a refused login after the login limit.
            ASSERT_TRUE(events.waitFor([](RecorderEvents& e) { return !e.errors.empty(); },
                                       IBackupSource::DEFAULT_LOGIN_LIMIT_MS / 2));
            // Three keep-alive requests show that the connection stays in use after the error, and
            // give a late login request or second error time to appear.
            ASSERT_TRUE(sim->waitForRequests(KESWIN::REQ_ALIVE, 3));
            EXPECT_TRUE(sim->requests(KESWIN::REQ_LOGIN).empty());
            events.read([](RecorderEvents& e) {
                // Fatal, because the next lines read the first error; it leaves only this lambda,
                // not the test.
                ASSERT_EQ(e.errors.size(), 1u);
                EXPECT_EQ(e.errors[0].code, SiteStatus::DEVICE_INFO_REFUSED);
                EXPECT_FALSE(SiteStatus::isLoginRefused(e.errors[0].code));
                EXPECT_TRUE(e.logins.empty());
            });
        }
        closeSite();
        EXPECT_TRUE(sim->violations().empty());
        sim->stop();
        events.unseal();
        // Events outlive the site, so a leftover error or login would end the next case's wait
        // before anything had happened.
        events.read([](RecorderEvents& e) {
            e.logins.clear();
            e.errors.clear();
        });
    }
}

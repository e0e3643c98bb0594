// The connection parameters: their defaults, and copies that carry every value and callback.
#include "BACKUPSOURCEPARAM.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(ConnectionParam, DefaultsAreEmptyExceptTheOneValueOfOne)
{
    // A const object without an initializer compiles only if the type has a constructor of its own
    // or gives its members initial values.
    const BACKUPSOURCEPARAM p;
    EXPECT_EQ(p.owner, 0u);
    EXPECT_EQ(p.siteId, 0u);
    EXPECT_TRUE(p.host.empty());
    EXPECT_TRUE(p.user.empty());
    EXPECT_TRUE(p.password.empty());
    EXPECT_EQ(p.port, 0u);
    EXPECT_EQ(p.channelMask, 0u);
    EXPECT_EQ(p.extraValue1, 1);
    for (int8_t s : p.streamNumbers)
        EXPECT_EQ(s, 0);
    // An unset callback converts to false, which is how code can tell that the owner did not ask
    // for it.
    EXPECT_FALSE(p.errorCallback);
    EXPECT_FALSE(p.fileIndexCallback);
    EXPECT_FALSE(p.backupStreamCallback);
    EXPECT_FALSE(p.channelTitleCallback);
}

TEST(ConnectionParam, CopiesCarryEveryCallbackAndStayIndependent)
{
    // One counter for each callback member. The lambdas capture the array by reference, so calls
    // made through copies count here too. A new callback needs a new index, a call in the loop
    // below and a higher bound in the final check.
    int calls[19] = {};
    BACKUPSOURCEPARAM p;
    p.owner = 0x1122334455667788ull;
    p.siteId = 0x100000007ull;
    p.host = "127.0.0.1";
    p.port = 9000;
    p.user = "admin";
    p.password = "secret";
    p.channelMask = 0xF0000000000000F1ull;
    // A high index with a value other than the default 0, so a copy that carried only the first
    // entries would be noticed.
    p.streamNumbers[127] = -1;
    p.videoCallback = [&](BACKUPVSTREAM*) { ++calls[0]; };
    p.audioCallback = [&](BACKUPASTREAM*) { ++calls[1]; };
    p.timetableCallback = [&](BACKUPTIMETABLEDATA*) { ++calls[2]; };
    p.publicInfoCallback = [&](RECORDER_IDENTITY*) { ++calls[3]; };
    p.spareCallback = [&] { ++calls[4]; };
    p.errorCallback = [&](int, int, int, char*, int, long long) { ++calls[5]; };
    p.calendarCallback = [&](CALENDARDATA*) { ++calls[6]; };
    p.deviceStatusCallback = [&](RECORDER_STATUS*) { ++calls[7]; };
    p.dvrInfoCallback = [&](RECORDER_NOTICE*) { ++calls[8]; };
    p.backupStreamCallback = [&](int, char*, int, unsigned, int) { ++calls[9]; };
    p.controlResultCallback = [&](int) { ++calls[10]; };
    p.channelTitleCallback = [&] { ++calls[11]; };
    p.channelStateCallback = [&](int, int) { ++calls[12]; };
    p.channelMaskCallback = [&](int, int, int) { ++calls[13]; };
    p.replayCallback = [&](int, int) { ++calls[14]; };
    p.loginResultCallback = [&](LOGIN_RESULT*) { ++calls[15]; };
    p.oldestRecordedTimeCallback = [&](int, int) { ++calls[16]; };
    p.latestRecordedTimeCallback = [&](int, int) { ++calls[17]; };
    p.fileIndexCallback = [&](std::vector<FILE_INDEX>*) { ++calls[18]; };

    // Declared first and assigned afterwards on purpose: written as one statement it would use the
    // copy constructor and leave the assignment operator untested.
    BACKUPSOURCEPARAM assigned;
    assigned = p;
    // The braced list copies its elements, so the assigned object is copied once more before it is
    // checked.
    for (const BACKUPSOURCEPARAM& copy : {BACKUPSOURCEPARAM(p), assigned}) {
        EXPECT_EQ(copy.owner, p.owner);
        EXPECT_EQ(copy.host, "127.0.0.1");
        EXPECT_EQ(copy.password, "secret");
        EXPECT_EQ(copy.streamNumbers[127], -1);
        // The lambdas ignore their arguments, so null pointers and zeros will do.
        copy.videoCallback(nullptr);
        copy.audioCallback(nullptr);
        copy.timetableCallback(nullptr);
        copy.publicInfoCallback(nullptr);
        copy.spareCallback();
        copy.errorCallback(0, 0, 0, nullptr, 0, 0);
        copy.calendarCallback(nullptr);
        copy.deviceStatusCallback(nullptr);
        copy.dvrInfoCallback(nullptr);
        copy.backupStreamCallback(0, nullptr, 0, 0, 0);
        copy.controlResultCallback(0);
        copy.channelTitleCallback();
        copy.channelStateCallback(0, 0);
        copy.channelMaskCallback(0, 0, 0);
        copy.replayCallback(0, 0);
        copy.loginResultCallback(nullptr);
        copy.oldestRecordedTimeCallback(0, 0);
        copy.latestRecordedTimeCallback(0, 0);
        copy.fileIndexCallback(nullptr);
    }
    // Two copies each call every callback once, which makes 2; a callback missing from one copy
    // could not reach that.
    for (int i = 0; i < 19; ++i)
        EXPECT_EQ(calls[i], 2) << "callback member " << i;

    // a connection changes its own copy only
    BACKUPSOURCEPARAM connection = p;
    // Clears bit 0 in the copy, turning the final F1 into F0, while the original must still have
    // it set.
    connection.channelMask &= ~1ull;
    connection.streamNumbers[0] = 3;
    EXPECT_EQ(p.channelMask & 1, 1u);
    EXPECT_EQ(p.streamNumbers[0], 0);
}

TEST(ConnectionParam, CallbacksSeeTheLow32BitsOfWideValues)
{
    BACKUPSOURCEPARAM p;
    // The low 32 bits of 0xABCD00000007 are 0x00000007, hence 7.
    p.siteId = 0xABCD00000007ull;
    p.channelMask = 0xFFFF000080000001ull;
    EXPECT_EQ(p.siteIdForCallbacks(), 7);
    // Bit 31 is set in 0x80000001, which is negative as an int; the cast compares the bits without
    // regard to sign.
    EXPECT_EQ(static_cast<uint32_t>(p.channelsForCallbacks()), 0x80000001u);
}

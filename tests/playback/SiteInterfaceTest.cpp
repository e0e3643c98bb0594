// The site factory and the open parameters as the display grid relies on them: what the factory
// leaves alone, the defaults of a fresh record and a copy that outlives its original.
#include "ISite.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

// The factory's return value alone does not tell whether a site exists: for these models it
// returns true and leaves the pointer null, so a caller must test the pointer before using it.
TEST(SiteInterface, FactoryBuildsNothingForModelsItDoesNotKnowAndDestroyToleratesNull)
{
    for (ISite::MODEL model : {ISite::MODEL_RECORDER_0, ISite::MODEL_RECORDER_1, ISite::MODEL_RECORDER_3,
                               ISite::MODEL_RECORDER_6, static_cast<ISite::MODEL>(42)}) {
        ISite* site = nullptr;
        EXPECT_TRUE(CreateSite(&site, model, ISite::SITE_TYPE_DEFAULT)) << model;
        EXPECT_EQ(site, nullptr) << model;
    }
    // Two kinds of null are covered: a valid address holding a null site, and no address at all.
    ISite* none = nullptr;
    EXPECT_TRUE(DestroySite(&none));
    EXPECT_TRUE(DestroySite(nullptr));
}

TEST(SiteInterface, FreshOpenParametersHoldTheirDefaults)
{
    // A const object without an initialiser compiles only while the type supplies its own
    // defaults.
    const OPENSITEPARAM p;
    EXPECT_EQ(p.owner, nullptr);
    EXPECT_EQ(p.displayIndex, -1);
    EXPECT_EQ(p.auxNumber, 9090);
    EXPECT_EQ(p.siteId + p.extraId + p.channelMask + p.streamOption, 0u);
    // A bitwise OR is zero only when every operand is zero, so one check covers all eight fields,
    // though a failure does not tell which one was set.
    EXPECT_EQ(p.port | p.extraValue | p.openMode | p.startDate | p.startTime | p.endDate | p.endTime | p.channelCount, 0);
    EXPECT_FALSE(p.useP2p);
    EXPECT_FALSE(p.decodeItemSwitch);
    for (const std::string* text : {&p.siteName, &p.siteUrl, &p.mac, &p.extraText, &p.userId, &p.password,
                                    &p.auxText1, &p.auxText2, &p.auxText3})
        EXPECT_TRUE(text->empty());
    for (signed char stream : p.streamNumber)
        EXPECT_EQ(stream, 0);
    EXPECT_FALSE(p.timetableCallback || p.errorCallback || p.rawVideoCallback || p.spareCallback1
                 || p.calendarCallback || p.audioCallback || p.spareCallback2 || p.eventCallback
                 || p.videoCallback || p.recDateInfoCallback || p.recordInfoCallback || p.snapShotCallback
                 || p.channelErrorCallback);
}

TEST(SiteInterface, CopyOfTheOpenParametersOutlivesTheOriginal)
{
    // The callbacks below capture these three by reference, so they are declared outside the inner
    // block and are still alive when the copy calls them.
    int videoCalls = 0;
    int errorCode = 0;
    unsigned long long calendarSite = 0;
    OPENSITEPARAM copy;
    {
        // Held on the heap inside its own block, the original is destroyed before the first check,
        // so the copy has to stand on its own strings and callbacks.
        auto original = std::make_unique<OPENSITEPARAM>();
        original->siteId = 77;
        original->siteUrl = "/backup/site";
        original->password = "secret";
        original->openMode = OPENSITEPARAM::OPEN_BACKUP_FILE;
        // Bits are set at both ends of the mask; passing it through a 32-bit value would lose the
        // upper ones.
        original->channelMask = 0xF00000000000000Full;
        original->streamNumber[127] = -1;
        original->displayIndex = 3;
        original->videoCallback = [&](PUSHVIDEO* v, bool capture) { videoCalls += v->channel + (capture ? 10 : 0); };
        original->errorCallback = [&](unsigned long long, int, int code, char*, int, unsigned long long) {
            errorCode = code;
        };
        original->calendarCallback = [&](unsigned long long id) { calendarSite = id; };
        copy = *original;
    }
    EXPECT_EQ(copy.siteId, 77u);
    EXPECT_EQ(copy.siteUrl, "/backup/site");
    EXPECT_EQ(copy.password, "secret");
    // Comparing with the number instead of the enumerator makes a renumbering of the open modes
    // fail here.
    EXPECT_EQ(copy.openMode, 3);
    EXPECT_EQ(copy.channelMask, 0xF00000000000000Full);
    EXPECT_EQ(copy.streamNumber[127], -1) << "stream numbers are signed bytes";
    EXPECT_EQ(copy.displayIndex, 3);
    PUSHVIDEO picture;
    picture.channel = 2;
    ASSERT_TRUE(copy.videoCallback);
    copy.videoCallback(&picture, true);
    copy.errorCallback(77, 1, 6, nullptr, 16, 0);
    copy.calendarCallback(copy.siteId);
    // One call with channel 2 and capture true adds 2 + 10 = 12; a lost flag would give 2.
    EXPECT_EQ(videoCalls, 12);
    EXPECT_EQ(errorCode, 6);
    EXPECT_EQ(calendarSite, 77u);
    EXPECT_FALSE(copy.audioCallback) << "an empty member stays empty";
}

TEST(SiteInterface, RecordsTheGridCopiesKeepTheirLayout)
{
    CALENDARDATA calendar;
    EXPECT_EQ(calendar.count, 0);
    // The size is in bytes, so widening the element type fails here even if the number of days
    // stays the same.
    EXPECT_EQ(sizeof calendar.days, 31u);
    EXPECT_EQ(calendar.monthKey, 0);
    EXPECT_EQ(sizeof(TIMETABLEDATA), 92164u);

    // A picture record copies whole, its motion rectangles included.
    PUSHVIDEO a;
    a.width = 4;
    // The second value lands in id and the last in height, which the checks on the copy read back
    // as -1 and 4.
    a.motionRects.push_back({0, -1, 1, 2, 3, 4});
    PUSHVIDEO b = a;
    ASSERT_EQ(b.motionRects.size(), 1u);
    EXPECT_EQ(b.motionRects[0].id, -1);
    EXPECT_EQ(b.motionRects[0].height, 4);
    EXPECT_EQ(b.plane1, nullptr);
}

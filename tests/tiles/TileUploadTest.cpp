// How the painter tile stores decoded pictures, and what the display tab's 10 ms tick does.
#include "NDWidget.h"
#include "TileTestSupport.h"

#include "PUSHVIDEO.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QSignalSpy>

#include <memory>

using namespace TileTest;

namespace {

// The tests push coloured pictures into one painter tile and read back what it keeps. uploadImage
// offers RGBA bytes for a site and channel, and checkUploadImage, called by hand through ticks,
// plays the part of the 10 ms tick that lets the next picture in. Most tests therefore alternate
// upload and ticks(1), since a second picture for the same item before a tick is dropped. A return
// of -1 means refused; any other value is the index of the item found, which is no proof that the
// picture was stored. Pictures, texts, stamps and sizes are then checked through the tile's
// getters.
class TileUpload : public ::testing::Test {
protected:
    void SetUp() override
    {
        tile = std::make_unique<NDWidget>(nullptr, IDPWidget::DISPLAY_PAINTER, IDPWidget::WIDGET_VIDEO, nullptr,
                                          IDPWidget::PANORAMA_HORIZONTAL, 1);
        tile->resize(400, 300);
        // Binds item 0 to the same site and channel that upload uses by default. If this fails,
        // googletest skips the test body, so no test runs on an unbound tile.
        ASSERT_TRUE(tile->setSiteInfo(siteKey(0), 2, 0));
    }

    // One picture of a colour for the tile's bound item, stamped date and time.
    int upload(QColor color, int time = 120000, int width = 8, int height = 6, ISite* site = siteKey(0),
               int channel = 2)
    {
        // The bytes die when this function returns, so a tile that stores only on the tick must
        // have copied them already. The source size passed along is twice the picture size: 8 x 6
        // reports 16 x 12.
        std::vector<unsigned char> bytes = solid(width, height, color);
        return tile->uploadImage(bytes.data(), width, height, 0, site, channel, 20240131, time, width * 2,
                                 height * 2);
    }

    // Runs the tick n times without a timer or event loop, so idle counts are exact and do not
    // depend on the machine's speed.
    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            tile->checkUploadImage();
    }

    // Declared before the tile, so it is destroyed after it: the tile still sees the test's
    // settings while it goes, and only then are the old ones put back.
    ConfigGuard guard;
    std::unique_ptr<NDWidget> tile;
};

// A tile's own motion handling is recorded instead of run.
class MotionTile : public NDWidget
{
public:
    using NDWidget::NDWidget;
    // Replaces the base handling without calling it, so a test sees just whether a frame record
    // led to a motion call and with which stamp.
    void setMotionDetection(bool motion, int date, int time) override
    {
        calls.push_back({motion, date, time});
    }
    struct Call {
        bool motion;
        int date, time;
    };
    // One entry for each call, oldest first; tests compare its size before and after an upload to
    // prove that no call was made.
    std::vector<Call> calls;
};

} // namespace

TEST_F(TileUpload, PictureForAnUnknownSourceIsRefused)
{
    // Site and channel must both match: here the channel is right and the site wrong, on the next
    // line the other way round.
    EXPECT_EQ(upload(Qt::red, 120000, 8, 6, siteKey(1), 2), -1);
    EXPECT_EQ(upload(Qt::red, 120000, 8, 6, siteKey(0), 3), -1);
    EXPECT_TRUE(tile->picture(0).isNull());
    EXPECT_TRUE(tile->isShowingBlank());
}

TEST_F(TileUpload, PictureIsCopiedWithItsStampAndSizes)
{
    std::vector<unsigned char> bytes = solid(8, 6, Qt::red);
    // The source size 1920 x 1080 differs from the 8 x 6 picture on purpose, so the size checks
    // below show which of the two the getters report.
    ASSERT_EQ(tile->uploadImage(bytes.data(), 8, 6, 0, siteKey(0), 2, 20240229, 235958, 1920, 1080), 0);
    bytes.assign(bytes.size(), 0); // the caller's buffer is reused at once
    const QImage stored = tile->picture(0);
    ASSERT_EQ(stored.size(), QSize(8, 6));
    EXPECT_EQ(stored.pixelColor(3, 3), QColor(Qt::red));
    EXPECT_FALSE(tile->isShowingBlank());

    int date = 0, time = 0;
    ASSERT_TRUE(tile->getDateTime(date, time, 0));
    EXPECT_EQ(date, 20240229);
    EXPECT_EQ(time, 235958);
    // The same stamp as one value: 20240229 splits into 2024, 2, 29 and 235958 into 23:59:58,
    // local time. The leap day must survive the split.
    QDateTime when;
    ASSERT_TRUE(tile->getDateTime(when, 0));
    EXPECT_EQ(when, QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58), Qt::LocalTime));
    EXPECT_EQ(tile->getTextureWidth(), 1920);
    EXPECT_EQ(tile->getTextureHeight(), 1080);
}

TEST_F(TileUpload, DateNotAfterTheEpochGivesNoDateTime)
{
    // Both numbers lie below 19700101, the first day of the epoch; the second has day 00 and is no
    // calendar date either.
    for (int date : {0, 19700100}) {
        SCOPED_TRACE(date);
        std::vector<unsigned char> bytes = solid(2, 2, Qt::red);
        tile->uploadImage(bytes.data(), 2, 2, 0, siteKey(0), 2, date, 101010, 2, 2);
        // Without this tick the second round's picture would be dropped and its date not be tried
        // at all.
        ticks(1);
        QDateTime when;
        EXPECT_FALSE(tile->getDateTime(when, 0));
    }
}

TEST_F(TileUpload, SecondPictureWithinOneTickIsDroppedButReportsTheItem)
{
    ASSERT_EQ(upload(Qt::red), 0);
    // Returns 0 although the green picture is dropped, because the result names the item that
    // matched. The red pixel and the time 120000 below show that neither picture nor stamp was
    // replaced.
    EXPECT_EQ(upload(Qt::green, 120001), 0);
    EXPECT_EQ(tile->picture(0).pixelColor(0, 0), QColor(Qt::red));
    int date = 0, time = 0;
    tile->getDateTime(date, time, 0);
    EXPECT_EQ(time, 120000);

    ticks(1);
    EXPECT_EQ(upload(Qt::blue, 120002), 0);
    EXPECT_EQ(tile->picture(0).pixelColor(0, 0), QColor(Qt::blue));
}

TEST_F(TileUpload, APictureWithinTheTickOfABlankLeavesTheTileBlank)
{
    // After a seek the blank goes up; a picture within its tick was on its way before the seek.
    // The tile stays blank, and says so, until a picture after the tick.
    const QImage blank = tile->blankPicture();
    for (bool clearTexts : {false, true}) {
        SCOPED_TRACE(clearTexts);
        // Puts up a blank and lets its tick pass, so the blank that follows is the one whose tick
        // the red picture falls into. It passes true because false does not replace a real
        // picture.
        tile->uploadBlank(true);
        ticks(1);
        tile->uploadBlank(clearTexts);
        EXPECT_EQ(upload(Qt::red, 120003), 0);
        EXPECT_TRUE(tile->isShowingBlank());
        EXPECT_EQ(tile->picture(0).size(), blank.size());
        QDateTime when;
        EXPECT_FALSE(tile->getDateTime(when, 0));
        ticks(1);
        ASSERT_EQ(upload(Qt::green, 120004), 0);
        EXPECT_FALSE(tile->isShowingBlank());
        EXPECT_EQ(tile->picture(0).pixelColor(0, 0), QColor(Qt::green));
        // Counts the green picture, so that the next round does not begin with one still waiting
        // for its tick.
        ticks(1);
    }
}

TEST_F(TileUpload, StopDisplayRefusesPicturesOnceThePictureIsShown)
{
    ASSERT_EQ(upload(Qt::red), 0);
    ticks(1);
    tile->setStopDisplay(true);
    EXPECT_TRUE(tile->isStopDisplay());
    // The -1 tells a stop from a drop: a picture dropped for coming too soon would have returned
    // the item's index, 0.
    EXPECT_EQ(upload(Qt::green), -1);
    EXPECT_EQ(tile->picture(0).pixelColor(0, 0), QColor(Qt::red));
    tile->setStopDisplay(false);
    EXPECT_EQ(upload(Qt::green), 0);
}

TEST_F(TileUpload, ASeekKeepsThePictureAndTakesTheTargetsAfterItsTick)
{
    tile->setPlaybackMode(true);
    ASSERT_EQ(upload(Qt::red, 120000), 0);
    ticks(1);
    tile->setBottomText(UCScreenBottomMenu::DATETIME, "2024/01/31 12:00:00");
    // Unlike uploadBlank, this leaves picture and texts in place and only takes away the stamp, so
    // getDateTime fails until a picture after the seek's tick arrives.
    tile->awaitSeek();
    // The picture and its texts stay; its time is no longer the play time.
    EXPECT_FALSE(tile->isShowingBlank());
    EXPECT_EQ(tile->picture(0).pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(tile->getBottomText(UCScreenBottomMenu::DATETIME), "2024/01/31 12:00:00");
    EXPECT_NE(tile->getBottomText(UCScreenBottomMenu::MODE), "No Data");
    QDateTime shown;
    EXPECT_FALSE(tile->getDateTime(shown, 0));
    // A picture within the seek's tick was on its way before it.
    upload(Qt::green, 120001);
    // Ends the seek's tick. The green picture was not stored, so red is still there, and the blue
    // one is the first that can be taken.
    ticks(1);
    EXPECT_EQ(tile->picture(0).pixelColor(0, 0), QColor(Qt::red));
    // The next is the target's.
    ASSERT_EQ(upload(Qt::blue, 130000), 0);
    ticks(1);
    EXPECT_EQ(tile->picture(0).pixelColor(0, 0), QColor(Qt::blue));
    ASSERT_TRUE(tile->getDateTime(shown, 0));
    EXPECT_EQ(shown.time(), QTime(13, 0, 0));
}

TEST_F(TileUpload, BlankPictureUntilTheFirstFrameAndBackOnRequest)
{
    const QImage blank = tile->blankPicture();
    ASSERT_FALSE(blank.isNull());
    EXPECT_EQ(blank.format(), QImage::Format_RGBA8888);

    tile->uploadBlank(false);
    EXPECT_EQ(tile->picture(0).size(), blank.size());
    EXPECT_TRUE(tile->isShowingBlank());
    // While blank, a second blank passes even though no tick counted the first.
    tile->uploadBlank(false);
    EXPECT_EQ(tile->picture(0).size(), blank.size());

    ticks(1);
    ASSERT_EQ(upload(Qt::red), 0);
    EXPECT_FALSE(tile->isShowingBlank());
    EXPECT_EQ(tile->picture(0).size(), QSize(8, 6));
    // Once a real picture shows, the blank is not put back by a refresh.
    ticks(1);
    // With false the blank only fills a tile that has no real picture. With true, further down, it
    // replaces the picture and clears the texts as well.
    tile->uploadBlank(false);
    EXPECT_EQ(tile->picture(0).size(), QSize(8, 6));

    tile->setBottomText(UCScreenBottomMenu::DATETIME, "2024/01/31 12:00:00");
    tile->setBottomText(UCScreenBottomMenu::RESOLUTION, "8 x 6");
    // Playback decides the mode text: with it on, the forced blank is expected to write "No Data".
    tile->setPlaybackMode(true);
    tile->uploadBlank(true);
    EXPECT_TRUE(tile->isShowingBlank());
    EXPECT_EQ(tile->picture(0).size(), blank.size());
    EXPECT_EQ(tile->getBottomText(UCScreenBottomMenu::DATETIME), "");
    EXPECT_EQ(tile->getBottomText(UCScreenBottomMenu::RESOLUTION), "");
    EXPECT_EQ(tile->getBottomText(UCScreenBottomMenu::MODE), "No Data");
}

TEST_F(TileUpload, APictureOfTheBlanksSizeLeavesTheBlankAsItWas)
{
    // The blank is shared by every tile, not copied into each: a picture stored over it must not
    // write into it.
    const QImage blank = tile->blankPicture();
    ASSERT_FALSE(blank.isNull());
    // QImage shares its bytes between plain copies, so a deep copy is needed here. A shared one
    // would change along with the blank and hide a write into it.
    const QImage before = blank.copy();
    NDWidget other(nullptr, IDPWidget::DISPLAY_PAINTER, IDPWidget::WIDGET_VIDEO, nullptr,
                   IDPWidget::PANORAMA_HORIZONTAL, 1);
    tile->uploadBlank(true);
    ticks(1);
    // The same width and height as the blank is the risky case: a tile that reused a buffer of
    // fitting size would paint red into the picture that all tiles share.
    ASSERT_EQ(upload(Qt::red, 120000, blank.width(), blank.height()), 0);
    EXPECT_EQ(tile->picture(0).pixelColor(blank.width() / 2, blank.height() / 2), QColor(Qt::red));
    EXPECT_TRUE(tile->blankPicture() == before);
    EXPECT_TRUE(other.blankPicture() == before);

    ticks(1);
    tile->uploadBlank(true);
    // Compares every pixel of the blank put back, where a size check would also pass for a blank
    // spoilt by the red picture.
    EXPECT_TRUE(tile->picture(0) == before);
}

TEST_F(TileUpload, BrandedBlankIsTheBrandsOwnPicture)
{
    const QImage plain = QImage(":/OSTREL/images/blank_720.png").convertToFormat(QImage::Format_RGBA8888);
    SettingsGuard settings;
    // Has to be set before the tile below is built, while the plain picture is loaded by its own
    // path and does not depend on it.
    settings.set(configuration.oemCode, 810); // tarn: its blank lies in the folder "tarnow"
    NDWidget branded(nullptr, IDPWidget::DISPLAY_PAINTER, IDPWidget::WIDGET_VIDEO, nullptr,
                     IDPWidget::PANORAMA_HORIZONTAL, 1);
    EXPECT_EQ(branded.blankPicture(),
              QImage(":/OSTREL/images/tarnow/blank_720.png").convertToFormat(QImage::Format_RGBA8888));
    // Makes sure the two files differ; if they held the same pixels, the check above could not
    // tell the brand's blank from the plain one.
    EXPECT_NE(branded.blankPicture(), plain);
    branded.uploadBlank(false);
    branded.resize(100, 100);
    QImage canvas(100, 100, QImage::Format_ARGB32);
    // Paints the blank into an offscreen image much smaller than the usual tile. No pixels are
    // compared; the call only has to get through.
    branded.render(&canvas);
}

TEST_F(TileUpload, FirstPictureAfterEndOfDataClearsIt)
{
    // The spy is attached before the flag is set, so it catches both signals: one with true from
    // setEndOfData and one with false from the first picture.
    QSignalSpy spy(tile.get(), &NDWidget::signalEndOfData);
    tile->setEndOfData(true);
    EXPECT_TRUE(tile->isEndOfData());
    ASSERT_EQ(upload(Qt::red), 0);
    EXPECT_FALSE(tile->isEndOfData());
    EXPECT_FALSE(tile->getEndOfData());
    ASSERT_EQ(spy.count(), 2);
    EXPECT_TRUE(spy.at(0).at(1).toBool());
    EXPECT_FALSE(spy.at(1).at(1).toBool());
    EXPECT_EQ(spy.at(1).at(0).value<IDPWidget*>(), tile.get());
}

TEST_F(TileUpload, BrokenPicturesAreStoredAsNothingWithoutACrash)
{
    struct Case {
        bool nullData;
        int width, height;
    };
    // The last case has a positive product, -8 x -6 = 48, so testing only width times height would
    // let it through. Each side has to be tested by itself.
    const Case cases[] = {{true, 8, 6}, {false, 0, 6}, {false, 8, -3}, {false, -8, -6}};
    for (bool direct : {true, false}) {
        // Both ways of storing are tried: direct mode stores during the upload, the other mode on
        // the tick, and each must cope with the bad sizes.
        tile->setDirectPictureMode(direct);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << direct << ": " << c.nullData << " " << c.width << "x" << c.height);
            // Only four bytes exist, so a tile that read a full row for one of the bad sizes would
            // run past the end.
            unsigned char pixel[4] = {1, 2, 3, 4};
            EXPECT_EQ(tile->uploadImage(c.nullData ? nullptr : pixel, c.width, c.height, 0, siteKey(0), 2,
                                        20240131, 120000, 0, 0),
                      0);
            ticks(1);
            // A broken picture also replaces what was there with nothing, and does not leave the
            // earlier picture standing.
            EXPECT_TRUE(tile->picture(0).isNull());
            tile->repaint();
        }
        // Good pictures still get through afterwards.
        ASSERT_EQ(upload(Qt::red), 0);
        ticks(1);
        EXPECT_EQ(tile->picture(0).pixelColor(0, 0), QColor(Qt::red));
        // Lets the good picture's tick pass, so the first broken one of the next mode is not
        // dropped before its size is looked at.
        ticks(1);
    }
}

TEST_F(TileUpload, IdleTicksShowTheWaitingTextOnThe301stTick)
{
    ASSERT_EQ(upload(Qt::red), 0);
    ticks(1); // counts the picture
    // Idle ticks are counted after the tick that took the picture. 300 of them change nothing and
    // the next one writes the text, so it comes about three seconds after the last picture.
    ticks(300);
    EXPECT_EQ(tile->getBottomText(UCScreenBottomMenu::MODE), "");
    ticks(1);
    EXPECT_EQ(tile->getBottomText(UCScreenBottomMenu::MODE), "Waiting for frames..");

    // The count starts again.
    tile->setBottomText(UCScreenBottomMenu::MODE, "LIVE");
    ticks(300);
    EXPECT_EQ(tile->getBottomText(UCScreenBottomMenu::MODE), "LIVE");
    ticks(1);
    EXPECT_EQ(tile->getBottomText(UCScreenBottomMenu::MODE), "Waiting for frames..");

    // A picture restarts the count.
    tile->setBottomText(UCScreenBottomMenu::MODE, "LIVE");
    // 200 ticks before the picture and 200 after it make 400, well past 301, yet neither run
    // reaches the limit alone. "LIVE" survives only if the picture sets the count back.
    ticks(200);
    ASSERT_EQ(upload(Qt::red), 0);
    ticks(1);
    ticks(200);
    EXPECT_EQ(tile->getBottomText(UCScreenBottomMenu::MODE), "LIVE");
}

TEST_F(TileUpload, IdleTicksInPlaybackSayNoDataUnlessEndOfDataIsSet)
{
    tile->setPlaybackMode(true);
    ASSERT_EQ(upload(Qt::red), 0);
    // One tick takes the picture and 301 are idle. In playback the text that appears is "No Data"
    // instead of the waiting text.
    ticks(1 + 301);
    EXPECT_EQ(tile->getBottomText(UCScreenBottomMenu::MODE), "No Data");

    tile->setBottomText(UCScreenBottomMenu::MODE, "PLAY");
    tile->setEndOfData(true);
    // As many idle ticks as brought the text above; with end of data set they must leave "PLAY"
    // alone.
    ticks(301);
    EXPECT_EQ(tile->getBottomText(UCScreenBottomMenu::MODE), "PLAY");
}

TEST_F(TileUpload, NothingIsCountedWhileTheSiteHoldsItsPicture)
{
    // Paused or stepping, the site sends no pictures; once it plays on the count runs again.
    tile->setPlaybackMode(true);
    ASSERT_EQ(upload(Qt::red), 0);
    // Takes the picture first, so that the helper starts with an idle count of zero and its 300
    // and 1 free ticks land exactly on the limit.
    ticks(1);
    tile->setBottomText(UCScreenBottomMenu::MODE, "PLAY");
    expectNoIdleTextWhileHeld(*tile);
    // The picture stays.
    EXPECT_EQ(tile->picture(0).pixelColor(0, 0), QColor(Qt::red));
}

TEST_F(TileUpload, NothingIsCountedWhileTheBlankShows)
{
    tile->uploadBlank(false);
    ticks(1);
    // 700 ticks would reach the limit twice if a blank tile counted as idle.
    ticks(700);
    EXPECT_EQ(tile->getBottomText(UCScreenBottomMenu::MODE), "");
}

TEST_F(TileUpload, DisplayRateCountsPicturesPerSecondOfPictureTime)
{
    // The rate belongs to the last finished second. The picture stamped 120002 closes 120001,
    // which had two, so the result is 2 and not 3 or 1. The tick in each round keeps pictures from
    // being dropped, which would lower the count.
    for (int time : {120000, 120000, 120000, 120001, 120001, 120002}) {
        ASSERT_EQ(upload(Qt::red, time), 0);
        ticks(1);
    }
    // 120000 had three pictures, 120001 two.
    EXPECT_EQ(tile->getDisplayFps(), 2);
}

TEST_F(TileUpload, GlowPhaseAdvancesOnlyWhenSomethingIsShown)
{
    // With no picture taken there is nothing to advance for, and the phase stays at 0, not yet at
    // its start value of 25.
    ticks(5);
    EXPECT_FLOAT_EQ(tile->glowPhase(), 0.0f);
    ASSERT_EQ(upload(Qt::red), 0);
    ticks(1);
    // Starts at 25 and grows by 30 / rate, the rate taken as 1 while none was counted.
    EXPECT_FLOAT_EQ(tile->glowPhase(), 55.0f);
    ASSERT_EQ(upload(Qt::red), 0);
    ticks(1);
    // Both pictures carry the time 120000, so no second has been finished and the rate still
    // counts as 1: 55 + 30 = 85.
    EXPECT_FLOAT_EQ(tile->glowPhase(), 85.0f);

    // Changed while the tile is in use, so the tile must read the setting afresh. The picture that
    // follows is taken, but the phase stays at 85.
    configuration.AI_EX_ALL_DISPLAY_OFF = true;
    ASSERT_EQ(upload(Qt::red), 0);
    ticks(1);
    EXPECT_FLOAT_EQ(tile->glowPhase(), 85.0f);
}

TEST_F(TileUpload, EventTextBlinksOncePerPictureSecond)
{
    tile->setTopText(UCScreenMenu::LIVE_EVENT, "Motion");
    ASSERT_TRUE(tile->isTopTextVisible(UCScreenMenu::LIVE_EVENT));
    // The text starts visible: 120001 hides it, the repeated 120001 does nothing, and 120002 shows
    // it again. Flipping on every picture would make three flips and leave it hidden.
    for (int time : {120001, 120001, 120002}) {
        ASSERT_EQ(upload(Qt::red, time), 0);
        ticks(1);
    }
    // Two new seconds: flipped twice.
    EXPECT_TRUE(tile->isTopTextVisible(UCScreenMenu::LIVE_EVENT));
    // An even number of flips looks the same as no blinking at all, so one more second is needed
    // to see the text hidden.
    ASSERT_EQ(upload(Qt::red, 120003), 0);
    ticks(1);
    EXPECT_FALSE(tile->isTopTextVisible(UCScreenMenu::LIVE_EVENT));

    tile->setTopTextVisible(UCScreenMenu::LIVE_EVENT, true);
    // The text itself matters: "Door" stays visible through a new second where "Motion" would have
    // been hidden.
    tile->setTopText(UCScreenMenu::LIVE_EVENT, "Door");
    ASSERT_EQ(upload(Qt::red, 120004), 0);
    ticks(1);
    EXPECT_TRUE(tile->isTopTextVisible(UCScreenMenu::LIVE_EVENT));
}

TEST_F(TileUpload, EventTextDoesNotBlinkUnderTheVornProfile)
{
    // Set after SetUp has built the tile, so the profile has to be looked up when the text would
    // blink and not once in the constructor.
    configuration.oemCode = 200;
    tile->setTopText(UCScreenMenu::LIVE_EVENT, "Motion");
    ASSERT_EQ(upload(Qt::red, 120001), 0);
    ticks(1);
    EXPECT_TRUE(tile->isTopTextVisible(UCScreenMenu::LIVE_EVENT));
}

TEST_F(TileUpload, PixelBufferModeStoresOnTheTick)
{
    tile->setDirectPictureMode(false);
    ASSERT_EQ(upload(Qt::red, 120000, 4, 4), 0);
    // In this mode the upload only keeps the bytes; the picture appears with the tick.
    EXPECT_TRUE(tile->picture(0).isNull());
    ticks(1);
    ASSERT_EQ(tile->picture(0).size(), QSize(4, 4));
    EXPECT_EQ(tile->picture(0).pixelColor(1, 1), QColor(Qt::red));

    // Another size gets a buffer of its own size.
    ASSERT_EQ(upload(Qt::green, 120001, 8, 2), 0);
    // Called directly in place of the tick, and it stores the waiting picture just the same. Both
    // sizes need 64 bytes (4 x 4 x 4 and 8 x 2 x 4), so a buffer chosen by byte count alone would
    // keep the wrong shape; pixel (7, 1) lies outside a 4 wide picture.
    tile->updateTextures();
    ASSERT_EQ(tile->picture(0).size(), QSize(8, 2));
    EXPECT_EQ(tile->picture(0).pixelColor(7, 1), QColor(Qt::green));
}

TEST_F(TileUpload, SiteInfoRepointsOneOrAllItems)
{
    NDWidget three(nullptr, IDPWidget::DISPLAY_PAINTER, IDPWidget::WIDGET_PANORAMA, nullptr,
                   IDPWidget::PANORAMA_HORIZONTAL, 3);
    three.setBottomText(UCScreenBottomMenu::MODE, "LIVE");
    // Index -1 stands for all items. A successful change also clears the mode text, since it
    // described the former source.
    EXPECT_TRUE(three.setSiteInfo(siteKey(1), 5, -1));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(three.getISitePtr(i), siteKey(1));
        EXPECT_EQ(three.getChannel(i), 5);
    }
    EXPECT_EQ(three.getBottomText(UCScreenBottomMenu::MODE), "");
    EXPECT_TRUE(three.setSiteInfo(siteKey(2), 7, 2));
    EXPECT_EQ(three.getChannel(2), 7);
    EXPECT_EQ(three.getChannel(1), 5);

    three.setBottomText(UCScreenBottomMenu::MODE, "LIVE");
    // The valid indexes are 0 to 2, so 3 is refused, and a refused change must leave both the
    // items and the mode text as they were.
    EXPECT_FALSE(three.setSiteInfo(siteKey(3), 9, 3));
    EXPECT_EQ(three.getBottomText(UCScreenBottomMenu::MODE), "LIVE");
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(three.getChannel(i), 9);
}

TEST_F(TileUpload, DeletedItemsLeaveTheOthersPicturesAlone)
{
    NDWidget pano(nullptr, IDPWidget::DISPLAY_PAINTER, IDPWidget::WIDGET_PANORAMA, nullptr,
                  IDPWidget::PANORAMA_HORIZONTAL, 0);
    pano.addTextureItem(siteKey(0), 0);
    pano.addTextureItem(siteKey(0), 1);
    pano.addTextureItem(siteKey(0), 0);
    std::vector<unsigned char> red = solid(2, 2, Qt::red);
    std::vector<unsigned char> green = solid(2, 2, Qt::green);
    // Items 0 and 2 share this source. Both are served, and the index returned is that of the last
    // match, 2.
    ASSERT_EQ(pano.uploadImage(red.data(), 2, 2, 0, siteKey(0), 0, 20240131, 1, 2, 2), 2);
    // Taken without a tick in between, because waiting for a tick applies to each item by itself,
    // not to the whole tile.
    ASSERT_EQ(pano.uploadImage(green.data(), 2, 2, 0, siteKey(0), 1, 20240131, 1, 2, 2), 1);

    // Removes both items of the source at once. The remaining item moves from index 1 to index 0,
    // so indexes kept from before a deletion are no longer valid.
    pano.deleteTextureItem(siteKey(0), 0);
    ASSERT_EQ(pano.getTextureItemNum(), 1);
    EXPECT_EQ(pano.getChannel(0), 1);
    EXPECT_EQ(pano.uploadImage(red.data(), 2, 2, 0, siteKey(0), 0, 20240131, 2, 2, 2), -1);

    // A new item gets a picture of its own, not the remaining item's.
    pano.addTextureItem(siteKey(1), 4);
    ASSERT_EQ(pano.uploadImage(red.data(), 2, 2, 0, siteKey(1), 4, 20240131, 2, 2, 2), 1);
    // Pictures are not renumbered with the items: the remaining one is now item 0 but still owns
    // picture 1, and the new item 1 owns picture 3, the next number after the three used so far.
    EXPECT_EQ(pano.picture(1).pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(pano.picture(3).pixelColor(0, 0), QColor(Qt::red));
    // The deleted items' pictures are no longer drawn.
    EXPECT_TRUE(pano.picture(0).isNull());
    EXPECT_TRUE(pano.picture(2).isNull());
}

TEST_F(TileUpload, ClearedTileTakesNewItemsFromTheStart)
{
    tile->clearTextureItem();
    EXPECT_EQ(tile->getTextureItemNum(), 0);
    EXPECT_EQ(upload(Qt::red), -1);
    // A blank on a tile without items must be harmless, and it must not make the picture below
    // count as one that came within the blank's tick.
    tile->uploadBlank(true);
    tile->addTextureItem(siteKey(0), 2);
    ASSERT_EQ(upload(Qt::red), 0);
    // After a clear the numbering starts over: the new item owns picture 0, unlike after deleting
    // single items.
    EXPECT_EQ(tile->picture(0).pixelColor(0, 0), QColor(Qt::red));
    tile->repaint();
}

TEST_F(TileUpload, ComposedSizeByPanoramaType)
{
    struct Case {
        IDPWidget::PANORAMA_TYPE type;
        int items;
        int width, height;
    };
    // Item i has the source size (100 + 10 i) x (50 + 5 i).
    const Case cases[] = {
        {IDPWidget::PANORAMA_HORIZONTAL, 3, 100 + 110 + 120, 60},
        {IDPWidget::PANORAMA_VERTICAL, 3, 120, 50 + 55 + 60},
        {IDPWidget::PANORAMA_QUAD, 4, 130 + 120, 55 + 65},
        {IDPWidget::PANORAMA_QUAD, 3, 0, 0},
        {IDPWidget::PANORAMA_HORIZONTAL, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.type) << " with " << c.items);
        NDWidget pano(nullptr, IDPWidget::DISPLAY_PAINTER, IDPWidget::WIDGET_PANORAMA, nullptr, c.type, 0);
        for (int i = 0; i < c.items; ++i) {
            pano.addTextureItem(siteKey(0), i);
            std::vector<unsigned char> bytes = solid(2, 2, Qt::red);
            // The pictures are all 2 x 2; only the source sizes differ, so the composed size can
            // come from nothing else.
            pano.uploadImage(bytes.data(), 2, 2, 0, siteKey(0), i, 20240131, 1, 100 + 10 * i, 50 + 5 * i);
        }
        // In a row widths add up and the greatest height counts, giving 330 x 60; in a column it
        // is the reverse, 120 x 165. The quad adds the widest of items 1 and 3 to the widest of 0
        // and 2, 130 + 120, and the row heights 55 + 65. With fewer than four items it has no
        // size.
        EXPECT_EQ(pano.getTextureWidth(), c.width);
        EXPECT_EQ(pano.getTextureHeight(), c.height);
    }
}

TEST_F(TileUpload, FrameRecordsByKind)
{
    configuration.MOTION_ON = true;
    MotionTile motion(nullptr, IDPWidget::DISPLAY_PAINTER, IDPWidget::WIDGET_VIDEO, nullptr,
                      IDPWidget::PANORAMA_HORIZONTAL, 1);
    motion.setSiteInfo(siteKey(0), 1, 0);
    std::vector<unsigned char> bytes = solid(4, 2, Qt::red);
    PUSHVIDEO frame;
    frame.site = siteKey(0);
    frame.channel = 1;
    frame.image = bytes.data();
    frame.width = 4;
    frame.height = 2;
    frame.date = 20240131;
    frame.time = 101500;
    frame.streamWidth = 1280;
    frame.streamHeight = 720;
    // One empty rectangle is enough: the motion flag tells whether the list holds anything, not
    // where the motion was.
    frame.motionRects.push_back({});

    ASSERT_EQ(motion.uploadImage(&frame), 0);
    EXPECT_EQ(motion.getTextureWidth(), 1280);
    ASSERT_EQ(motion.calls.size(), 1u);
    EXPECT_TRUE(motion.calls[0].motion);
    EXPECT_EQ(motion.calls[0].time, 101500);

    // A dropped picture still reports its item, so motion still runs; a refused one does not.
    frame.motionRects.clear();
    ASSERT_EQ(motion.uploadImage(&frame), 0);
    ASSERT_EQ(motion.calls.size(), 2u);
    EXPECT_FALSE(motion.calls[1].motion);
    frame.channel = 9;
    EXPECT_EQ(motion.uploadImage(&frame), -1);
    EXPECT_EQ(motion.calls.size(), 2u);

    // Overlay pictures: only for the first item's source.
    frame.thermal = 1;
    frame.overlayArea[0] = 1;
    EXPECT_EQ(motion.uploadImage(&frame), -1);
    frame.channel = 1;
    // Accepted although no tick has passed since the first picture, so an overlay does not wait
    // behind ordinary pictures. It is kept apart and read through overlayPicture.
    ASSERT_EQ(motion.uploadImage(&frame), 0);
    EXPECT_EQ(motion.overlayPicture().size(), QSize(4, 2));

    frame.thermal = 2;
    // Site and channel are those just accepted, so the refusal is due to the kind alone.
    EXPECT_EQ(motion.uploadImage(&frame), -1);
    EXPECT_EQ(motion.uploadImage(nullptr), -1);

    configuration.MOTION_ON = false;
    frame.thermal = 0;
    // The tick lets the next picture be stored and not merely reported, so the unchanged number of
    // calls is owed to the setting.
    motion.checkUploadImage();
    ASSERT_EQ(motion.uploadImage(&frame), 0);
    EXPECT_EQ(motion.calls.size(), 2u);
}

TEST_F(TileUpload, PanoramaTileIgnoresOverlayPictures)
{
    NDWidget pano(nullptr, IDPWidget::DISPLAY_PAINTER, IDPWidget::WIDGET_PANORAMA, nullptr,
                  IDPWidget::PANORAMA_HORIZONTAL, 1);
    pano.setSiteInfo(siteKey(0), 1, 0);
    std::vector<unsigned char> bytes = solid(4, 2, Qt::red);
    PUSHVIDEO frame;
    frame.site = siteKey(0);
    frame.channel = 1;
    frame.image = bytes.data();
    frame.width = 4;
    frame.height = 2;
    frame.thermal = 1;
    // The source matches the tile's first item, so the refusal comes from the panorama type and
    // not from a failed lookup.
    EXPECT_EQ(pano.uploadImage(&frame), -1);
    EXPECT_TRUE(pano.overlayPicture().isNull());
}

TEST_F(TileUpload, LineColourSwapReturnsThePreviousOne)
{
    // The first swap also reveals the colour a new tile starts with, dark grey. A caller can hand
    // the returned colour back later to undo its change.
    EXPECT_EQ(tile->setLineColor(Qt::red), QColor(Qt::darkGray));
    EXPECT_EQ(tile->setLineColor(Qt::blue), QColor(Qt::red));
    EXPECT_EQ(tile->lineColor(), QColor(Qt::blue));
}

// Sound of the display tab: only the focused view's site and channel reach the output, in order,
// in an output opened for the blocks' format; the switch and volume; a missing device; and the
// microphone side of two-way audio.
#include "DisplayFrameFixture.h"

#include "SiteRecords.h"

#include <QBuffer>

#include <atomic>
#include <memory>
#include <mutex>

using namespace DisplayFrameFixtures;

namespace {

// What reached the output, shared beyond the output's own life (the tab owns the output).
struct Played {
    std::mutex lock; // not QMutex: its contended path is out of the sanitizer's sight
    QByteArray bytes;
    // One entry per accepted start. A refused start adds nothing, so the size counts the outputs
    // really opened.
    std::vector<QAudioFormat> starts;
    // Takes the volume given to start as well as later setVolume calls, so back() is the last
    // volume the output was told.
    std::vector<qreal> volumes;
    int writes = 0;
    int stops = 0;
};

// An output that records; it may refuse every format, or take only part of each write.
class RecordingOutput : public IAudioOutputDevice
{
public:
    // A chunk of 0 means each write is taken whole; a positive chunk is the most one write
    // accepts. The record is held by shared_ptr, so a test can still read it after the tab has
    // dropped this output.
    explicit RecordingOutput(std::shared_ptr<Played> played, bool available = true, qint64 chunk = 0)
        : played(std::move(played)), available(available), chunk(chunk)
    {
    }
    bool start(const QAudioFormat& format, qreal volume) override
    {
        // The folder test reads the record while playback is still writing it, so the recorder's
        // calls and that test's reads take the same lock.
        std::lock_guard<std::mutex> lock(played->lock);
        if (!available)
            return false;
        played->starts.push_back(format);
        played->volumes.push_back(volume);
        return true;
    }
    qint64 write(const char* data, qint64 length) override
    {
        std::lock_guard<std::mutex> lock(played->lock);
        ++played->writes;
        // Returns what was really taken, as a device with a nearly full buffer would. With chunk
        // 100, an offer of 350 returns 100 and an offer of 50 returns 50; the caller has to offer
        // the rest again.
        const qint64 n = chunk > 0 ? qMin(chunk, length) : length;
        played->bytes.append(data, int(n));
        return n;
    }
    void setVolume(qreal volume) override
    {
        std::lock_guard<std::mutex> lock(played->lock);
        played->volumes.push_back(volume);
    }
    void stop() override
    {
        std::lock_guard<std::mutex> lock(played->lock);
        ++played->stops;
    }

    std::shared_ptr<Played> played;
    bool available;
    qint64 chunk;
};

// A site that records what the tab asks of its sound.
class SoundSite : public ShownSite
{
public:
    using ShownSite::ShownSite;
    std::vector<bool> enables;
    std::vector<std::pair<bool, int>> twoway;
    std::vector<std::pair<QByteArray, int>> sent;
    void setEnableAudio(bool on) override { enables.push_back(on); }
    void setEnableTwowayAudio(bool on, int type) override { twoway.emplace_back(on, type); }
    void getEnableTwowayAudio(bool& on, int& type) override
    {
        // Fixed answers that the microphone test expects to get back unchanged through the tab's
        // getEnableTwoway.
        on = true;
        type = 5;
    }
    void sendTwowayAudio(const char* data, int length, int target) override
    {
        // QByteArray(data, length) makes a deep copy, so the record stays valid when the caller
        // reuses its buffer.
        sent.emplace_back(QByteArray(data, length), target);
    }
};

// The block points into pcm and owns nothing, so pcm must outlive it and must not be resized while
// the block is in use. The format is 16-bit mono, so lengths should be even.
_AUDIODATA block(ISite* site, int channel, QByteArray& pcm, int rate = 8000)
{
    _AUDIODATA b;
    b.data = reinterpret_cast<unsigned char*>(pcm.data());
    b.length = pcm.size();
    b.channels = 1;
    b.bitsPerSample = 16;
    b.sampleRate = rate;
    b.channel = channel;
    b.site = site;
    return b;
}

class DisplayFrameAudioTest : public DisplayFrameTest
{
protected:
    void SetUp() override
    {
        DisplayFrameTest::SetUp();
        played = std::make_shared<Played>();
        // The base SetUp has to come first, because this line uses its tab. The tab takes the
        // output over, while the fixture keeps its own share of the record.
        tab->setAudioOutputDevice(std::make_unique<RecordingOutput>(played));
    }
    std::shared_ptr<Played> played;
};

} // namespace

TEST_F(DisplayFrameAudioTest, OnlyTheFocusedViewsSiteAndChannelAreHeard)
{
    auto* a = new SoundSite(1);
    auto* b = new SoundSite(2);
    IDPWidget* a0 = addView(a, 0);
    IDPWidget* a1 = addView(a, 1);
    IDPWidget* b0 = addView(b, 0);
    // Each source has its own fill byte, so comparing the played bytes shows whose sound arrived
    // and not just how much.
    QByteArray one(320, '\x01');
    QByteArray two(320, '\x02');
    QByteArray three(320, '\x03');

    // Nothing focused: no output is even opened.
    _AUDIODATA x = block(a, 0, one);
    tab->receiveAudio(&x);
    EXPECT_TRUE(played->starts.empty());

    tab->setWidgetSelected(a0);
    tab->receiveAudio(&x);
    _AUDIODATA otherChannel = block(a, 1, two);
    _AUDIODATA otherSite = block(b, 0, three);
    tab->receiveAudio(&otherChannel);
    tab->receiveAudio(&otherSite);
    // Exact equality covers both sides: the focused channel's block arrived, and neither the other
    // channel of the same site nor the same channel number of another site added anything.
    EXPECT_EQ(played->bytes, one);
    ASSERT_EQ(played->starts.size(), 1u);
    EXPECT_EQ(played->starts[0].sampleRate(), 8000);
    EXPECT_EQ(played->starts[0].sampleSize(), 16);
    EXPECT_EQ(played->starts[0].channelCount(), 1);
    EXPECT_EQ(played->starts[0].sampleType(), QAudioFormat::SignedInt);
    EXPECT_EQ(played->starts[0].byteOrder(), QAudioFormat::LittleEndian);
    EXPECT_EQ(played->starts[0].codec(), QStringLiteral("audio/pcm"));

    // Focus moves: the other channel is heard; a block of another rate opens a new output.
    tab->clearSelectedWidgets();
    tab->setWidgetSelected(b0);
    QByteArray four(640, '\x04');
    _AUDIODATA faster = block(b, 0, four, 16000);
    // Block x was heard while a0 had the focus and must now be dropped. If it still passed, the
    // bytes would be one + one + four, and its rate of 8000 could open a further output.
    tab->receiveAudio(&x);
    tab->receiveAudio(&faster);
    EXPECT_EQ(played->bytes, one + four);
    ASSERT_EQ(played->starts.size(), 2u);
    EXPECT_EQ(played->starts[1].sampleRate(), 16000);

    // Closing the focused view silences its site at once.
    tab->closeWidget(b0);
    tab->receiveAudio(&faster);
    EXPECT_EQ(played->bytes, one + four);
    (void)a1;
}

TEST_F(DisplayFrameAudioTest, ABlockTheOutputTakesInPartsArrivesWholeAndInOrder)
{
    // Replaces the output from SetUp with one that takes at most 100 bytes a write, recording into
    // the same Played.
    tab->setAudioOutputDevice(std::make_unique<RecordingOutput>(played, true, 100));
    auto* a = new SoundSite(1);
    tab->setWidgetSelected(addView(a, 0));
    QByteArray pcm;
    // The pattern repeats after 251 bytes, which does not line up with the 100-byte chunks. The
    // chunks start with the values 0, 100, 200 and 49, so a lost, repeated or swapped part changes
    // the result.
    for (int i = 0; i < 350; ++i)
        pcm.append(char(i % 251));
    _AUDIODATA b = block(a, 0, pcm);
    tab->receiveAudio(&b);
    EXPECT_EQ(played->bytes, pcm);
    // 350 bytes at 100 a write are taken as 100, 100, 100 and 50.
    EXPECT_EQ(played->writes, 4);
}

TEST_F(DisplayFrameAudioTest, VolumeAndSoundSwitch)
{
    auto* a = new SoundSite(1);
    IDPWidget* view = addView(a, 3);
    tab->setWidgetSelected(view);
    // Drops whatever selecting the view has recorded, so the check below sees only what the switch
    // itself sets: channel 3, the one of the selected view.
    a->audioChannels.clear();

    tab->setEnableAudio(true);
    EXPECT_EQ(a->enables, std::vector<bool>{true});
    EXPECT_EQ(a->audioChannels, std::vector<int>{3});

    tab->setAudioVolume(50);
    QByteArray pcm(64, '\x05');
    _AUDIODATA b = block(a, 3, pcm);
    tab->receiveAudio(&b);
    // The volume was set before an output was open, and the single entry comes from start(): the
    // tab keeps the value and passes it on at opening, 50 of 100 as 0.5.
    ASSERT_EQ(played->volumes.size(), 1u);
    EXPECT_DOUBLE_EQ(played->volumes.back(), 0.5);
    tab->setAudioVolume(20);
    // With the output open a change gets there without waiting for another block.
    EXPECT_DOUBLE_EQ(played->volumes.back(), 0.2);
    EXPECT_EQ(a->enables.back(), true) << "a non-zero volume leaves the switch as it was";

    // Zero does two things: the site is told to switch its audio off, and the output still
    // receives 0.0.
    tab->setAudioVolume(0);
    EXPECT_EQ(a->enables.back(), false);
    EXPECT_DOUBLE_EQ(played->volumes.back(), 0.0);
}

TEST_F(DisplayFrameAudioTest, WithoutADeviceSoundIsDroppedAndSaidOnce)
{
    tab->setAudioOutputDevice(std::make_unique<RecordingOutput>(played, false));
    auto* a = new SoundSite(1);
    tab->setWidgetSelected(addView(a, 0));
    QByteArray pcm(64, '\x06');
    _AUDIODATA b = block(a, 0, pcm);

    // Static because a lambda converted to the plain function pointer of a message handler cannot
    // capture. Atomic because Qt calls the handler on whichever thread logs.
    static std::atomic<int> said{0};
    // The static keeps its value when the test is repeated in one process, so it is reset here.
    said = 0;
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
        if (m.contains(QLatin1String("without sound")))
            ++said;
    });
    for (int i = 0; i < 5; ++i)
        tab->receiveAudio(&b);
    // The previous handler is put back before the checks, as other messages are swallowed while
    // the counting one is installed.
    qInstallMessageHandler(previous);
    EXPECT_EQ(said.load(), 1);
    EXPECT_TRUE(played->bytes.isEmpty());
}

TEST_F(DisplayFrameAudioTest, AFolderPlaysTheFocusedChannelsSoundAndSwitchesWithTheFocus)
{
    // Channel 0 has A-law sound, channel 1 none: what reaches the output tells whose it is.
    FolderPlan p = plan(TestEnvironment::makeTempDir(QStringLiteral("sound")), {0, 1}, 160, 96);
    p.durationSeconds = 30;
    p.fileSeconds = 30;
    // Entries go by position with the channel list {0, 1}: A-law for channel 0, no sound for
    // channel 1.
    p.audio = {RecAudioCodec::ALaw, RecAudioCodec::None};
    const QString folder = write(p);
    auto bytes = [&] {
        std::lock_guard<std::mutex> lock(played->lock);
        return played->bytes.size();
    };
    tab->openFolderItem(1, QPoint(-1, -1), folder, QDateTime(QDate(2024, 1, 15), QTime(9, 30, 0)), 2, QString());
    ASSERT_EQ(tab->mWidgetList.size(), 2);
    // The test has selected nothing yet, so this also needs opening the folder to leave the focus
    // on the first channel. 4000 bytes are 2000 samples.
    ASSERT_TRUE(waitFor([&] { return bytes() >= 4000; }));
    {
        // The lock ends with this block. std::mutex is not recursive, so calling bytes() while
        // still holding it would deadlock.
        std::lock_guard<std::mutex> lock(played->lock);
        ASSERT_FALSE(played->starts.empty());
        EXPECT_EQ(played->starts.front().sampleRate(), 8000);
        // 16-bit samples of a 440 Hz tone, not silence.
        EXPECT_EQ(played->bytes.size() % 2, 0);
        int loud = 0;
        const auto* s = reinterpret_cast<const qint16*>(played->bytes.constData());
        for (int i = 0; i < played->bytes.size() / 2; ++i)
            loud += qAbs(int(s[i])) > 1000;
        // An eighth of the bytes is a quarter of the samples: of 4000 bytes, or 2000 samples, more
        // than 500 must exceed 1000 in size.
        EXPECT_GT(loud, played->bytes.size() / 8);
    }

    // Focus on the silent channel: nothing more is written while pictures go on.
    tab->clearSelectedWidgets();
    tab->setWidgetSelected(tab->mWidgetList[1]);
    // A block being written when the focus moved may still end.
    QCoreApplication::processEvents();
    const QString shown = tab->mWidgetList[1]->getBottomText(UCScreenBottomMenu::DATETIME);
    ASSERT_TRUE(waitFor([&] { return tab->mWidgetList[1]->getBottomText(UCScreenBottomMenu::DATETIME) != shown; }));
    // The count is taken only after the shown time has moved once, which gives a late block time
    // to end. The second move below then proves that playback went on while the count stood still.
    const int silent = bytes();
    const QString later = tab->mWidgetList[1]->getBottomText(UCScreenBottomMenu::DATETIME);
    ASSERT_TRUE(waitFor([&] { return tab->mWidgetList[1]->getBottomText(UCScreenBottomMenu::DATETIME) != later; }));
    EXPECT_EQ(bytes(), silent);

    // Back on the first channel, its sound comes again.
    tab->clearSelectedWidgets();
    tab->setWidgetSelected(tab->mWidgetList[0]);
    EXPECT_TRUE(waitFor([&] { return bytes() >= silent + 2000; }));
}

TEST_F(DisplayFrameAudioTest, BlocksOfTheFocusedChannelReachTheOutputInTheirOrder)
{
    auto* a = new SoundSite(1);
    tab->setWidgetSelected(addView(a, 0));
    QByteArray expected;
    for (int i = 0; i < 6; ++i) {
        // Each block is 80 bytes of its own letter, 'a' to 'f', so a swap shows up. pcm dies at
        // the end of each pass, so its bytes must be taken before receiveAudio returns.
        QByteArray pcm(80, char('a' + i));
        expected += pcm;
        _AUDIODATA b = block(a, 0, pcm);
        tab->receiveAudio(&b);
    }
    EXPECT_EQ(played->bytes, expected);
    EXPECT_EQ(played->starts.size(), 1u) << "one output for one format";
}

TEST_F(DisplayFrameAudioTest, AFolderPlaysOnWithTheQtOutputWhateverTheMachineHas)
{
    tab->setAudioOutputDevice(createQtAudioOutputDevice());
    tab->openFolderItem(1, QPoint(-1, -1), twoSizeFolder(), QDateTime(QDate(2024, 1, 15), QTime(9, 30, 0)), 2,
                        QString());
    ASSERT_EQ(tab->mWidgetList.size(), 2);
    IDPWidget* view = tab->mWidgetList[0];
    ASSERT_TRUE(waitFor([&] { return !view->getBottomText(UCScreenBottomMenu::DATETIME).isEmpty(); }));
    const QString first = view->getBottomText(UCScreenBottomMenu::DATETIME);
    // Only the shown time is checked, first filled and then changed, so the result does not depend
    // on a sound device being present.
    EXPECT_TRUE(waitFor([&] { return view->getBottomText(UCScreenBottomMenu::DATETIME) != first; }));
}

TEST_F(DisplayFrameAudioTest, MicrophoneBlocksGoToTheSelectedSiteAtMost4096BytesAtATime)
{
    auto* a = new SoundSite(1);
    settings.keep(configuration.TWOWAY_TYPE_DEVICE);
    IDPWidget* view = addView(a, 2);

    // Nothing selected: the block is read and goes nowhere.
    QBuffer mic;
    mic.setData(QByteArray(10000, 'm'));
    mic.open(QIODevice::ReadOnly);
    tab->mSound.readMicBlock(&mic);
    EXPECT_TRUE(a->sent.empty());

    // 10000 ready bytes are read 4096 at a time; the rest follows with the next reads.
    tab->setWidgetSelected(view);
    // A new buffer, since the read above has already used up part of the first one; the sizes
    // below count from a full 10000 bytes.
    QBuffer fresh;
    fresh.setData(QByteArray(10000, 'm'));
    fresh.open(QIODevice::ReadOnly);
    // The setting is looked at on each read. While it is false the block goes to the selected
    // view's channel, 2; once it is true the target is -1.
    configuration.TWOWAY_TYPE_DEVICE = false;
    tab->mSound.readMicBlock(&fresh);
    configuration.TWOWAY_TYPE_DEVICE = true;
    tab->mSound.readMicBlock(&fresh);
    tab->mSound.readMicBlock(&fresh);
    tab->mSound.readMicBlock(&fresh);
    // Four reads give three blocks, 4096 + 4096 + 1808 = 10000. The fourth read finds nothing left
    // and must not send an empty block.
    ASSERT_EQ(a->sent.size(), 3u);
    EXPECT_EQ(a->sent[0].first.size(), 4096);
    EXPECT_EQ(a->sent[0].second, 2);
    EXPECT_EQ(a->sent[1].first.size(), 4096);
    EXPECT_EQ(a->sent[1].second, -1) << "the whole device";
    EXPECT_EQ(a->sent[2].first.size(), 10000 - 2 * 4096);

    bool on = false;
    int type = 0;
    tab->getEnableTwoway(on, type);
    EXPECT_TRUE(on);
    EXPECT_EQ(type, 5);
    tab->setEnableTwoway(false, 7);
    ASSERT_EQ(a->twoway.size(), 1u);
    EXPECT_EQ(a->twoway[0], std::make_pair(false, 7));
}

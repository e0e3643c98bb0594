// The sound path of the file site, fed block by block as the pump would feed it, on a site whose
// folder holds no recording (so that nothing else reaches the queue and the test sets the play
// clock): the codec chosen by the frame's codec type, the bounded queue while the receiver
// blocks, sound older than the clock dropped, and a seek that empties the queue.
#include "SiteFixtures.h"

#include "CVideoDecodeItem.h"
#include "IACodec.h"

#include <atomic>
#include <set>

using namespace SiteFixtures;

namespace {

constexpr int kBlockBytes = 8;

// A-law blocks that carry their number in their first two codes.
class NumberedSound
{
public:
    NumberedSound()
    {
        IACodec* codec = nullptr;
        EXPECT_TRUE(CreateACodec(&codec, IACodec::G711_ALAW));
        codec->initialize(IACodec::G711_ALAW, 16, 8000, 1);
        unsigned char codes[256];
        for (int i = 0; i < 256; ++i)
            codes[i] = static_cast<unsigned char>(i);
        _S_AUDIO_STREAM stream;
        stream.inputData = codes;
        stream.inputLength = 256;
        codec->decode(&stream);
        EXPECT_EQ(stream.outputLength, 512);
        const auto* samples = reinterpret_cast<const qint16*>(stream.outputData);
        for (int i = 0; i < 256; ++i)
            m_codeOf[samples[i]] = i;
        EXPECT_EQ(m_codeOf.size(), 256u) << "A-law codes decode to distinct samples";
        codec->destroy();
        DestroyACodec(&codec);
    }

    static READASTREAM block(int number, qint64 stamp, int channel = 0, int codecType = IACodec::G711_ALAW,
                             int rate = 8000)
    {
        READASTREAM frame;
        unsigned char bytes[kBlockBytes];
        bytes[0] = static_cast<unsigned char>(number & 0xFF);
        bytes[1] = static_cast<unsigned char>((number >> 8) & 0xFF);
        for (int i = 2; i < kBlockBytes; ++i)
            bytes[i] = 0xD5;
        frame.setData(bytes, kBlockBytes);
        frame.channel = channel;
        frame.channels = 1;
        frame.bitsPerSample = 16;
        frame.sampleRate = rate;
        frame.codecType = codecType;
        const QDateTime t = QDateTime::fromMSecsSinceEpoch(stamp, Qt::UTC);
        frame.date = t.date().year() * 10000 + t.date().month() * 100 + t.date().day();
        frame.time = t.time().hour() * 10000 + t.time().minute() * 100 + t.time().second();
        frame.millisecond = t.time().msec();
        return frame;
    }

    // The number a heard A-law block carried; -1 for anything else.
    int numberOf(const Sound& sound) const
    {
        if (sound.head.size() < 2)
            return -1;
        const auto lo = m_codeOf.find(sound.head[0]);
        const auto hi = m_codeOf.find(sound.head[1]);
        if (lo == m_codeOf.end() || hi == m_codeOf.end())
            return -1;
        return lo->second | (hi->second << 8);
    }

private:
    std::map<qint16, int> m_codeOf;
};

class FileSiteSound : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_probe.onSound = [this](const Sound&) {
            std::unique_lock<std::mutex> lock(m_gateLock);
            ++m_entered;
            m_gateChanged.notify_all();
            m_gateChanged.wait(lock, [this] { return m_gateOpen; });
        };
        // Without a start time the source does not position its reader, so no notice of it can
        // reset the clock the test sets.
        const QString empty = TestEnvironment::makeTempDir(QStringLiteral("quiet"));
        m_session.open(m_probe.folderParam(empty, 1, 0, 0));
        m_site = m_session.file();
        m_clock = at(kStart);
        m_site->setGlobalTime(CVideoDecodeItem::frameTime(kDate, kStart, 0));
    }

    void TearDown() override
    {
        openGate();
        m_session.close();
    }

    void closeGate()
    {
        std::lock_guard<std::mutex> lock(m_gateLock);
        m_gateOpen = false;
    }
    void openGate()
    {
        {
            std::lock_guard<std::mutex> lock(m_gateLock);
            m_gateOpen = true;
        }
        m_gateChanged.notify_all();
    }
    int entered()
    {
        std::lock_guard<std::mutex> lock(m_gateLock);
        return m_entered;
    }
    // Waits until the audio thread has entered the receiver more often than `before`.
    bool waitEntered(int before)
    {
        std::unique_lock<std::mutex> lock(m_gateLock);
        return m_gateChanged.wait_for(lock, std::chrono::milliseconds(waitLimit(kPatienceMs)),
                                      [&] { return m_entered > before; });
    }
    void push(READASTREAM frame) { m_site->readAStream(&frame); }

    std::vector<int> heardNumbers() const
    {
        std::vector<int> out;
        for (const Sound& s : m_probe.sounds())
            out.push_back(m_numbers.numberOf(s));
        return out;
    }
    bool waitHeard(int number)
    {
        return m_probe.waitFor([&] {
            for (int n : heardNumbers())
                if (n == number)
                    return true;
            return false;
        });
    }

    SiteProbe m_probe;
    SiteSession m_session;
    CSSFFileSite* m_site = nullptr;
    qint64 m_clock = 0;
    NumberedSound m_numbers;
    std::mutex m_gateLock;
    std::condition_variable m_gateChanged;
    bool m_gateOpen = true;
    int m_entered = 0;
};

} // namespace

TEST_F(FileSiteSound, TheFrameCodecTypeChoosesTheDecoderAndUnknownTypesStaySilent)
{
    struct Case {
        const char* name;
        int codecType;
        bool heard;
    };
    const Case cases[] = {
        {"A-law", IACodec::G711_ALAW, true},   {"mu-law", IACodec::G711_ULAW, true},
        {"mu-law by FFmpeg", IACodec::FFMPEG_ULAW, true},
        {"G.723, which the site does not decode", IACodec::G723_24, false},
        {"unknown to the player", -1, false}, {"beyond the table", 6, false},
    };
    const qint64 fresh = m_clock + 60000;
    int channel = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t mark = m_probe.soundMark();
        push(NumberedSound::block(100 + channel, fresh, channel, c.codecType));
        // A block behind it on the same channel, in A-law again, is decoded with a new codec.
        push(NumberedSound::block(200 + channel, fresh, channel, IACodec::G711_ALAW));
        ASSERT_TRUE(m_probe.waitFor([&] {
            const std::vector<Sound> heard = m_probe.sounds(mark);
            return !heard.empty() && m_numbers.numberOf(heard.back()) == 200 + channel;
        }));
        const std::vector<Sound> heard = m_probe.sounds(mark);
        ASSERT_EQ(heard.size(), c.heard ? 2u : 1u);
        for (const Sound& s : heard) {
            EXPECT_EQ(s.channel, channel);
            EXPECT_EQ(s.site, m_session.get());
            EXPECT_EQ(s.bits, 16);
            EXPECT_EQ(s.rate, 8000);
            EXPECT_EQ(s.channels, 1);
            EXPECT_EQ(s.length, 2 * kBlockBytes);
        }
        ++channel;
    }

    // A new sample rate on one channel is decoded and reported at that rate; the others keep theirs.
    const size_t mark = m_probe.soundMark();
    push(NumberedSound::block(300, fresh, 0, IACodec::G711_ALAW, 16000));
    push(NumberedSound::block(301, fresh, 1, IACodec::G711_ULAW));
    push(NumberedSound::block(302, fresh, 0, IACodec::G711_ALAW, 16000));
    ASSERT_TRUE(waitHeard(302));
    const std::vector<Sound> heard = m_probe.sounds(mark);
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0].rate, 16000);
    EXPECT_EQ(heard[1].rate, 8000);
    EXPECT_EQ(heard[2].rate, 16000);

    // A block of a channel beyond the tables is dropped without harm.
    push(NumberedSound::block(303, fresh, 70));
    push(NumberedSound::block(304, fresh, -1));
    push(NumberedSound::block(305, fresh, 2));
    ASSERT_TRUE(waitHeard(305));
    EXPECT_EQ(m_probe.sounds(mark).size(), 4u);
}

TEST_F(FileSiteSound, TheQueueKeepsTheNewestSoundWhileTheReceiverBlocks)
{
    const qint64 fresh = m_clock + 60000;
    const int before = entered();
    closeGate();
    push(NumberedSound::block(0, fresh));
    ASSERT_TRUE(waitEntered(before));
    const int total = 3 * static_cast<int>(CSSFFileSite::AUDIO_QUEUE_LIMIT);
    size_t highest = 0;
    for (int n = 1; n <= total; ++n) {
        push(NumberedSound::block(n, fresh + n * 40));
        highest = std::max(highest, m_site->getAudioQueueCount());
    }
    EXPECT_EQ(highest, CSSFFileSite::AUDIO_QUEUE_LIMIT) << "memory stays flat";
    openGate();
    ASSERT_TRUE(waitHeard(total));
    std::vector<int> expected{0};
    for (int n = total - static_cast<int>(CSSFFileSite::AUDIO_QUEUE_LIMIT) + 1; n <= total; ++n)
        expected.push_back(n);
    EXPECT_EQ(heardNumbers(), expected) << "the oldest blocks went first, the rest in order";
    EXPECT_EQ(m_site->getAudioQueueCount(), 0u);
}

TEST_F(FileSiteSound, SoundOlderThanTheClockIsDroppedInThePlayDirection)
{
    struct Case {
        const char* name;
        bool reverse;
    };
    for (const Case& c : {Case{"forward", false}, Case{"reverse", true}}) {
        SCOPED_TRACE(c.name);
        if (c.reverse) {
            m_site->requestPBRW();
            m_site->waitForControls();
        }
        m_site->setGlobalTime(CVideoDecodeItem::frameTime(kDate, kStart, 0));
        // Ahead of the clock in the play direction is fresh; behind it is old.
        const qint64 direction = c.reverse ? -1 : 1;
        const qint64 fresh = m_clock + direction * 60000;
        const qint64 old = m_clock - direction * 60000;
        const size_t mark = m_probe.soundMark();
        const int base = c.reverse ? 1000 : 0;

        const int before = entered();
        closeGate();
        push(NumberedSound::block(base + 0, fresh));
        ASSERT_TRUE(waitEntered(before));
        for (int n = 1; n <= 10; ++n)
            push(NumberedSound::block(base + n, old));
        EXPECT_EQ(m_site->getAudioQueueCount(), 0u) << "old sound is not even queued";
        for (int n = 11; n <= 20; ++n)
            push(NumberedSound::block(base + n, fresh));
        // Fresh when queued, but the clock passes them before the receiver is free again.
        for (int n = 21; n <= 30; ++n)
            push(NumberedSound::block(base + n, m_clock + direction * 500));
        EXPECT_EQ(m_site->getAudioQueueCount(), 20u);
        m_site->setGlobalTime(CVideoDecodeItem::frameTime(kDate, c.reverse ? 92930 : 93030, 0));
        push(NumberedSound::block(base + 31, fresh));
        openGate();
        ASSERT_TRUE(waitHeard(base + 31));

        std::vector<int> heard;
        for (const Sound& s : m_probe.sounds(mark))
            heard.push_back(m_numbers.numberOf(s));
        std::vector<int> expected{base + 0};
        for (int n = 11; n <= 20; ++n)
            expected.push_back(base + n);
        expected.push_back(base + 31);
        EXPECT_EQ(heard, expected);
    }
}

TEST_F(FileSiteSound, ASeekDropsSoundQueuedBeforeIt)
{
    const qint64 fresh = m_clock + 60000;
    const int before = entered();
    closeGate();
    push(NumberedSound::block(0, fresh));
    ASSERT_TRUE(waitEntered(before));
    for (int n = 1; n <= 10; ++n)
        push(NumberedSound::block(n, fresh));
    EXPECT_EQ(m_site->getAudioQueueCount(), 10u);
    ASSERT_EQ(m_session->requestTimeGoto(2024, 1, 15, 9, 31, 0, false), 0);
    EXPECT_EQ(m_site->getAudioQueueCount(), 0u);
    // Sound of the new position comes once the readers have moved; what comes before that is
    // of the old one and goes too.
    m_site->waitForControls();
    push(NumberedSound::block(11, fresh));
    openGate();
    ASSERT_TRUE(waitHeard(11));
    EXPECT_EQ(heardNumbers(), (std::vector<int>{0, 11}));
}

TEST_F(FileSiteSound, EndingWithAnEmptyQueueLetsTheAudioThreadGoAtOnce)
{
    EXPECT_EQ(m_site->getAudioQueueCount(), 0u);
    ASSERT_EQ(m_session->EndRead(), 0);
    // Blocks that come while ending are kept until Destroy frees them, and never decoded.
    const size_t mark = m_probe.soundMark();
    push(NumberedSound::block(7, m_clock + 60000));
    m_session->Destroy();
    EXPECT_FALSE(m_site->isAudioThreadRunning());
    EXPECT_EQ(m_site->getAudioQueueCount(), 0u);
    EXPECT_EQ(m_probe.soundMark(), mark);
}

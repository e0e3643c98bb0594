// File passwords and protected key frames, through the family's Blowfish key.
#include "BackupFileStatus_Keswin.h"
#include "KESWIN.h"
#include "KESWIN_STRUCTURE.h"
#include "ReadFileThread.h"
#include "SSFPassword.h"
#include "SiteStatus.h"
#include "TestEnvironment.h"
#include "UCUtility.h"
#include "WriterFixtures.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <cstring>

using namespace WriterFixtures;

namespace {

// The pointer refers to the array's own storage and holds only while that array lives unchanged;
// do not pass a temporary that ends before the pointer is used.
const unsigned char* field(const QByteArray& bytes) { return reinterpret_cast<const unsigned char*>(bytes.constData()); }

} // namespace

TEST(SsfPassword, FieldMatchesOnlyTheExactPassword)
{
    struct Case {
        const char* name;
        QString stored;
        QString typed;
        bool match;
    };
    // Two letters of three bytes each plus "-9" make 8 bytes, so the text is longer in UTF-8 than
    // in characters.
    const QString utf8 = QString::fromUtf8("\xEB\xB9\x84\xEB\xB0\x80-9"); // Korean letters
    // The field holds 32 bytes. A password that fills it leaves no zero byte to end it, so the
    // comparison has to stop at the field's size; a 33rd byte is dropped when storing, which is
    // why 32 typed letters match 33 stored ones.
    const Case cases[] = {
        {"same text", "Gate#2024", "Gate#2024", true},
        {"letter case differs", "Gate#2024", "gate#2024", false},
        {"prefix of the stored text", "Gate#2024", "Gate", false},
        {"stored text longer by a letter", "Gate#2024", "Gate#20245", false},
        {"32 bytes, no zero byte", QString(32, 'p'), QString(32, 'p'), true},
        {"33 bytes are cut to 32", QString(33, 'p'), QString(32, 'p'), true},
        {"UTF-8 text", utf8, utf8, true},
        {"empty password", "", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray f = SSFPassword::encodeField(c.stored);
        ASSERT_EQ(f.size(), SSFPassword::FIELD_SIZE);
        // The empty password is left out because contains() finds an empty array in any array, so
        // the check would fail without meaning anything.
        if (!c.stored.isEmpty()) {
            EXPECT_FALSE(f.contains(c.stored.toUtf8().left(4))) << "stored in the clear";
        }
        EXPECT_EQ(SSFPassword::matches(field(f), c.typed), c.match);
    }
    EXPECT_EQ(SiteStatus::BAD_PASSWORD, 6); // what a media source tells for a password that differs
    EXPECT_EQ(SSFPassword::channelText(0), "Ch.0");
    EXPECT_EQ(SSFPassword::channelText(12), "Ch.12");
}

TEST(SsfPassword, ProtectedFilesCarryThePasswordIntoTheirIndex)
{
    const QString dir = TestEnvironment::makeTempDir();
    struct Case {
        const char* name;
        QString password;
    };
    // Both rounds use the same file name. The second overwrites the recording and its index, so a
    // password flag surviving from the first round would be noticed, and the folder still holds a
    // single recording.
    const Case cases[] = {{"protected", "Gate#2024"}, {"not protected", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingPlan r = recording();
        r.header.setPassword(c.password);
        const QString path = dir + "/09300000D.ssf";
        write(path, r);

        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        KESWIN_STRUCTURE::HEADERUNIT header;
        ASSERT_GT(header.read(&file), 0);
        // A reference into header, which therefore has to stay in scope for the index comparison
        // further down.
        const auto& auth = header.authProperties;
        EXPECT_EQ(auth.passwordSet(), !c.password.isEmpty());
        if (auth.passwordSet()) {
            EXPECT_TRUE(SSFPassword::matches(auth.password, c.password));
            EXPECT_FALSE(SSFPassword::matches(auth.password, c.password.toLower()));
            // A protected file must also refuse an empty entry, so that "no password typed" can be
            // told from a match.
            EXPECT_FALSE(SSFPassword::matches(auth.password, QString()));
        }

        // The index repeats the fields; the listing shows the file as protected.
        ASSERT_TRUE(BackupFileStatus_Keswin().makeIndexFile(path));
        KESWIN_STRUCTURE::OSTREL_TTXFILE index;
        ASSERT_TRUE(index.readFile(dir + "/09300000D.ttx"));
        // Compared as zero or nonzero, since any nonzero flag counts as set.
        EXPECT_EQ(index.passwordFlag != 0, !c.password.isEmpty());
        // The index carries the stored field byte for byte, not the password in another form, so
        // SSFPassword::matches works on either copy. For the unprotected file the two fields must
        // be equal as well.
        EXPECT_EQ(0, std::memcmp(index.password, auth.password, 32));
        if (index.passwordFlag) {
            EXPECT_TRUE(SSFPassword::matches(index.password, c.password));
        }
        ReadFileThread reader;
        reader.setFolder(dir);
        reader.setNameFilter("*.ssf");
        QSignalSpy added(&reader, &ReadFileThread::signalAddItem);
        // The slot is called directly and nothing waits afterwards, so the item has to be reported
        // before the call returns.
        reader.slotCheckBackupFile();
        ASSERT_EQ(added.count(), 1);
        EXPECT_EQ(added[0][3].toBool(), !c.password.isEmpty());
    }
}

TEST(SsfPassword, ProtectedKeyFramesDecipherToTheEncodedFrames)
{
    const QString dir = TestEnvironment::makeTempDir();
    RecordingPlan r = recording();
    // This key frame protection is independent of the file password: no password is set here.
    r.header.encryptType = 19;
    r.header.encryptInfo = 0x0000ABCD;
    r.durationMs = 800;
    const WrittenFile w = write(dir + "/p.ssf", r);
    const QByteArray bytes = readAll(w.path);
    const auto& frames = r.video->frames();

    KESWIN_STRUCTURE::HEADERUNIT header;
    header.parse(bytes.constData(), static_cast<size_t>(w.headerSize));
    EXPECT_EQ(header.fileProperties.encryptType, 19);
    EXPECT_EQ(header.fileProperties.encryptInfo, 0x0000ABCDu);

    size_t video = 0;
    int keys = 0;
    // The writer's own list gives the offset and length of each record, so this test does not
    // depend on the reader finding the record boundaries.
    for (const WrittenRecord& rec : w.records) {
        KESWIN::REPLY_DATA d;
        ASSERT_GT(d.parse(reinterpret_cast<const unsigned char*>(bytes.constData()) + rec.offset, rec.length), 0);
        if (d.streamNumber() != r.header.videoStream)
            continue;
        // The index moves on only for video records, after sound was skipped, which keeps each
        // record paired with its source frame. The writer starts over when the frames run out,
        // hence the modulo.
        const QByteArray original = frames[video++ % frames.size()].data;
        QByteArray payload(reinterpret_cast<const char*>(d.payload.data()), static_cast<int>(d.payload.size()));
        if (d.keyFrame()) {
            ++keys;
            EXPECT_NE(payload.left(32), original.left(32));
            // Only the first 32 bytes of a key frame are enciphered, which is four 8-byte Blowfish
            // blocks; the rest of the payload is already plain.
            payload.replace(0, 32, UCUtility::blowfish_decode(payload.left(32)));
        }
        // Frames that are not key frames arrive here untouched, so this also proves that the
        // writer left them unenciphered.
        EXPECT_EQ(payload, original);
    }
    // Guards against a loop that met no key frame and so checked no deciphering. At 40 ms a frame,
    // 800 ms hold 20 frames, and 4 keys among them is one in five.
    EXPECT_EQ(keys, 4);
}

// Setting, changing and clearing the password in .ssf headers: the header the player reads
// afterwards, frame records that stay byte for byte, and files that survive every failure.
#include "CFilePasswordEditor.h"
#include "PasswordFixtures.h"
#include "SSFPassword.h"

#include "Unprivileged.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using namespace PasswordFixtures;
using Result = CFilePasswordEditor::Result;

namespace {

const QString kOld = QStringLiteral("Old!pass9");
const QString kNew = QStringLiteral("New#word7");

// googletest builds a new fixture object for each test, so a test starts with its own directory
// and an empty work buffer, and the directory listings show nothing from another test.
class FilePasswordEditor : public ::testing::Test
{
protected:
    QString dir = TestEnvironment::makeTempDir("pwedit");
    // Handed to the setPassword calls and reused from one call to the next within a test.
    // changePassword takes no such buffer.
    QByteArray work;

    // Writes a sample file with the given header fields into the test's directory and returns its
    // path, so the same name used twice in one test would mean the same file.
    QString file(const QString& name, const SsfHeaderFields& fields)
    {
        const QString path = dir + "/" + name;
        write(path, fields);
        return path;
    }
};

} // namespace

TEST_F(FilePasswordEditor, SettingStoresThePasswordAndKeepsTheFrames)
{
    // A file without AUTH record grows by one; a file whose record was cleared keeps its size.
    const struct { const char* name; bool hasAuth; } cases[] = {{"none.ssf", false}, {"cleared.ssf", true}};
    // The two cases take different ways to the same header: without a record 53 bytes have to be
    // inserted and everything behind them moves, with a cleared record the password goes into
    // bytes that are already there.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The empty std::function leaves the default header, which has an AUTH record without a
        // password. It is spelled out because both branches of the conditional need a common type.
        SsfHeaderFields fields = header(c.hasAuth ? std::function<void(SsfHeaderFields&)>() : withoutAuth);
        const QString path = file(c.name, fields);
        const QByteArray before = readAll(path);
        const Header old(before);
        // old.size is the offset at which the header ends and the frames start. With 0 the
        // comparisons below would cut the files at the wrong place, so the test stops here.
        ASSERT_GT(old.size, 0);

        EXPECT_EQ(CFilePasswordEditor::setPassword(path, kNew, work), Result::Encrypted);

        const QByteArray after = readAll(path);
        const int grown = c.hasAuth ? 0 : CFilePasswordEditor::AUTH_LENGTH;
        EXPECT_EQ(after.size(), before.size() + grown);
        // The length stored in the header has to grow by the same amount as the file, otherwise a
        // reader would look for the first frame 53 bytes too early.
        EXPECT_EQ(headerLength(after), headerLength(before) + grown);
        // The frame records follow the new header unchanged.
        EXPECT_EQ(after.mid(old.size + grown), before.mid(old.size));
        // Record for record the header the writer makes for that password, marker included.
        SsfHeaderFields expected = fields;
        // The list fixes where a new record belongs: behind the event record and before the
        // extended video record, not at the end of the header.
        if (!c.hasAuth)
            expected.objects = {SsfHeaderFields::File, SsfHeaderFields::Video, SsfHeaderFields::Audio,
                                SsfHeaderFields::IFrame, SsfHeaderFields::Event, SsfHeaderFields::Auth,
                                SsfHeaderFields::VideoEx};
        expected.setPassword(kNew);
        // The marker is added to the flags with OR, so bits already set in encryptInfo have to
        // survive in the edited file as well.
        expected.encryptInfo |= CFilePasswordEditor::PASSWORD_MARKER;
        // Compared as hex text so that a failure prints readable bytes. The cut at old.size +
        // grown takes in the whole new header and no frame data.
        EXPECT_EQ(after.left(old.size + grown).toHex().toStdString(), expected.bytes().toHex().toStdString());
        EXPECT_EQ(recordTags(after),
                  (std::vector<quint32>{KeswinRecords::TAG_FILE, KeswinRecords::TAG_VIDEO, KeswinRecords::TAG_AUDIO,
                                        KeswinRecords::TAG_IFRAME, KeswinRecords::TAG_EVENT, KeswinRecords::TAG_AUTH,
                                        KeswinRecords::TAG_VIDEO_EX, KeswinRecords::TAG_DATAUNIT}));
        // The edited file is parsed again from its bytes, so these checks see what a reader gets
        // and not what the editor meant to write.
        const Header now(after);
        EXPECT_TRUE(CFilePasswordEditor::isProtected(now.unit));
        EXPECT_TRUE(SSFPassword::matches(now.unit.authProperties.password, kNew));
        EXPECT_EQ(now.unit.authProperties.kind, 40);
        // Temporary files of the editor carry _temp in their name. None may stay behind once the
        // call has returned.
        EXPECT_EQ(filesIn(dir).filter("_temp").size(), 0);
        EXPECT_EQ(CFilePasswordEditor::scan(path), Result::Protected);
    }
}

TEST_F(FilePasswordEditor, AFileWithAPasswordKeepsIt)
{
    // setPassword does not ask for the current password, so it must not replace one: the caller
    // gets Protected and has to use changePassword instead. Not a byte of the file may change.
    const QString path = file("locked.ssf", header([](SsfHeaderFields& h) { h.setPassword(kOld); }));
    const QByteArray before = readAll(path);
    EXPECT_EQ(CFilePasswordEditor::setPassword(path, kNew, work), Result::Protected);
    EXPECT_EQ(readAll(path), before);
    EXPECT_EQ(filesIn(dir).filter("_temp").size(), 0);
}

TEST_F(FilePasswordEditor, ChangingAndClearing)
{
    // The current password is compared exactly, so one different digit or a lower-case first
    // letter gives Mismatch, for changing and for clearing alike. A file without a password gives
    // NotProtected even when a password is supplied, which keeps changePassword from being a
    // second way to set one.
    const struct {
        const char* name;
        bool locked;
        QString current;
        bool clear;
        Result result;
        bool changes;
    } cases[] = {
        {"change.ssf", true, kOld, false, Result::Changed, true},
        {"clear.ssf", true, kOld, true, Result::Cleared, true},
        {"wrong.ssf", true, "Old!pass8", false, Result::Mismatch, false},
        {"case.ssf", true, "old!pass9", true, Result::Mismatch, false},
        {"open.ssf", false, "", false, Result::NotProtected, false},
        {"open-clear.ssf", false, "", true, Result::NotProtected, false},
        {"open-given.ssf", false, kOld, false, Result::NotProtected, false},
    };
    // The new password kNew is passed in the clearing cases too. The checks for cleared files
    // below show that it is ignored then and not stored.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = file(c.name, header([&](SsfHeaderFields& h) {
            if (c.locked)
                h.setPassword(kOld);
        }));
        const QByteArray before = readAll(path);
        EXPECT_EQ(CFilePasswordEditor::changePassword(path, c.current, kNew, c.clear), c.result);
        const QByteArray after = readAll(path);
        if (!c.changes) {
            EXPECT_EQ(after, before);
            continue;
        }
        // Neither changing nor clearing moves anything: the record keeps its place and length, so
        // the offsets found in the old bytes are valid for the new ones.
        ASSERT_EQ(after.size(), before.size());
        const Header old(before), now(after);
        // Only the body of the AUTH record may differ.
        const int authAt = before.indexOf(QByteArray::fromHex("0000f8ff35000000"));
        // indexOf gives -1 when the record is missing. The records start at offset 40 behind the
        // prefix, and the AUTH record is not the first of them, so a real hit lies beyond 40.
        ASSERT_GT(authAt, 40);
        // The first 13 bytes of the record, starting with the four-byte tag and the four-byte
        // length 53, stay as they are. The 40 bytes after them may change, and 13 + 40 = 53 is the
        // end of the record.
        EXPECT_EQ(after.left(authAt + 13), before.left(authAt + 13));
        EXPECT_EQ(after.mid(authAt + 53), before.mid(authAt + 53));
        const auto& auth = now.unit.authProperties;
        EXPECT_EQ(auth.length, 53u);
        EXPECT_EQ(auth.kind, 40);
        if (c.clear) {
            // Clearing wipes the flag, the word after it and all 32 password bytes, so nothing of
            // the old password stays in the file. The record itself remains, with its length and
            // kind.
            EXPECT_EQ(auth.passwordFlag, 0u);
            EXPECT_EQ(auth.word13, 0u);
            EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(auth.password), 32), QByteArray(32, '\0'));
            EXPECT_EQ(CFilePasswordEditor::scan(path), Result::Open);
            // A password can be given again, in the same record.
            EXPECT_EQ(CFilePasswordEditor::setPassword(path, kNew, work), Result::Encrypted);
            // The cleared record is filled again instead of a second one being added, so the file
            // does not grow by another 53 bytes.
            EXPECT_EQ(readAll(path).size(), before.size());
            EXPECT_TRUE(SSFPassword::matches(Header(readAll(path)).unit.authProperties.password, kNew));
        } else {
            EXPECT_EQ(auth.passwordFlag, 1u);
            EXPECT_TRUE(SSFPassword::matches(auth.password, kNew));
            EXPECT_EQ(CFilePasswordEditor::scan(path), Result::Protected);
            // The replaced password no longer opens the file. The call ends with Mismatch, so the
            // one-letter password is not written.
            EXPECT_EQ(CFilePasswordEditor::changePassword(path, kOld, "x", false), Result::Mismatch);
        }
    }
}

TEST_F(FilePasswordEditor, BrokenHeadersAreRefusedAndLeftAlone)
{
    // A valid, password-protected file is the base of the broken variants below, so each of them
    // differs from a working file in one known point.
    const QByteArray good = [&] {
        const QString p = file("good.ssf", header([](SsfHeaderFields& h) { h.setPassword(kOld); }));
        return readAll(p);
    }();
    // This is N, the byte count stored at offset 36. It covers what follows the 40-byte prefix, so
    // the header ends at 40 + N.
    const quint32 n = headerLength(good);
    // Overwrites four bytes in place, low byte first as the file stores its numbers. The array
    // keeps its size, so offsets found earlier stay valid.
    auto putU32 = [](QByteArray& b, int at, quint32 value) {
        char le[4];
        qToLittleEndian<quint32>(value, le);
        b.replace(at, 4, le, 4);
    };
    // Changes the stored length alone and moves no bytes. A variant that also inserts bytes has to
    // do that itself, or N and the content disagree.
    auto withN = [&](quint32 value) {
        QByteArray b = good;
        putU32(b, 36, value);
        return b;
    };
    // An extra record of a tag no reader knows, before the data unit, with N counting it.
    QByteArray unknown = withN(n + 12);
    // The data unit is the last 8 bytes of the header, so 40 + N - 8 is the place right before it.
    // The inserted record is well formed: four bytes of tag, the length 12 and four bytes of
    // content.
    unknown.insert(40 + int(n) - 8, QByteArray::fromHex("0000f7ff0c000000aabbccdd"));
    // Padding the records do not describe: the video record claims four bytes more than its fields.
    QByteArray paddedFile = good;
    {
        const int videoAt = good.indexOf(QByteArray::fromHex("0000f2ff"));
        const quint32 videoLength = qFromLittleEndian<quint32>(good.constData() + videoAt + 4);
        paddedFile = withN(n + 4);
        // N and the record's own length both grow by the four inserted bytes, so stepping from
        // record to record by length still works. What is left to object to is that the record is
        // longer than its known fields.
        paddedFile.insert(videoAt + int(videoLength), QByteArray("\x7f\x7f\x7f\x7f", 4));
        putU32(paddedFile, videoAt + 4, videoLength + 4);
    }
    QByteArray noTag = good;
    // Byte 34 belongs to the four bytes directly before N, so the length stays intact and the
    // damage is limited to the tag.
    noTag[34] = 0;

    // Reading is more tolerant than writing. In the last three cases scan still finds the
    // password, while both editing calls refuse: a header that is not fully understood could not
    // be rewritten without loss.
    const struct {
        const char* name;
        QByteArray bytes;
        Result set, change, scan;
    } cases[] = {
        {"empty.ssf", QByteArray(), Result::ShortHeader, Result::ShortHeader, Result::ShortHeader},
        {"cut-in-prefix.ssf", good.left(20), Result::ShortHeader, Result::ShortHeader, Result::ShortHeader},
        {"cut-in-records.ssf", good.left(40 + int(n) - 10), Result::ShortHeader, Result::ShortHeader,
         Result::ShortHeader},
        {"no-header-tag.ssf", noTag, Result::DamagedHeader, Result::DamagedHeader, Result::DamagedHeader},
        {"header-too-long.ssf", withN(2000), Result::DamagedHeader, Result::DamagedHeader, Result::DamagedHeader},
        {"no-data-unit.ssf", withN(n - 8), Result::DamagedHeader, Result::DamagedHeader, Result::Protected},
        {"unknown-record.ssf", unknown, Result::UnsupportedHeader, Result::UnsupportedHeader, Result::Protected},
        {"padded-record.ssf", paddedFile, Result::UnsupportedHeader, Result::UnsupportedHeader, Result::Protected},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir + "/" + c.name;
        ASSERT_TRUE(writeAll(path, c.bytes));
        // setPassword only meets the header check on a file without password: clear it first.
        QByteArray open = c.bytes;
        const int authAt = open.indexOf(QByteArray::fromHex("0000f8ff35000000"));
        // Zeroes the 40 bytes that clearing a password would zero. The empty file and the one cut
        // to 20 bytes have no record, indexOf gives -1 and they stay as they are.
        if (authAt > 0)
            std::fill(open.begin() + authAt + 13, open.begin() + authAt + 53, '\0');
        const QString openPath = dir + "/open-" + c.name;
        ASSERT_TRUE(writeAll(openPath, open));

        EXPECT_EQ(CFilePasswordEditor::scan(path), c.scan);
        // The correct password is passed, so a refusal comes from the header and cannot be a
        // mismatch.
        EXPECT_EQ(CFilePasswordEditor::changePassword(path, kOld, kNew, false), c.change);
        EXPECT_EQ(CFilePasswordEditor::setPassword(openPath, kNew, work), c.set);
        // A refused file must be identical byte for byte, which also rules out a partial write
        // before the error was noticed.
        EXPECT_EQ(readAll(path), c.bytes);
        EXPECT_EQ(readAll(openPath), open);
    }
    // Checked once after the loop, so it covers the refused set and change calls of all the cases.
    EXPECT_EQ(filesIn(dir).filter("_temp").size(), 0);
    EXPECT_EQ(CFilePasswordEditor::scan(dir + "/missing.ssf"), Result::OpenFailed);
    EXPECT_EQ(CFilePasswordEditor::setPassword(dir + "/missing.ssf", kNew, work), Result::OpenFailed);
    EXPECT_EQ(CFilePasswordEditor::changePassword(dir + "/missing.ssf", kOld, kNew, false), Result::OpenFailed);
}

TEST_F(FilePasswordEditor, AFullHeaderGetsNoPasswordRecord)
{
    // Long names and video blocks fill the header nearly to the most a reader accepts.
    const QString path = file("full.ssf", header([](SsfHeaderFields& h) {
        // The AUTH record has to be gone first: with a record in place the password would fit
        // without any growth and the limit would not be met.
        withoutAuth(h);
        h.channelName = QByteArray(255, 'n');
        h.secondName = QByteArray(255, 's');
        h.videoBlock1 = QByteArray(290, 'v');
    }));
    const QByteArray before = readAll(path);
    // These two checks pin the case down: the header as written is within the limit, but 53 more
    // bytes would exceed it. If the sample fields ever change size, the test stops here instead of
    // passing for the wrong reason.
    ASSERT_GT(headerLength(before) + 53, quint32(KeswinRecords::MAX_HEADER_LENGTH));
    ASSERT_LE(headerLength(before), quint32(KeswinRecords::MAX_HEADER_LENGTH));
    EXPECT_EQ(CFilePasswordEditor::setPassword(path, kNew, work), Result::HeaderFull);
    EXPECT_EQ(readAll(path), before);
}

TEST_F(FilePasswordEditor, AFailedCopyLeavesTheFileAsItWas)
{
    // Writes past the size limit fail: the temporary file cannot be completed.
    const QString path = file("limit.ssf", header(withoutAuth));
    const QByteArray before = readAll(path);
    // The file must be clearly larger than the 10000 bytes allowed below, so that copying it
    // breaks off in the middle.
    ASSERT_GT(before.size(), 20000);
    struct rlimit old;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process. When it is ignored, the write beyond the limit returns
    // an error instead, which is what the editor has to handle.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered. Since the hard limit stays, the process may raise the soft
    // one again afterwards without special rights.
    small.rlim_cur = 10000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is stored and checked later, because the limit applies to the whole process and
    // would also hit a test log written to a file.
    const Result result = CFilePasswordEditor::setPassword(path, kNew, work);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(result, Result::WriteFailed);
    EXPECT_EQ(readAll(path), before);
    // The half-written temporary file has to be removed too, so the directory lists nothing but
    // the file itself.
    EXPECT_EQ(filesIn(dir), QStringList{"limit.ssf"});
}

TEST_F(FilePasswordEditor, PermissionsAreHonoured)
{
    REQUIRE_UNPRIVILEGED();
    Unprivileged::openUp(dir);
    const QString writable = dir + "/writable";
    const QString closed = dir + "/closed";
    ASSERT_TRUE(QDir().mkpath(writable) && QDir().mkpath(closed));
    // Gives a path to the unprivileged user the calls below run as. Changing the owner needs root,
    // so it is used in that case alone.
    auto own = [](const QString& p) { return ::chown(QFile::encodeName(p).constData(), Unprivileged::NOBODY, Unprivileged::NOBODY) == 0; };

    // Read-only in a folder that would let the file be replaced: it is still not touched.
    const QString readOnly = writable + "/ro.ssf";
    write(readOnly, header(withoutAuth));
    const QString readOnlyLocked = writable + "/ro-locked.ssf";
    write(readOnlyLocked, header([](SsfHeaderFields& h) { h.setPassword(kOld); }));
    // Writable file in a folder where no temporary file can be made.
    const QString noTemp = closed + "/ok.ssf";
    write(noTemp, header(withoutAuth));
    // As root the files would belong to root, and the editor could be refused for the wrong
    // reason. The closed folder is left out on purpose: its mode 0555 lets nobody but root create
    // files in it.
    if (::geteuid() == 0) {
        ASSERT_TRUE(own(writable) && own(readOnly) && own(readOnlyLocked) && own(noTemp));
    }
    // The modes are set after the files are written and handed over, since a test run without root
    // could not write to them any more.
    ASSERT_TRUE(Unprivileged::chmodPath(readOnly, 0444) && Unprivileged::chmodPath(readOnlyLocked, 0444));
    ASSERT_TRUE(Unprivileged::chmodPath(closed, 0555) && Unprivileged::chmodPath(writable, 0755));
    const QByteArray a = readAll(readOnly), b = readAll(readOnlyLocked), c = readAll(noTemp);

    // Each call as the unprivileged user, in a child process: the test program may run threads.
    auto asUser = [](const std::function<Result()>& call) {
        // The child hands its result back as an integer, so the enum is converted on both sides.
        // Changes the call makes to memory, such as to work, stay in the child.
        return static_cast<Result>(Unprivileged::inChild([&] { return static_cast<int>(call()); }));
    };
    const Result setRo = asUser([&] { return CFilePasswordEditor::setPassword(readOnly, kNew, work); });
    const Result changeRo = asUser([&] { return CFilePasswordEditor::changePassword(readOnlyLocked, kOld, kNew, false); });
    const Result scanRo = asUser([&] { return CFilePasswordEditor::scan(readOnlyLocked); });
    const Result setNoTemp = asUser([&] { return CFilePasswordEditor::setPassword(noTemp, kNew, work); });
    // Opened again before the checks, so the folder can be emptied when the test directory is
    // removed, even if a check fails.
    Unprivileged::chmodPath(closed, 0755);
    EXPECT_EQ(setRo, Result::ReadOnly);
    EXPECT_EQ(changeRo, Result::ReadOnly);
    // Scanning needs read access alone, so a read-only file still reports its password.
    EXPECT_EQ(scanRo, Result::Protected);
    EXPECT_EQ(setNoTemp, Result::TempFailed);
    EXPECT_EQ(readAll(readOnly), a);
    EXPECT_EQ(readAll(readOnlyLocked), b);
    EXPECT_EQ(readAll(noTemp), c);
    // Guards against an editor that lifts the write protection to do its work and leaves it off.
    EXPECT_FALSE(QFileInfo(readOnly).permissions().testFlag(QFile::WriteOwner));
}

TEST_F(FilePasswordEditor, ALinkKeepsPointingAtTheRewrittenFile)
{
    const QString target = file("target.ssf", header(withoutAuth));
    const QString link = dir + "/link.ssf";
    ASSERT_TRUE(QFile::link(target, link));
    // The file is rewritten through a temporary file. Renaming that onto the link's own path would
    // turn the link into a regular file and leave the target without the password, so the link has
    // to be resolved first.
    EXPECT_EQ(CFilePasswordEditor::setPassword(link, kNew, work), Result::Encrypted);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    // Scanned through the target's own path, which shows that the password arrived there and not
    // in a copy beside it.
    EXPECT_EQ(CFilePasswordEditor::scan(target), Result::Protected);
}

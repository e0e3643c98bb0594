// The folder reader (ReadFileThread): the count check, the listing and its labels, the password
// step that keeps index files in step with their data files, stopping, and its thread.
#include "BackupFileStatus_Keswin.h"
#include "IndexCache.h"
#include "ReadFileThread.h"
#include "TestEnvironment.h"
#include "TtxExpectation.h"
#include "Unprivileged.h"
#include "WaitFor.h"
#include "WriterFixtures.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTextCodec>
#include <QThread>

#include <cerrno>
#include <functional>

using namespace WriterFixtures;

namespace {

QString indexOf(const QString& dataPath) { return dataPath.left(dataPath.size() - 3) + "ttx"; }

struct Listed {
    QString label;
    QString file;
    int date;
    bool isProtected;
};

std::vector<Listed> items(const QSignalSpy& spy)
{
    std::vector<Listed> out;
    for (const QList<QVariant>& args : spy)
        out.push_back({args[0].toString(), args[1].toString(), args[2].toInt(), args[3].toBool()});
    return out;
}

RecordingPlan at(const QTime& start, int channel, const QByteArray& name = "CAM")
{
    RecordingPlan r = recording();
    r.header.setStart(QDateTime(QDate(2024, 3, 9), start, Qt::UTC));
    r.header.channel = channel;
    r.header.channelName = name;
    r.durationMs = 1000;
    return r;
}

// A recording with or without a password object, its flag and field given.
RecordingPlan withPassword(bool object, quint32 flag)
{
    RecordingPlan r = at(QTime(9, 30, 0), 0);
    r.header.objects.removeAll(SsfHeaderFields::Auth);
    if (object)
        r.header.objects.append(SsfHeaderFields::Auth);
    r.header.passwordFlag = flag;
    r.header.passwordField = QByteArray(32, flag ? '\xA5' : '\0');
    return r;
}

struct Reader {
    explicit Reader(const QString& folder)
    {
        reader.setFolder(folder);
        reader.setNameFilter(QStringLiteral("*.ssf"));
        reader.setPauseMs(0);
    }
    ReadFileThread reader;
    QSignalSpy check{&reader, &ReadFileThread::signalEndCheckFile};
    QSignalSpy added{&reader, &ReadFileThread::signalAddItem};
    QSignalSpy ended{&reader, &ReadFileThread::signalEndOfReadFileList};
};

} // namespace

TEST(ReadFileThread, CheckComparesDataAndIndexCounts)
{
    struct Case {
        const char* name;
        int data;
        int indexes;
        int checkSignal; // -1: none
        int listed;      // -1: no listing
    };
    const Case cases[] = {
        {"3 data files, 2 indexes: a build is asked for", 3, 2, 3, -1},
        {"2 data files, 2 indexes: listed", 2, 2, -1, 2},
        {"fewer data files than indexes: a build is asked for", 1, 2, 1, -1},
        {"no data files: nothing at all", 0, 2, -1, -1},
    };
    BackupFileStatus_Keswin builder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString dir = TestEnvironment::makeTempDir();
        for (int i = 0; i < std::max(c.data, c.indexes); ++i) {
            const QString path = dir + QStringLiteral("/1000%1%2D.ssf").arg(i, 2, 10, QLatin1Char('0')).arg(i, 2, 10, QLatin1Char('0'));
            write(path, at(QTime(10, 0, i), i));
            builder.makeIndexFile(path);
            if (i >= c.data)
                QFile::remove(path);
            if (i >= c.indexes)
                QFile::remove(indexOf(path));
        }
        Reader r(dir);
        r.reader.slotCheckBackupFile();
        if (c.checkSignal < 0) {
            EXPECT_EQ(r.check.count(), 0);
        } else {
            ASSERT_EQ(r.check.count(), 1);
            EXPECT_EQ(r.check[0][0].toInt(), c.checkSignal);
        }
        EXPECT_EQ(r.added.count(), std::max(0, c.listed));
        EXPECT_EQ(r.ended.count(), c.listed < 0 ? 0 : 1);
    }
}

// An index is used only while it is current: one older than its data file (the data file grew
// after the index was written) is built again, whatever the counts say. A folder's index may
// also be in the user's cache, where it must carry its data file's time.
TEST(ReadFileThread, CheckBuildsIndexesThatAreNotCurrent)
{
    struct Case {
        const char* name;
        std::function<void(const QString& data, const QString& index)> change;
        bool build;
        QString listedFrom; // "beside" or "cache"
    };
    auto grow = [](const QString& data, const QString& index) {
        // Two seconds more of the same recording, written a while after the index.
        RecordingPlan longer = at(QTime(10, 0, 0), 0);
        longer.durationMs = 3000;
        write(data, longer);
        QFile f(data);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QFileInfo(index).lastModified().addSecs(2), QFileDevice::FileModificationTime));
    };
    auto older = [](const QString& data, const QString& index) {
        QFile f(index);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QFileInfo(data).lastModified().addSecs(-60), QFileDevice::FileModificationTime));
    };
    auto toCache = [](const QString& data, const QString& index) {
        const QString cached = IndexCache::cachedPathFor(data);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(cached).absolutePath()));
        ASSERT_TRUE(QFile::rename(index, cached));
        ASSERT_TRUE(IndexCache::stamp(cached, QFileInfo(data)));
    };
    const Case cases[] = {
        {"index written after its data file", [](const QString&, const QString&) {}, false, "beside"},
        {"data file grown after its index", grow, true, ""},
        {"index dated before its data file", older, true, ""},
        {"index in the cache with its data file's time", toCache, false, "cache"},
        {"index in the cache of another data file",
         [&](const QString& data, const QString& index) {
             toCache(data, index);
             older(data, IndexCache::cachedPathFor(data));
         },
         true, ""},
        {"stale index beside, current one in the cache",
         [&](const QString& data, const QString& index) {
             const QByteArray bytes = readAll(index);
             toCache(data, index);
             ASSERT_TRUE(writeAll(index, bytes));
             older(data, index);
         },
         false, "cache"},
    };
    BackupFileStatus_Keswin builder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString dir = TestEnvironment::makeTempDir();
        const QString path = dir + "/10000000D.ssf";
        write(path, at(QTime(10, 0, 0), 0));
        ASSERT_TRUE(builder.makeIndexFile(path));
        c.change(path, indexOf(path));
        Reader r(dir);
        r.reader.slotCheckBackupFile();
        EXPECT_EQ(r.check.count(), c.build ? 1 : 0);
        ASSERT_EQ(r.added.count(), c.build ? 0 : 1);
        if (c.build) {
            // Built again, the index covers the whole data file and is listed as it is.
            ASSERT_TRUE(builder.makeIndexFromFolder(dir));
            Reader after(dir);
            after.reader.slotCheckBackupFile();
            EXPECT_EQ(after.check.count(), 0);
            EXPECT_EQ(after.added.count(), 1);
            continue;
        }
        EXPECT_EQ(r.added[0][1].toString(), "10000000D.ttx");
        const bool fromCache = c.listedFrom == "cache";
        EXPECT_EQ(IndexCache::indexFor(path, QFileInfo::exists(indexOf(path)) ? indexOf(path) : QString()),
                  fromCache ? IndexCache::cachedPathFor(path) : indexOf(path));
    }
}

// A folder the user may not read is said to be so, not listed as empty.
TEST(ReadFileThread, AFolderThatCannotBeReadIsReported)
{
    REQUIRE_UNPRIVILEGED();
    const QString dir = TestEnvironment::makeTempDir();
    write(dir + "/10000000D.ssf", at(QTime(10, 0, 0), 0));
    Unprivileged::openUp(dir);
    ASSERT_TRUE(Unprivileged::chmodPath(dir, 0311));
    // The error number it reported, as the unprivileged user in a child process.
    const int error = Unprivileged::inChild([&] {
        Reader r(dir);
        QSignalSpy unreadable(&r.reader, &ReadFileThread::signalCannotReadFolder);
        r.reader.slotCheckBackupFile();
        if (r.check.count() || r.added.count() || r.ended.count() || unreadable.count() != 1
            || unreadable[0][0].toString() != dir)
            return 200;
        return unreadable[0][1].toInt();
    });
    Unprivileged::chmodPath(dir, 0755);
    EXPECT_EQ(error, EACCES);
    ReadFileThread reader;
    QSignalSpy unreadable(&reader, &ReadFileThread::signalCannotReadFolder);
    reader.setFolder(dir + "/no-such-folder");
    reader.setNameFilter(QStringLiteral("*.ssf"));
    reader.slotCheckBackupFile();
    ASSERT_EQ(unreadable.count(), 1);
    EXPECT_EQ(unreadable[0][0].toString(), dir + "/no-such-folder");
    EXPECT_EQ(unreadable[0][1].toInt(), ENOENT);
}

TEST(ReadFileThread, ListsReadableIndexesWithTheirLabels)
{
    const QString dir = TestEnvironment::makeTempDir();
    BackupFileStatus_Keswin builder;
    // Listed in name order, letter case ignored; data files match by extension in any case.
    const struct {
        const char* file;
        QTime start;
        int channel;
        QByteArray name;
    } files[] = {
        {"/b09050301D.SSF", QTime(9, 5, 3), 1, "Back door"},
        {"/A23595900S.ssf", QTime(23, 59, 59), 0, "Gate"},
        {"/c00000063D.ssf", QTime(0, 0, 0), 63, QByteArray(200, 'L')},
    };
    for (const auto& f : files) {
        write(dir + f.file, at(f.start, f.channel, f.name));
        ASSERT_TRUE(builder.makeIndexFile(dir + f.file));
    }
    // Indexes without entries or rejected give no item.
    QByteArray big = readAll(dir + "/A23595900S.ttx");
    big.resize(1483 + 4 + 8 * 86401);
    big[1479 + 4] = static_cast<char>(0x81); // count 86,401
    big[1480 + 4] = 0x51;
    big[1481 + 4] = 0x01;
    big[1482 + 4] = 0x00;
    // (Written after their data files: an index older than its data file would be built again.)
    write(dir + "/d-too-many.ssf", at(QTime(1, 0, 0), 2));
    write(dir + "/e-short.ssf", at(QTime(1, 0, 0), 2));
    ASSERT_TRUE(writeAll(dir + "/d-too-many.ttx", big));
    ASSERT_TRUE(writeAll(dir + "/e-short.ttx", big.left(1000)));

    Reader r(dir);
    // Such an index is no index of its data file: the check asks for a build first.
    r.reader.slotCheckBackupFile();
    ASSERT_EQ(r.check.count(), 1);
    EXPECT_EQ(r.check[0][0].toInt(), 5);
    EXPECT_EQ(r.added.count(), 0);
    r.reader.slotReadFile(false);
    const auto listed = items(r.added);
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0].label, "[CH:1] Gate (23:59:59)");
    EXPECT_EQ(listed[0].file, "A23595900S.ttx");
    EXPECT_EQ(listed[1].label, "[CH:2] Back door (09:05:03)");
    EXPECT_EQ(listed[1].file, "b09050301D.ttx");
    EXPECT_EQ(listed[2].label, QStringLiteral("[CH:64] %1 (00:00:00)").arg(QString(127, 'L')));
    for (const Listed& l : listed) {
        EXPECT_EQ(l.date, 20240309);
        EXPECT_FALSE(l.isProtected);
    }
    EXPECT_EQ(r.ended.count(), 1);
}

TEST(ReadFileThread, ChannelNamesAreDecodedWithTheLocaleCodec)
{
    QTextCodec* before = QTextCodec::codecForLocale();
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    const QString dir = TestEnvironment::makeTempDir();
    const QString name = QString::fromUtf8("\xEC\xA0\x95\xEB\xAC\xB8"); // "front gate" in Korean
    write(dir + "/x.ssf", at(QTime(8, 0, 0), 4, name.toUtf8()));
    BackupFileStatus_Keswin().makeIndexFile(dir + "/x.ssf");
    Reader r(dir);
    r.reader.slotReadFile(true);
    QTextCodec::setCodecForLocale(before);
    ASSERT_EQ(r.added.count(), 1);
    EXPECT_EQ(r.added[0][0].toString(), QStringLiteral("[CH:5] %1 (08:00:00)").arg(name));
}

// A password set on a data file after its index was built moved every record by the length of
// the new password object; the listing moves the index entries with it, once.
TEST(ReadFileThread, PasswordStepFollowsTheDataFile)
{
    struct Case {
        const char* name;
        RecordingPlan indexedAs;  // the data file when its index was built
        RecordingPlan now;        // the data file when the folder is listed
        bool indexChanges;
    };
    const Case cases[] = {
        {"password object added after indexing", withPassword(false, 0), withPassword(true, 1), true},
        {"password set again where one was cleared", withPassword(true, 0), withPassword(true, 1), true},
        {"data file without password leaves a protected index", withPassword(true, 1), withPassword(true, 0), false},
        {"data file without password object", withPassword(false, 0), withPassword(false, 0), false},
    };
    BackupFileStatus_Keswin builder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString dir = TestEnvironment::makeTempDir() + "/backup.ttx.ssf";
        QDir().mkpath(dir);
        const QString path = dir + "/09300000D.ssf";
        write(path, c.indexedAs);
        ASSERT_TRUE(builder.makeIndexFile(path));
        const QByteArray before = readAll(indexOf(path));
        const WrittenFile now = write(path, c.now);

        // The data file is newer than its index now, which would have it built again: the
        // listing's own step is what is looked at here.
        Reader r(dir);
        r.reader.slotReadFile(false);
        ASSERT_EQ(r.added.count(), 1);
        const QByteArray after = readAll(indexOf(path));
        if (c.indexChanges) {
            // The same index as one built from the data file as it is now.
            EXPECT_EQ(after, TtxExpectation(now).bytes());
            EXPECT_TRUE(r.added[0][3].toBool());
        } else {
            EXPECT_EQ(after, before);
        }
        // A second listing changes nothing more.
        Reader again(dir);
        again.reader.slotReadFile(false);
        EXPECT_EQ(readAll(indexOf(path)), after);
    }
}

TEST(ReadFileThread, PasswordStepSkippedWhereItCannotWork)
{
    REQUIRE_UNPRIVILEGED();
    struct Case {
        const char* name;
        std::function<void(const QString& data, const QString& index)> spoil;
        bool createTTXfile;
    };
    const Case cases[] = {
        {"data file missing", [](const QString& data, const QString&) { QFile::remove(data); }, false},
        {"data header of 985 bytes",
         [](const QString& data, const QString&) {
             QByteArray b = readAll(data);
             b[36] = static_cast<char>(0xD9);
             b[37] = 0x03;
             writeAll(data, b);
         },
         false},
        {"index just built", [](const QString&, const QString&) {}, true},
        {"index that cannot be written",
         [](const QString&, const QString& index) { Unprivileged::chmodPath(index, 0444); }, false},
    };
    BackupFileStatus_Keswin builder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString dir = TestEnvironment::makeTempDir();
        Unprivileged::openUp(dir);
        Unprivileged::chmodPath(dir, 0777);
        const QString path = dir + "/09300000D.ssf";
        write(path, withPassword(false, 0));
        ASSERT_TRUE(builder.makeIndexFile(path));
        write(path, withPassword(true, 1));
        const QByteArray before = readAll(indexOf(path));
        c.spoil(path, indexOf(path));
        // Items listed and end signals, counted in the child.
        const int counts = Unprivileged::inChild([&] {
            Reader r(dir);
            r.reader.slotReadFile(c.createTTXfile);
            return r.added.count() * 10 + r.ended.count();
        });
        ASSERT_GE(counts, 0) << "the unprivileged listing failed or hung";
        EXPECT_EQ(readAll(indexOf(path)), before);
        EXPECT_EQ(counts / 10, 1); // still listed
        EXPECT_EQ(counts % 10, 1);
    }
}

TEST(ReadFileThread, StopFlagEndsTheListingBeforeTheNextIndex)
{
    const QString dir = TestEnvironment::makeTempDir();
    BackupFileStatus_Keswin builder;
    for (int i = 0; i < 5; ++i) {
        const QString path = dir + QStringLiteral("/10000%1%2D.ssf").arg(i).arg(i, 2, 10, QLatin1Char('0'));
        write(path, at(QTime(10, 0, i), i));
        builder.makeIndexFile(path);
    }
    Reader r(dir);
    QObject::connect(&r.reader, &ReadFileThread::signalAddItem, &r.reader, [&] { r.reader.setStop(true); },
                     Qt::DirectConnection);
    r.reader.slotReadFile(false);
    EXPECT_EQ(r.added.count(), 1);
    EXPECT_EQ(r.ended.count(), 1);
}

TEST(ReadFileThread, RunsOnItsOwnThreadAndReportsByQueuedSignals)
{
    const QString dir = TestEnvironment::makeTempDir();
    BackupFileStatus_Keswin builder;
    for (int i = 0; i < 3; ++i) {
        const QString path = dir + QStringLiteral("/11000%1%2D.ssf").arg(i).arg(i, 2, 10, QLatin1Char('0'));
        write(path, at(QTime(11, 0, i), i));
        builder.makeIndexFile(path);
    }
    // As the main window does it: a reader without parent moved to a new high-priority thread.
    QThread thread;
    auto* reader = new ReadFileThread;
    reader->setFolder(dir);
    reader->setNameFilter(QStringLiteral("*.ssf"));
    reader->moveToThread(&thread);
    QObject::connect(&thread, &QThread::started, reader, &ReadFileThread::slotCheckBackupFile);
    QObject::connect(&thread, &QThread::finished, reader, &QObject::deleteLater);
    QObject receiver;
    QStringList labels;
    bool ended = false, onGuiThread = true;
    QObject::connect(reader, &ReadFileThread::signalAddItem, &receiver, [&](QString label) {
        onGuiThread = onGuiThread && QThread::currentThread() == receiver.thread();
        labels << label;
    });
    QObject::connect(reader, &ReadFileThread::signalEndOfReadFileList, &receiver, [&] { ended = true; });
    thread.start(QThread::HighPriority);
    waitFor([&] { return ended; }, 30000);
    reader->setStop(true);
    thread.quit();
    thread.wait();
    EXPECT_TRUE(ended);
    EXPECT_TRUE(onGuiThread);
    EXPECT_EQ(labels, (QStringList{"[CH:1] CAM (11:00:00)", "[CH:2] CAM (11:00:01)", "[CH:3] CAM (11:00:02)"}));
}

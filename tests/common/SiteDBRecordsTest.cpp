// Rows of the site database read into and written from the fixed records.
#include "CDBManager.h"
#include "DBTestSupport.h"
#include "SiteDBFixtures.h"
#include "UCUtility.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cstring>

using namespace DBTest;

namespace {

// Gives each test its own upgraded file and an open manager. The rows come from the version 13
// fixture, so expected values such as the three channels of site 1 are set there, and whatever a
// test adds goes with its own file.
class SiteRecords : public ::testing::Test
{
protected:
    // The file must be written before the open, since the open does the upgrade, and oemCode must
    // be set before it too, because table creation depends on that code. A failed assertion here
    // keeps the test body from running.
    void SetUp() override
    {
        path = freshPath();
        SiteDBFixture::write(path, 13);
        manager.oemCode = 0;
        manager.openDB(path.toUtf8().constData(), false);
        ASSERT_TRUE(manager.lastError().isEmpty()) << manager.lastError().toStdString();
    }

    // Puts a site into group 1, which the fixture wrote, and returns its row id. It goes around
    // the manager's own methods, so no channels come with it. Without a selection, selected_ch is
    // stored as empty text.
    long long addSite(const QString& name, int totalcamera, const QString& selection = QString())
    {
        CppSQLite3Statement stmt = manager.db.compileStatement(
            "insert into sites(group_id, name, totalcamera, selected_ch) values(1, ?, ?, ?);");
        stmt.bind(1, name.toUtf8().constData());
        stmt.bind(2, totalcamera);
        stmt.bind(3, selection.toUtf8().constData());
        stmt.execDML();
        return manager.db.lastRowId();
    }

    // Fills a site with channels numbered from 0, so a count of 8 gives seq 0 to 7. A failed
    // insert ends this helper but not the test that called it.
    void addChannels(long long siteId, int count)
    {
        for (int seq = 0; seq < count; ++seq) {
            CHANNEL_DB_ITEM channel;
            channel.siteid = siteId;
            channel.seq = seq;
            dbCopyText(channel.name, QString("cam %1").arg(seq).toUtf8().constData());
            ASSERT_GT(manager.insertChannelItem(&channel), 0);
        }
    }

    // Keeps the order of channelList, so comparing the result checks the order of the channels as
    // well as which ones were read.
    static QList<int> seqs(const SITE_DB_ITEM& site)
    {
        QList<int> result;
        for (const CHANNEL_DB_ITEM* channel : site.channelList)
            result << channel->seq;
        return result;
    }

    QString path;
    CDBManager manager;
};

} // namespace

TEST(SiteSelection, ChannelNumbersFromTheSelectionText)
{
    // Results keep the order of first appearance and hold no number twice: "1-3,2,5" gives 1, 2,
    // 3, skips the second 2 and adds 5, while "3,1" stays unsorted. Numbers below 1 are dropped,
    // so "-5--2" leaves 1 and 2. A part that is no number yields nothing but does not stop the
    // parts after it, as "a,4" shows.
    const struct { const char* text; QList<int> expected; } cases[] = {
        {"1-3,2,5", {1, 2, 3, 5}}, {"3,1", {3, 1}},   {"0", {}},        {"", {}},
        {"5-3", {}},               {"-3", {1, 2, 3}}, {"2-2", {2}},     {"a,4", {4}},
        {"4,4,4", {4}},            {",,7,", {7}},     {"2-", {}},       {"1-2-3", {1, 2, 3}},
        {"-5--2", {1, 2}},             {"10-12,11", {10, 11, 12}},
        // A range far beyond any channel must not hang the reader.
        {"1-2000000000", {}},
    };
    for (const auto& c : cases) {
        const QList<int> result = CDBManager::getSelectedChannelList(QString::fromLatin1(c.text));
        // The empty list given for this case is only a placeholder, hence the continue. Entries 0
        // and 63 show that the range was read up to at least 64, and the exact length is left
        // open. value() returns 0 past the end, so a list that is too short fails the check
        // instead of crashing the test.
        if (std::strcmp(c.text, "1-2000000000") == 0) {
            EXPECT_EQ(result.value(0), 1);
            EXPECT_EQ(result.value(63), 64);
            continue;
        }
        EXPECT_EQ(result, c.expected) << c.text;
    }
}

TEST_F(SiteRecords, SiteRowWithItsChannels)
{
    SITE_DB_ITEM site;
    ASSERT_TRUE(manager.getSiteItem(1, &site));
    EXPECT_EQ(site.itemType, 0);
    EXPECT_EQ(site.id, 1);
    EXPECT_EQ(site.group_id, 1);
    EXPECT_STREQ(site.name, "Warehouse");
    EXPECT_STREQ(site.ip, "10.0.0.5");
    EXPECT_STREQ(site.userid, "admin");
    EXPECT_STREQ(site.password, "site-pass");
    EXPECT_STREQ(site.mac, "00:11:22:33:44:55");
    EXPECT_STREQ(site.model, "KX-16");
    EXPECT_STREQ(site.version, "3.2.1");
    EXPECT_EQ(site.port, 9010);
    EXPECT_EQ(site.webport, 8080);
    EXPECT_EQ(site.totalcamera, 4);
    EXPECT_EQ(site.totalrelay, 2);
    EXPECT_EQ(site.modelgroup, 7);
    EXPECT_EQ(site.seq, 1);
    ASSERT_EQ(site.channelList.size(), 3);
    EXPECT_EQ(seqs(site), QList<int>({0, 1, 2}));
    // The fixture numbers brightness from 40 by seq, so 41 belongs to seq 1. A reader that mixed
    // up rows or columns would show another value here.
    EXPECT_EQ(site.channelList[1]->brightness, 41);
    EXPECT_EQ(site.channelList[1]->contrast, 50);
    EXPECT_EQ(site.channelList[0]->itemType, 2);
    EXPECT_EQ(site.channelList[0]->siteid, 1);

    // Reading again replaces the channel records instead of adding to them.
    ASSERT_TRUE(manager.getSiteItem(1, &site));
    EXPECT_EQ(site.channelList.size(), 3);

    // A failed read must leave the caller's record as it was. The marker in name would show a
    // partial write, and 80 and 16 are what a new record holds before any row is read into it.
    SITE_DB_ITEM missing;
    dbCopyText(missing.name, "untouched");
    EXPECT_FALSE(manager.getSiteItem(999, &missing));
    EXPECT_STREQ(missing.name, "untouched");
    EXPECT_EQ(missing.webport, 80);
    EXPECT_EQ(missing.totalcamera, 16);
}

TEST_F(SiteRecords, HostileNamesAreStoredAndReadUnchanged)
{
    SITE_DB_ITEM site;
    ASSERT_TRUE(manager.getSiteItem(2, &site));
    EXPECT_EQ(QString::fromUtf8(site.name), SiteDBFixture::hostileSiteName());
    EXPECT_STREQ(site.userid, "o'neil");

    // Quotes, semicolons, comment marks and multi-byte characters must pass through insert and
    // read as plain data. The other two text fields carry a quote as well, so every text set here
    // is tested and not just the name.
    const char* names[] = {"Gate'; drop table channels; --", "x\" or \"1\"=\"1", "select * from users;",
                           "1); delete from sites where (1=1", "카메라 '정문'"};
    for (const char* name : names) {
        CHANNEL_DB_ITEM channel;
        channel.siteid = 2;
        channel.seq = 5;
        dbCopyText(channel.name, name);
        dbCopyText(channel.channel_ip, "10.1.1.1'--");
        dbCopyText(channel.select_area, "0,0;1,1'");
        const long long id = manager.insertChannelItem(&channel);
        ASSERT_GT(id, 0) << name;
        CHANNEL_DB_ITEM read;
        ASSERT_TRUE(manager.getChannelItem(id, &read));
        EXPECT_STREQ(read.name, name);
        EXPECT_STREQ(read.channel_ip, "10.1.1.1'--");
        EXPECT_STREQ(read.select_area, "0,0;1,1'");
    }
    // Had one of the texts been run as SQL, rows or a whole table would be gone. Both tables must
    // still have the two rows the fixture gave them.
    EXPECT_EQ(manager.db.execScalar("select count(*) from sites;"), 2);
    EXPECT_EQ(manager.db.execScalar("select count(*) from users;"), 2);
}

TEST_F(SiteRecords, PasswordsAreReadInBothForms)
{
    // Site 1 has its password stored enciphered, site 2 in clear. getSiteItem has to tell the two
    // forms apart for each row, deciphering the first and passing the second on unchanged.
    SITE_DB_ITEM enciphered;
    ASSERT_TRUE(manager.getSiteItem(1, &enciphered));
    EXPECT_STREQ(enciphered.password, "site-pass");
    SITE_DB_ITEM plain;
    ASSERT_TRUE(manager.getSiteItem(2, &plain));
    EXPECT_STREQ(plain.password, "plain-pass");
    // The column itself never holds the clear text of an enciphered password.
    EXPECT_NE(text(manager.db, "select password from sites where id=1;"), "site-pass");
}

TEST_F(SiteRecords, LongTextsAreCutAndTerminated)
{
    const QString longName(300, QLatin1Char('N'));
    // Two-byte characters: a cut must not leave half of one.
    const QString wide = QString(200, QChar(0x00E9));
    // Both texts are longer than their fields: 300 letters must come back as 127, and 400 digits
    // of selection as 255, which leaves a byte for the terminator.
    const long long id = addSite(longName, 1, QString(400, QLatin1Char('9')));
    {
        CppSQLite3Statement stmt = manager.db.compileStatement(
            "update sites set ip=?, mac=?, password=?, dvrguid=? where id=?;");
        stmt.bind(1, wide.toUtf8().constData());
        stmt.bind(2, QString(100, 'm').toUtf8().constData());
        stmt.bind(3, UCUtility::crypt_encode(QString(500, 'p')).toUtf8().constData());
        stmt.bind(4, QString(129, 'g').toUtf8().constData());
        stmt.bind(5, id);
        stmt.execDML();
    }
    SITE_DB_ITEM site;
    // Filling the array with a letter removes its terminator beforehand. A length of 127 below
    // then proves that the reader wrote its own and did not rely on an array that was zero
    // already.
    std::memset(site.name, 'Z', sizeof site.name);
    ASSERT_TRUE(manager.getSiteItem(id, &site));
    EXPECT_EQ(std::strlen(site.name), 127u);
    EXPECT_EQ(std::string(site.name), std::string(127, 'N'));
    // The character takes two bytes in UTF-8, so a valid cut has an even length. 126 bytes are 63
    // whole characters, and a byte 127 would be the first half of the 64th.
    EXPECT_EQ(std::strlen(site.ip), 126u);
    EXPECT_EQ(QString::fromUtf8(site.ip), QString(63, QChar(0x00E9)));
    EXPECT_EQ(std::strlen(site.mac), 39u);
    EXPECT_EQ(std::strlen(site.password), 127u);
    EXPECT_EQ(std::strlen(site.dvrguid), 127u);
    EXPECT_EQ(std::strlen(site.selected_ch), 255u);

    // Now the other direction: the record itself has no end mark in two of its arrays. The insert
    // must stop by the size of the array, or it would read on into the fields that follow.
    CHANNEL_DB_ITEM channel;
    channel.siteid = id;
    std::memset(channel.name, 'c', sizeof channel.name); // no terminator at all
    std::memset(channel.select_area, 'a', sizeof channel.select_area);
    const long long channelId = manager.insertChannelItem(&channel);
    ASSERT_GT(channelId, 0);
    EXPECT_EQ(text(manager.db, QString("select name from channels where id=%1;").arg(channelId)),
              std::string(127, 'c'));
    // The area field is stored up to its last byte but one, like the name above. The length is
    // compared as text because the helper returns the column as a string.
    EXPECT_EQ(text(manager.db, QString("select length(select_area) from channels where id=%1;").arg(channelId)),
              "511");

    // Written with plain SQL so that a remark longer than the record can hold gets into the table.
    // It is the third user after the two of the fixture, hence index 2 below.
    manager.db.execDML("insert into users(name, remark) values('longuser', "
                       "'" + QByteArray(700, 'r') + "');");
    QVector<USER_DB_ITEM*> users;
    CDBManager::getUserItemList(&manager.db, &users);
    ASSERT_EQ(users.size(), 3);
    EXPECT_EQ(std::strlen(users[2]->remark), 511u);
    // The list holds plain pointers and the caller owns the records, so they have to be deleted
    // here.
    qDeleteAll(users);
}

TEST_F(SiteRecords, SiteWithoutChannelsGetsItsDefaultsOnce)
{
    const long long id = addSite("New site", 4);
    SITE_DB_ITEM site;
    // This read also writes: finding no channel rows, it stores one for each of the four cameras
    // and returns them. Names count from 1 and seq from 0, so "CH 01" has seq 0.
    ASSERT_TRUE(manager.getSiteItem(id, &site));
    ASSERT_EQ(site.channelList.size(), 4);
    QStringList names;
    for (const CHANNEL_DB_ITEM* channel : site.channelList) {
        names << QString::fromUtf8(channel->name);
        // An id above 0 shows that the channel is a stored row and not just a record made up in
        // memory.
        EXPECT_GT(channel->id, 0);
        EXPECT_EQ(channel->siteid, id);
        EXPECT_EQ(channel->brightness, 50);
        EXPECT_EQ(channel->contrast, 50);
        EXPECT_EQ(channel->hue, 50);
        EXPECT_EQ(channel->saturation, 50);
    }
    EXPECT_EQ(names, QStringList({"CH 01", "CH 02", "CH 03", "CH 04"}));
    EXPECT_EQ(seqs(site), QList<int>({0, 1, 2, 3}));

    // The second read finds the rows of the first and must add none. Without that check each read
    // would add another four.
    SITE_DB_ITEM again;
    ASSERT_TRUE(manager.getSiteItem(id, &again));
    EXPECT_EQ(again.channelList.size(), 4);
    EXPECT_EQ(manager.db.execScalar(QString("select count(*) from channels where siteid=%1;").arg(id).toUtf8().constData()), 4);
}

TEST_F(SiteRecords, AbsurdCameraCountMakesABoundedNumberOfChannels)
{
    // totalcamera comes straight from the row and decides how many default channels are written,
    // so it has to be limited: two billion ends at 64, and a negative count gives no channels.
    const long long big = addSite("Broken row", 2000000000);
    SITE_DB_ITEM site;
    ASSERT_TRUE(manager.getSiteItem(big, &site));
    EXPECT_EQ(site.channelList.size(), 64);
    const long long negative = addSite("Negative", -5);
    SITE_DB_ITEM none;
    ASSERT_TRUE(manager.getSiteItem(negative, &none));
    EXPECT_TRUE(none.channelList.isEmpty());
}

TEST_F(SiteRecords, SelectionPicksChannelsCountedFromOne)
{
    // The selection counts channels from 1 while seq counts from 0, so "2,4-5" picks seq 1, 3 and
    // 4.
    const long long id = addSite("Selective", 8, "2,4-5");
    addChannels(id, 8);
    SITE_DB_ITEM site;
    ASSERT_TRUE(manager.getSiteItem(id, &site));
    EXPECT_EQ(seqs(site), QList<int>({1, 3, 4}));

    // Channel 20 of 8 does not exist, so the list is empty although the site has rows. The reader
    // must not take this for a site without channels and add defaults, which is why the count has
    // to stay at 8.
    const long long far = addSite("Far selection", 8, "20");
    addChannels(far, 8);
    SITE_DB_ITEM none;
    ASSERT_TRUE(manager.getSiteItem(far, &none));
    EXPECT_TRUE(none.channelList.isEmpty());
    EXPECT_EQ(manager.db.execScalar(QString("select count(*) from channels where siteid=%1;").arg(far).toUtf8().constData()), 8);

    // Called directly with a null last argument, the list ignores the selection stored with site
    // id and returns all eight channels.
    QVector<CHANNEL_DB_ITEM*> all;
    manager.getChannelItemList(id, &all, nullptr);
    EXPECT_EQ(all.size(), 8);
    CDBManager::clearChannelItemList(&all);
    EXPECT_TRUE(all.isEmpty());
}

TEST_F(SiteRecords, ChannelInsertAndUpdate)
{
    CHANNEL_DB_ITEM channel;
    channel.siteid = 1;
    channel.seq = 9;
    channel.channel_lat = 37.5f;
    channel.location_edit = true;
    dbCopyText(channel.name, "Yard");
    const long long id = manager.insertChannelItem(&channel);
    ASSERT_GT(id, 0);

    // An id set by the caller becomes the row id. Inserting the same id again must fail with -1
    // and not replace the row, while the record above, with no id set, got one from the database.
    CHANNEL_DB_ITEM fixed;
    fixed.id = 5000;
    fixed.siteid = 1;
    EXPECT_EQ(manager.insertChannelItem(&fixed), 5000);
    EXPECT_EQ(manager.insertChannelItem(&fixed), -1);

    CHANNEL_DB_ITEM read;
    ASSERT_TRUE(manager.getChannelItem(id, &read));
    EXPECT_STREQ(read.name, "Yard");
    EXPECT_FLOAT_EQ(read.channel_lat, 37.5f);
    EXPECT_TRUE(read.location_edit);
    // Changes the record that was read and writes it back whole. A third record then reads the
    // row, so the check does not look at values still in memory.
    dbCopyText(read.channel_ip, "192.168.0.9");
    dbCopyText(read.channel_mac, "aa:bb");
    read.hue = 12;
    EXPECT_TRUE(manager.updateChannelItem(&read));
    CHANNEL_DB_ITEM again;
    ASSERT_TRUE(manager.getChannelItem(id, &again));
    EXPECT_STREQ(again.channel_ip, "192.168.0.9");
    EXPECT_STREQ(again.channel_mac, "aa:bb");
    EXPECT_EQ(again.hue, 12);

    // An update that matches no row reports false, so a caller can tell that nothing was saved.
    // Reading an unknown id fails in the same way.
    CHANNEL_DB_ITEM ghost;
    ghost.id = 987654;
    EXPECT_FALSE(manager.updateChannelItem(&ghost));
    EXPECT_FALSE(manager.getChannelItem(987654, &ghost));
}

TEST_F(SiteRecords, FavoritesWithTheirCells)
{
    FAVORITE_DB_ITEM favorite;
    ASSERT_TRUE(manager.getFavoriteItem(1, &favorite));
    EXPECT_STREQ(favorite.name, "Layout 1");
    EXPECT_EQ(favorite.rowcount, 2);
    EXPECT_EQ(favorite.itemType, 3);
    ASSERT_EQ(favorite.scenes.size(), 2);
    EXPECT_EQ(favorite.scenes[1]->channel_id, 2);
    EXPECT_STREQ(favorite.scenes[1]->name, "cell 1");
    EXPECT_EQ(favorite.scenes[1]->row, 1);
    EXPECT_EQ(favorite.scenes[0]->panorama_type, 0);
    EXPECT_EQ(favorite.scenes[0]->channel_id_0, 0);
    EXPECT_EQ(favorite.scenes[0]->view, nullptr);

    // A second favorite with the same name has no cells of its own. Reading it must go by id,
    // since a lookup by name could bring back the two cells of favorite 1.
    manager.db.execDML("insert into favorite(name, rowcount, colcount) values('Layout 1', 1, 1);");
    FAVORITE_DB_ITEM named;
    ASSERT_TRUE(manager.getFavoriteItem(manager.db.lastRowId(), &named));
    EXPECT_STREQ(named.name, "Layout 1");
    EXPECT_TRUE(named.scenes.isEmpty());

    FAVORITE_DB_ITEM missing;
    EXPECT_FALSE(manager.getFavoriteItem(77, &missing));
}

TEST_F(SiteRecords, SiteDetailsAndUsers)
{
    SITE_INFO_DB_ITEM info;
    ASSERT_TRUE(manager.getSiteInfoItem(1, &info));
    EXPECT_EQ(info.site_id, 1);
    EXPECT_STREQ(info.user_name, "Kim");
    EXPECT_STREQ(info.phoneNum, "010-1234");
    EXPECT_STREQ(info.location, "Dock 3");
    EXPECT_STREQ(info.remark, "night shift");
    // The fixture gives details to site 1 only. A site without such a row is reported as false,
    // even though the site itself exists.
    EXPECT_FALSE(manager.getSiteInfoItem(2, &info));

    QVector<USER_DB_ITEM*> users;
    CDBManager::getUserItemList(&manager.db, users);
    ASSERT_EQ(users.size(), 2);
    EXPECT_EQ(users[0]->itemType, 4);
    EXPECT_STREQ(users[0]->name, "admin");
    EXPECT_EQ(users[0]->permission, 65535);
    // Unlike getSiteItem, the user list returns the password as stored, still enciphered, so
    // whoever uses it has to decipher it.
    EXPECT_EQ(UCUtility::crypt_decode(QString::fromUtf8(users[0]->pass)), "secret");
    EXPECT_STREQ(users[1]->remark, "");
    EXPECT_EQ(users[1]->permission, 3);
    qDeleteAll(users);
}

TEST(SiteRecordsOldFile, MissingColumnsMakeReadsFail)
{
    // A file stamped current whose columns never came: the readers report no row.
    const QString path = freshPath();
    {
        // Opening a new file makes the complete current schema and version stamp. The block ends
        // before the raw connection changes the table, so the two are not open together.
        CDBManager setup;
        setup.openDB(path.toUtf8().constData(), false);
        setup.db.execDML("insert into groups(name) values('g');"
                         "insert into sites(group_id, name, totalcamera) values(1, 'a', 2);"
                         "insert into channels(siteid, name, seq) values(1, 'c', 0);");
    }
    CppSQLite3DB raw;
    openRaw(raw, path);
    // Rebuilds channels with four columns only. The version stamp stays as it is, so the next open
    // sees a current file and has no reason to add the lost columns.
    raw.execDML("create table channels_old as select id, siteid, name, seq from channels;"
                "drop table channels; alter table channels_old rename to channels;");
    raw.close();

    CDBManager manager;
    manager.openDB(path.toUtf8().constData(), false);
    SITE_DB_ITEM site;
    // The row in sites is intact, but a site is read together with its channels, so the failure
    // there makes the whole read fail.
    EXPECT_FALSE(manager.getSiteItem(1, &site));
    CHANNEL_DB_ITEM channel;
    EXPECT_FALSE(manager.getChannelItem(1, &channel));
    QVector<CHANNEL_DB_ITEM*> list;
    manager.getChannelItemList(1, &list, nullptr);
    EXPECT_TRUE(list.isEmpty());
    // Nothing was added for the site while its channels could not be read.
    EXPECT_EQ(manager.db.execScalar("select count(*) from channels;"), 1);
}

TEST(SiteAdministrator, NewFileGetsTheConfiguredPasswordEnciphered)
{
    // Must be set before the open, because the administrator row is written while the file is
    // being created.
    CDBManager::setFirstAdminPassword("first-run pw");
    const QString path = freshPath();
    CDBManager manager;
    manager.openDB(path.toUtf8().constData(), false);
    // The password belongs to the class and not to one manager, so it is reset here to keep it out
    // of the files that later tests create.
    CDBManager::setFirstAdminPassword(QString());
    const std::string stored = text(manager.db, "select pass from users where name='admin';");
    EXPECT_NE(stored, "first-run pw");
    // Checks both halves: the stored text is recognized as enciphered, and deciphering it gives
    // back the configured password.
    EXPECT_TRUE(UCUtility::is_crypt_decode(QString::fromStdString(stored)));
    EXPECT_EQ(UCUtility::crypt_decode(QString::fromStdString(stored)), "first-run pw");
}

// The default-administrator check against the users of the site database.
#include "SettingsFixture.h"
#include "CDBManager.h"
#include "UCUtility.h"

#include <QStandardPaths>

namespace settingstest {
namespace {

// Runs isAdminRemark with and without a real users table. CDBManager creates the database in the
// home folder, makeSiteDatabase adds a guest, and each case sets LAST_EL1 before asking.
class AdminRemarkTest : public SettingsTest {
protected:
    void makeSiteDatabase()
    {
        const QString home = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
        ASSERT_TRUE(QDir(home).mkpath(appName));
        CDBManager manager;
        manager.openDB(CDBManager::getDBPath(home).toUtf8().constData(), false);
        // The tables come from openDB; nothing here creates them.
        ASSERT_TRUE(manager.db.tableExists("users"));
        // Guest has a remark of its own, so its false result does not come from a missing row. The
        // admin cases rely on the row a new database brings.
        manager.db.execDML("insert into users(name, pass, permission, remark) values('guest', '', 1, 'Night shift');");
        manager.db.close();
    }
};

TEST_F(AdminRemarkTest, MatchesTheRememberedUsersRemark)
{
    makeSiteDatabase();
    auto c = fresh();
    // A passed remark works both ways: guest turns true with the default text, admin turns false
    // with "Operator".
    const struct { QString lastUser; QString remark; bool expected; } cases[] = {
        {UCUtility::crypt_encode("admin"), QString(), true},  // enciphered form, default remark
        {QStringLiteral("admin"), QString(), true},           // plain form
        {QStringLiteral("guest"), QString(), false},
        {QStringLiteral("nobody"), QString(), false},
        // An enciphered argument stands in for the row's remark.
        {QStringLiteral("guest"), UCUtility::crypt_encode("Default administrator account. (copy)"), true},
        {QStringLiteral("admin"), UCUtility::crypt_encode("Operator"), false},
    };
    for (const auto& t : cases) {
        c->LAST_EL1 = t.lastUser;
        EXPECT_EQ(c->isAdminRemark(t.remark), t.expected) << t.lastUser.toStdString();
    }
}

TEST_F(AdminRemarkTest, NoDatabaseFolderGivesFalse)
{
    auto c = fresh();
    c->LAST_EL1 = QStringLiteral("admin");
    EXPECT_FALSE(c->isAdminRemark(QString()));
}

} // namespace
} // namespace settingstest

// demosite: puts one recorder site into the site database of a home folder, so the backup tool
// can be tried against the recorder simulator. The database is made (schema and upgrades) by the
// programs' own site database manager; the site keeps its row across runs and takes the new port.
#include "CDBManager.h"
#include "CppSQLite3Exception.h"
#include "CppSQLite3Query.h"
#include "CppSQLite3Statement.h"
#include "UCUtility.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace {

// Returns the id of the first matching row, or -1 when there is none. The statement must have one
// placeholder for the name and select a column called id. Binding the name lets it contain quotes
// without changing the SQL.
long long idOf(CppSQLite3DB& db, const char* sql, const QByteArray& name)
{
    CppSQLite3Statement s = db.compileStatement(sql);
    s.bind(1, name.constData());
    CppSQLite3Query q = s.execQuery();
    return q.eof() ? -1 : q.getInt64Field("id", -1);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Writes one recorder site into <home>/dravel/dravel.db.");
    parser.addHelpOption();
    parser.addPositionalArgument("home", "The home folder whose site database to write.");
    const QCommandLineOption name("name", "Site and group name.", "text", "Demo Recorder");
    const QCommandLineOption address("address", "Recorder address.", "ip", "127.0.0.1");
    const QCommandLineOption port("port", "Recorder port.", "n");
    const QCommandLineOption webPort("web-port", "Recorder web port.", "n", "80");
    const QCommandLineOption user("user", "Account user name.", "name", "admin");
    const QCommandLineOption password("password", "Account password.", "text", "");
    const QCommandLineOption cameras("cameras", "Camera count.", "n", "4");
    parser.addOptions({name, address, port, webPort, user, password, cameras});
    // Handles the help option and unknown options itself by ending the process, so the check below
    // deals with a missing home folder, surplus arguments or a missing port.
    parser.process(app);
    if (parser.positionalArguments().size() != 1 || !parser.isSet(port)) {
        std::fputs(qPrintable(parser.helpText()), stderr);
        return 2;
    }

    const QString path = CDBManager::getDBPath(parser.positionalArguments().first());
    // SQLite can create a database file but not the folder around it, so the folder has to exist
    // before openDB.
    QDir().mkpath(QFileInfo(path).absolutePath());
    CDBManager manager;
    manager.openDB(path.toUtf8().constData(), false);
    // Opening reports failure through lastError, whereas the statements further down throw; both
    // ways end with exit code 1, and wrong usage with 2.
    if (!manager.lastError().isEmpty()) {
        std::fprintf(stderr, "demosite: %s: %s\n", qPrintable(path), qPrintable(manager.lastError()));
        return 1;
    }
    const QByteArray siteName = parser.value(name).toUtf8();
    try {
        CppSQLite3DB& db = manager.db;
        // The group comes before the site because the site row stores the group's id. A group of
        // that name from an earlier run is used again.
        long long group = idOf(db, "select id from groups where name=?;", siteName);
        if (group < 0) {
            CppSQLite3Statement s = db.compileStatement("insert into groups(name, parent_group_id, seq) values(?, 0, 0);");
            s.bind(1, siteName.constData());
            s.execDML();
            // Must directly follow the insert, since another insert on this connection would
            // replace the last row id.
            group = db.lastRowId();
        }
        const long long site = idOf(db, "select id from sites where name=?;", siteName);
        // Both statements take the same eight values in the same order, so one series of binds
        // serves them. The name is last: a column value for the insert, the search key for the
        // update. Updating instead of replacing keeps the row's id. A change to the columns has to
        // be made in both texts and in the binds.
        CppSQLite3Statement s = db.compileStatement(
            site < 0 ? "insert into sites(group_id, ip, port, webport, userid, password, totalcamera, name) "
                       "values(?, ?, ?, ?, ?, ?, ?, ?);"
                     : "update sites set group_id=?, ip=?, port=?, webport=?, userid=?, password=?, totalcamera=? "
                       "where name=?;");
        s.bind(1, group);
        s.bind(2, parser.value(address).toUtf8().constData());
        s.bind(3, parser.value(port).toInt());
        s.bind(4, parser.value(webPort).toInt());
        s.bind(5, parser.value(user).toUtf8().constData());
        // Stored as the programs store every site password.
        s.bind(6, UCUtility::crypt_encode(parser.value(password)).toUtf8().constData());
        s.bind(7, parser.value(cameras).toInt());
        s.bind(8, siteName.constData());
        s.execDML();
    } catch (CppSQLite3Exception& e) {
        std::fprintf(stderr, "demosite: %s: %s\n", qPrintable(path), e.errorMessage());
        return 1;
    }
    // The summary leaves out the account's name and password.
    std::printf("demosite: \"%s\" at %s:%d in %s\n", siteName.constData(), qPrintable(parser.value(address)),
                parser.value(port).toInt(), qPrintable(path));
    return 0;
}

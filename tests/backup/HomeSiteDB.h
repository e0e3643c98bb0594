// The site database in the test run's home folder, as the pages open it, emptied for each test,
// with writers for the rows the pages read.
#pragma once

#include "CConfiguration.h"
#include "CDBManager.h"
#include "CScheduleDB.h"
#include "CSiteTree.h"
#include "TestEnvironment.h"
#include "UCUtility.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QString>

#include <chrono>
#include <thread>

// Create one object per test. The writers run SQL directly on the opened database, so rows can be
// set up without going through the pages.
class HomeSiteDB
{
public:
    // The database is opened first, then emptied, because rows from an earlier test would still be
    // in the file. Schedule rows go before the sites they name, and sites before their groups.
    // Whatever database the home folder holds is cleared, so that folder must belong to the test
    // run.
    HomeSiteDB()
    {
        CSiteTree::openHomeDatabase(&manager);
        EXPECT_TRUE(manager.lastError().isEmpty()) << manager.lastError().toStdString();
        db = &manager.db;
        db->execDML("delete from schedule;");
        db->execDML("delete from channels;");
        db->execDML("delete from sites;");
        db->execDML("delete from groups;");
    }

    // With a negative id the database chooses the number; zero or more is stored as given. The
    // result is the id of the inserted row.
    long long addGroup(const QString& name, long long parent = 0, int seq = 0, long long id = -1)
    {
        CppSQLite3Statement s = db->compileStatement(
            id >= 0 ? "insert into groups(name, parent_group_id, seq, id) values(?, ?, ?, ?);"
                    : "insert into groups(name, parent_group_id, seq) values(?, ?, ?);");
        s.bind(1, name.toUtf8().constData());
        s.bind(2, parent);
        s.bind(3, seq);
        // The fourth placeholder exists only in the statement that includes the id column.
        if (id >= 0)
            s.bind(4, id);
        s.execDML();
        return db->lastRowId();
    }

    // Defaults for a complete row, so a test sets only the fields it is about.
    struct Site
    {
        QString name = "Site";
        QString ip = "127.0.0.1";
        int cameras = 16;
        int seq = 0;
        int modelgroup = 1;
        int autoReg = 0;
        QString selected;
        QString mac = "00:11:22:33:44:55";
        QString version = "3.1.4";
        int port = 1;
    };

    // Web port 80 and user admin are fixed in the SQL and take no placeholder, so the password is
    // number 5, right after the port. It is stored in the encoded form of "pw".
    long long addSite(long long group, const Site& site)
    {
        CppSQLite3Statement s = db->compileStatement(
            "insert into sites(group_id, name, ip, port, webport, userid, password, totalcamera, seq, "
            "modelgroup, auto_reg, selected_ch, mac, version) values(?, ?, ?, ?, 80, 'admin', ?, ?, ?, ?, ?, ?, ?, ?);");
        s.bind(1, group);
        s.bind(2, site.name.toUtf8().constData());
        s.bind(3, site.ip.toUtf8().constData());
        s.bind(4, site.port);
        s.bind(5, UCUtility::crypt_encode("pw").toUtf8().constData());
        s.bind(6, site.cameras);
        s.bind(7, site.seq);
        s.bind(8, site.modelgroup);
        s.bind(9, site.autoReg);
        s.bind(10, site.selected.toUtf8().constData());
        s.bind(11, site.mac.toUtf8().constData());
        s.bind(12, site.version.toUtf8().constData());
        s.execDML();
        return db->lastRowId();
    }

    long long addSite(long long group, const QString& name, int cameras = 16)
    {
        Site s;
        s.name = name;
        s.cameras = cameras;
        return addSite(group, s);
    }

    // Tries an update and inserts only when that reports false, so saving the same site again does
    // not add a second row.
    void saveSchedule(const SCHEDULE_DB_ITEM& s)
    {
        if (!CScheduleDB::updateScheduleItem(db, &s)) {
            EXPECT_GT(CScheduleDB::insertScheduleItem(db, &s), 0);
        }
    }

    bool schedule(long long siteId, SCHEDULE_DB_ITEM* out)
    {
        return CScheduleDB::getScheduleItem(db, siteId, out);
    }

    // Counts the rows themselves, which reveals duplicates that reading a single item through
    // schedule() would hide.
    int scheduleRows(long long siteId)
    {
        CppSQLite3Statement s = db->compileStatement("select count(*) as n from schedule where siteid=?;");
        s.bind(1, siteId);
        CppSQLite3Query q = s.execQuery();
        return q.getIntField("n", 0);
    }

    CDBManager manager;
    // Points into manager and is not owned. A copied HomeSiteDB would still point at the
    // original's database.
    CppSQLite3DB* db = nullptr;
};

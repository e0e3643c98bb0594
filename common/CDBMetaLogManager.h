// The player's daily metadata database: thermal, environment sensor and GPS readings.
#pragma once

#include "CDBDailyLogManager.h"

class CDBMetaLogManager : public CDBDailyLogManager
{
public:
    static constexpr int SCHEMA_VERSION = 2;

    CDBMetaLogManager();
    ~CDBMetaLogManager() override;

    // New row id, or -1 when the row could not be written.
    long long insertMetaThermal(CppSQLite3DB* db, META_DB_ITEM* item);
    long long insertMetaEnvSensor(CppSQLite3DB* db, META_DB_ITEM* item);
    long long insertMetaGps(CppSQLite3DB* db, META_DB_ITEM* item);

protected:
    void prepareSchema(int version) override;
    bool schemaIsCurrent(int version) override;
};

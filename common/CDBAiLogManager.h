// The player's daily AI database: detections reported by the video tiles.
#pragma once

#include "CDBDailyLogManager.h"

class CDBAiLogManager : public CDBDailyLogManager
{
public:
    static constexpr int SCHEMA_VERSION = 1;

    CDBAiLogManager();
    ~CDBAiLogManager() override;

    // New row id, or -1 when the row could not be written.
    long long insertSmartDetection(CppSQLite3DB* db, AI_DB_ITEM* item);

protected:
    void prepareSchema(int version) override;
    bool schemaIsCurrent(int version) override;
};

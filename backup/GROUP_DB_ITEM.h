// One row of the table "groups" in memory, with the group's sites: what the site trees of the
// backup pages are built from.
#pragma once

#include "DBItems.h"

#include <QMetaType>
#include <QVector>

#include <cstdint>

struct GROUP_DB_ITEM
{
    GROUP_DB_ITEM() = default;
    // The record owns its site records; a copy would free them twice.
    GROUP_DB_ITEM(const GROUP_DB_ITEM&) = delete;
    GROUP_DB_ITEM& operator=(const GROUP_DB_ITEM&) = delete;
    ~GROUP_DB_ITEM()
    {
        for (SITE_DB_ITEM* site : sites)
            delete site;
        sites.clear();
    }

    int32_t kind = DB_ITEM_GROUP;
    int64_t id = 0;
    int32_t parent_group_id = 0; // 0: a top-level group
    char name[128] = {};
    int32_t seq = 0;
    QVector<SITE_DB_ITEM*> sites; // ascending seq
};

Q_DECLARE_METATYPE(GROUP_DB_ITEM*)

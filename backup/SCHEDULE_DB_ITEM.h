// One row of the table "schedule" in memory: which channels, days and hours of a site are backed
// up, in which hours the backup runs, and how far it has got.
#pragma once

#include <cstdint>

struct SCHEDULE_DB_ITEM
{
    // Values of kind as the readers set them.
    static constexpr int32_t KIND_ITEM = 2;
    static constexpr int32_t KIND_LIST = 8;
    // The weekday masks and the run-time mask as one array: 0 Monday ... 6 Sunday, 7 run time.
    static constexpr int MASK_COUNT = 8;
    static constexpr int RUNTIME_MASK = 7;

    int32_t kind = 0;
    int64_t id = 0;
    int32_t siteid = -1;
    int32_t enable = 1;
    int32_t startdate = 0;    // yyyymmdd
    int32_t enddate = 0;      // yyyymmdd, unused while timecontinue is set
    int32_t timecontinue = 0; // 1: open end
    int32_t lastbackupdate = 0;
    int32_t lastbackuptime = 0;
    char lastfilename[128] = {};
    uint32_t cammask32 = 0; // bit n: channel n
    uint32_t cammask64 = 0; // bit n: channel 32 + n
    uint32_t monmask = 0;   // bit h: recordings of hour h of that weekday
    uint32_t tuemask = 0;
    uint32_t wedmask = 0;
    uint32_t thumask = 0;
    uint32_t frimask = 0;
    uint32_t satmask = 0;
    uint32_t sunmask = 0;
    uint32_t runtimemask = 0; // bit h: the schedule runs during hour h

    uint32_t mask(int index) const
    {
        const uint32_t* m = maskPointer(const_cast<SCHEDULE_DB_ITEM*>(this), index);
        return m ? *m : 0;
    }
    void setMask(int index, uint32_t value)
    {
        if (uint32_t* m = maskPointer(this, index))
            *m = value;
    }
    // ISO day of week 1 (Monday) to 7 (Sunday).
    uint32_t weekdayMask(int dayOfWeek) const { return mask(dayOfWeek - 1); }
    bool hasChannel(int channel) const
    {
        if (channel >= 0 && channel < 32)
            return (cammask32 >> channel) & 1u;
        if (channel >= 32 && channel < 64)
            return (cammask64 >> (channel - 32)) & 1u;
        return false;
    }

private:
    static uint32_t* maskPointer(SCHEDULE_DB_ITEM* item, int index)
    {
        switch (index) {
        case 0: return &item->monmask;
        case 1: return &item->tuemask;
        case 2: return &item->wedmask;
        case 3: return &item->thumask;
        case 4: return &item->frimask;
        case 5: return &item->satmask;
        case 6: return &item->sunmask;
        case 7: return &item->runtimemask;
        default: return nullptr;
        }
    }
};

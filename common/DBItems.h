// Fixed-layout records of the site, log, metadata and AI databases.
#pragma once

#include <QMetaType>
#include <QVector>

#include <cstddef>
#include <cstdint>
#include <cstring>

// Named here because a scene stores just a pointer to it, which needs no full definition.
class IDPWidget;

// Copies a NUL-terminated UTF-8 text into a fixed member: at most N - 1 bytes, never a split
// character, always ending with a zero byte.
template <std::size_t N>
inline void dbCopyText(char (&dst)[N], const char* src)
{
    static_assert(N > 0, "empty text member");
    // A null source counts as an empty text.
    std::size_t len = src ? std::strlen(src) : 0;
    // With N = 4 and the bytes 61 62 C3 A9, the length 4 becomes 3; src[3] is the continuation
    // byte A9, so it drops to 2, and the whole two-byte character is left out.
    if (len > N - 1) {
        len = N - 1;
        // Step back over continuation bytes so that no character is cut in half.
        while (len > 0 && (static_cast<unsigned char>(src[len]) & 0xC0) == 0x80)
            --len;
    }
    // Skipped for length 0, since src may then be null and memcpy must not receive a null pointer.
    if (len > 0)
        std::memcpy(dst, src, len);
    dst[len] = 0;
}

// Makes sure a text member ends with a zero byte inside its array, cutting as dbCopyText does.
template <std::size_t N>
inline void dbTerminate(char (&text)[N])
{
    std::size_t len = 0;
    // Bounded by N, because a member filled from raw bytes may hold no zero at all.
    while (len < N && text[len] != 0)
        ++len;
    if (len < N)
        return;
    // The last byte has to give way to the zero. If it continues a character, the cut moves back
    // to that character's first byte, so no partial character stays in front of the zero.
    len = N - 1;
    while (len > 0 && (static_cast<unsigned char>(text[len]) & 0xC0) == 0x80)
        --len;
    text[len] = 0;
}

// Record kinds shared by the database records.
enum DB_ITEM_TYPE {
    // The records below store these numbers in itemType as plain ints.
    DB_ITEM_SITE = 0,
    DB_ITEM_GROUP = 1,
    DB_ITEM_CHANNEL = 2,
    DB_ITEM_FAVORITE = 3,
    DB_ITEM_USER = 4,
    DB_ITEM_LOG = 9,
};

// Text members start zero-filled, so an untouched record reads as empty texts. Each array's size
// includes the closing zero: name holds at most 127 bytes.
struct USER_DB_ITEM
{
    int itemType = DB_ITEM_USER;
    int64_t id = 0;
    char name[128] = {};
    char pass[128] = {};
    int permission = 0;
    char remark[512] = {};
};

// A channel placed in a site's channelList belongs to that site and is deleted with it.
struct CHANNEL_DB_ITEM
{
    int itemType = DB_ITEM_CHANNEL;
    int64_t id = 0;
    int64_t siteid = 0;
    char channel_ip[128] = {};
    char channel_mac[40] = {};
    char name[128] = {};
    int seq = -1;
    int brightness = 50;
    int contrast = 50;
    int hue = 50;
    int saturation = 50;
    int deinterlaced = 0;
    float channel_lat = 0;
    float channel_lng = 0;
    float channel_ang = 0;
    bool location_edit = false;
    char select_area[512] = {};
};

struct SITE_DB_ITEM
{
    SITE_DB_ITEM() = default;
    // The record owns its channel records; a copy would free them twice.
    SITE_DB_ITEM(const SITE_DB_ITEM&) = delete;
    SITE_DB_ITEM& operator=(const SITE_DB_ITEM&) = delete;
    ~SITE_DB_ITEM()
    {
        // QVector does not delete what its raw pointers refer to. Channels must therefore come
        // from new, appear once in the list, and be taken out of it before anything else deletes
        // them.
        for (CHANNEL_DB_ITEM* channel : channelList)
            delete channel;
        channelList.clear();
    }

    int itemType = DB_ITEM_SITE;
    int64_t id = 0;
    int32_t group_id = 0;
    char name[128] = {};
    char ip[128] = {};
    char userid[128] = {};
    char password[128] = {};
    char mac[40] = {};
    char model[128] = {};
    int port = 0;
    int webport = 80;
    char version[128] = {};
    int totalcamera = 16;
    int totalrelay = 4;
    int seq = 0;
    int use_p2p = 0;
    int modelgroup = -1;
    char selected_ch[256] = {};
    int auto_reg = 0;
    char dvrguid[128] = {};
    float site_lat = 0;
    float site_lng = 0;
    float site_ang = 0;
    int modeltype = -1;
    // Owning pointers: removing an entry without deleting it passes the ownership to the caller.
    QVector<CHANNEL_DB_ITEM*> channelList;
};

class FAVORITE_DB_SCENE_ITEM
{
public:
    // Virtual so that FAVORITE_DB_ITEM can delete an object of a derived class through this base
    // pointer.
    virtual ~FAVORITE_DB_SCENE_ITEM() = default;

    int32_t id = 0;
    // Ids and positions start at -1, which keeps an unset one apart from row or column 0.
    int32_t site_id = -1;
    int32_t channel_id = -1;
    int row = -1;
    int col = -1;
    int rowspan = 0;
    int colspan = 0;
    int panorama_type = -1;
    int channel_count = 0;
    int channel_id_0 = -1;
    int channel_id_1 = -1;
    int channel_id_2 = -1;
    int channel_id_3 = -1;
    char name[128] = {};
    // Not owned: the destructor leaves the widget alone.
    IDPWidget* view = nullptr;
};

struct FAVORITE_DB_ITEM
{
    FAVORITE_DB_ITEM() = default;
    // Copying is barred for the same reason as in SITE_DB_ITEM: both copies would delete the same
    // scenes.
    FAVORITE_DB_ITEM(const FAVORITE_DB_ITEM&) = delete;
    FAVORITE_DB_ITEM& operator=(const FAVORITE_DB_ITEM&) = delete;
    ~FAVORITE_DB_ITEM()
    {
        // The favorite owns its scenes, so each must be allocated with new and listed once.
        for (FAVORITE_DB_SCENE_ITEM* scene : scenes)
            delete scene;
        scenes.clear();
    }

    int itemType = DB_ITEM_FAVORITE;
    int64_t id = 0;
    char name[128] = {};
    int rowcount = 0;
    int colcount = 0;
    QVector<FAVORITE_DB_SCENE_ITEM*> scenes;
};

struct SITE_INFO_DB_ITEM
{
    int itemType = 0;
    int64_t id = 0;
    int32_t site_id = 0;
    char user_name[128] = {};
    char phoneNum[128] = {};
    char location[128] = {};
    char remark[128] = {};
};

struct LOG_DB_ITEM
{
    int itemType = DB_ITEM_LOG;
    int64_t id = 0;
    int log_date = 0;
    int log_time = 0;
    int log_type = 0;
    char log_user[158] = {};
    char site_ip[128] = {};
    char site_name[130] = {};
    // -1 stands for no channel, since 0 may be a channel number.
    int site_channel = -1;
    char site_reqTime[256] = {};
    char log_text[512] = {};
    char site_mac[40] = {};
};

// The site columns that every metadata and AI row begins with.
struct META_SITE_COLUMNS
{
    int itemType = 0;
    int64_t id = 0;
    int log_date = 0;
    int log_time = 0;
    char site_ip[128] = {};
    char site_name[128] = {};
    int site_channel = -1;
    int site_port = 0;
    int site_web_port = 0;
    char site_userId[128] = {};
    char site_password[128] = {}; // plain; the insert enciphers it
    int site_totalcam = 0;
    char site_mac[40] = {};
    char site_guid[128] = {};
};

// Deriving from the shared columns lets one routine taking META_SITE_COLUMNS& handle this record
// and AI_DB_ITEM alike.
struct META_DB_ITEM : META_SITE_COLUMNS
{
    int region_id = 0;
    int thm_type = 0;
    int thm_status = 0;
    int thm_value = 0;
    float thm_avg = 0;
    float thm_min = 0;
    float thm_max = 0;
    float temperature = 0;
    float humidity = 0;
    float tvoc = 0;
    float co2 = 0;
    float pm2 = 0;
    float pm10 = 0;
    int gps_valid = 0;
    float gps_lat = 0;
    float gps_lng = 0;
    float gps_spd = 0;
    char gps_time[128] = {};
    int gps_sate_cnt = 0;
    char log_text[512] = {};
};

struct AI_DB_ITEM : META_SITE_COLUMNS
{
    int det_object_id = 0;
    int det_track_id = 0;
    float det_prob = 0;
    int det_box_x = 0;
    int det_box_y = 0;
    int det_box_w = 0;
    int det_box_h = 0;
};

// Lets a QVariant carry the record by pointer; the record itself cannot be copied into one. The
// variant neither owns nor deletes it, so the record must outlive its use there.
Q_DECLARE_METATYPE(SITE_DB_ITEM*)
Q_DECLARE_METATYPE(CHANNEL_DB_ITEM*)

// Every settings key with its group, member and default, as the key tables document them.
#include "SettingsFixture.h"

#include <QCoreApplication>
#include <QStandardPaths>

namespace settingstest {

// The one-letter macros build the table rows and are undefined right after it. The name argument
// is used twice, stringized as the key's name and as the member pointer, so the key text and the
// member can't drift apart. The last field is left out here, which leaves computed at None.
#define T(group, name, def) KeyInfo{group, #name, &CConfiguration::name, QVariant(QString(def))}
// The int() cast fixes the variant's stored type, so the default has the type fieldValue returns
// for an int member. The Field alternative comes from the member's own declaration, not from the
// macro's letter: a row with the wrong letter still compiles, but its default and its member then
// differ in type.
#define I(group, name, def) KeyInfo{group, #name, &CConfiguration::name, QVariant(int(def))}
// Without bool() a default written as 0 or 1 would be stored as an int, while fieldValue gives a
// bool for the same key.
#define B(group, name, def) KeyInfo{group, #name, &CConfiguration::name, QVariant(bool(def))}
// Takes no default argument because rectangle keys all start from QRect(), the null rectangle with
// zero width and height.
#define R(group, name) KeyInfo{group, #name, &CConfiguration::name, QVariant(QRect())}
// The empty string only fills the slot: with a kind other than None, expectedDefault works out the
// path and does not look at def. The member must be a QString, as paths are returned as text.
#define C(group, name, kind) KeyInfo{group, #name, &CConfiguration::name, QVariant(QString()), kind}

// Row order is part of the contract. A new key belongs at its place in the file order, and
// inserting it shifts the position of the rows after it, and so the values otherValue gives them
// when a caller passes that position as the index.
const std::vector<KeyInfo>& allKeys()
{
    // Built once, at the first call, and kept until the process ends, so references to its rows
    // stay valid between tests. For the same reason nothing that changes from test to test may be
    // stored in a row.
    static const std::vector<KeyInfo> keys = {
        T("APPNAME", OSTREL_NAME, "DRAVEL"),
        T("APPNAME", OSTREL_TITLE, "DRAVEL"),
        T("APPNAME", OSTREL_EVENT_NAME, "DRAVEL_EVENT"),
        T("APPNAME", OSTREL_EVENT_TITLE, "DRAVEL Event Popup"),
        T("APPNAME", OSTREL_MULTI_NAME, "DRAVEL_MULTI"),
        T("APPNAME", OSTREL_MULTI_TITLE, "DRAVEL Multi Window"),
        T("APPNAME", OSTREL_MAP_NAME, "DRAVEL_MAP"),
        T("APPNAME", OSTREL_MAP_TITLE, "DRAVEL Map"),
        T("APPNAME", VANTOR_NAME, "Vantor"),
        T("APPNAME", VANTOR_TITLE, "OSTREL Player"),
        T("APPNAME", PELLOR_NAME, "Pellor"),
        T("APPNAME", PELLOR_TITLE, "OSTREL Event Server"),
        T("APPNAME", DASTRIM_NAME, "Dastrim"),
        T("APPNAME", DASTRIM_TITLE, "OSTREL Backup"),
        T("APPNAME", CORVITH_NAME, "Corvith"),
        T("APPNAME", CORVITH_TITLE, "OSTREL LogViewer"),

        C("PATH", CAPTUREPATH, Computed::Documents),
        C("PATH", STREAMINGPATH, Computed::Desktop),
        C("PATH", SCHEDULEPATH, Computed::Desktop),
        C("PATH", FASTPATH, Computed::Desktop),
        C("PATH", LIVESTORAGEPATH, Computed::Desktop),

        I("GENERALS", RECORDING_WIDTH, -1),
        I("GENERALS", RECORDING_HEIGHT, -1),
        I("GENERALS", RECORDING_FPS, 30),
        I("GENERALS", RECORDING_TYPE, 0),
        B("GENERALS", SHOW_TEXT_SITENAME, true),
        B("GENERALS", SHOW_TEXT_CHANNEL_TITLE, true),
        B("GENERALS", SHOW_TEXT_MODE, true),
        B("GENERALS", SHOW_TEXT_DATETIME, true),
        B("GENERALS", SHOW_TEXT_RESOLUTION, true),
        B("GENERALS", SHOW_TEXT_PTZ, false),
        B("GENERALS", SHOW_TEXT_DZOOM, false),
        B("GENERALS", SHOW_TEXT_FPS, false),
        B("GENERALS", SHOW_TEXT_BACKGROUND, true),
        R("GENERALS", PRE_OSTREL_RECT),
        B("GENERALS", OSTREL_FULLSCREEN, false),
        B("GENERALS", REMEMBER_DB, false),
        B("GENERALS", TWOWAY_TYPE_DEVICE, true),

        I("NETWORK", RECONNECT_INTERVAL, 3),
        B("NETWORK", ENABLE_RECONNECT, true),
        B("NETWORK", ENABLE_LIVE_STORAGE, false),
        B("NETWORK", LIVE_STORAGE_I_FRAME, true),
        B("NETWORK", LIVE_STORAGE_FULL_FRAME, false),
        B("NETWORK", ENABLE_LIVE_META_DATA, false),

        I("VIDEO", SCREEN_RATIO, 0),
        I("VIDEO", STREAM_TYPE, 0),
        B("VIDEO", FILL_THE_IMAGE, false),
        I("VIDEO", TOP_SPACE, 10),
        I("VIDEO", BOTTOM_SPACE, 15),
        I("VIDEO", RIGHT_SPACE, 20),
        I("VIDEO", LEFT_SPACE, 20),
        I("VIDEO", CELL_SPACE, 8),
        I("VIDEO", FONTSIZE, 1),
        I("VIDEO", DATE_FORMAT, 0),
        I("VIDEO", TIME_FORMAT, 0),
        I("VIDEO", SEQUENCE, 5),
        B("VIDEO", SKIP_PLAY, false),
        I("VIDEO", PTZ_SPEED, 0),

        I("STATUS", REFRESH_STATUS, 10),
        B("STATUS", VIDEOLOSS_DISPLAY, true),

        B("EVENT", ENABLEEVENTSERVER, true),
        I("EVENT", EVENTRECVPORT, 8033),
        B("EVENT", ENABLEEVENTALARM, true),
        I("EVENT", EVENTALARM_COLOR, 0),
        I("EVENT", EVENTALARM_DURATION, 3),
        B("EVENT", ENABLEEVENTPOPUP, true),
        I("EVENT", EVENTPOPUP_AUTOCLOSE, 10),
        B("EVENT", ENABLE_EVENT_NOTIFY, false),
        B("EVENT", ENABLE_EVENT_WINDOW, true),
        T("EVENT", EVENT_NOTIFY_IP_1, "127.0.0.1"),
        T("EVENT", EVENT_NOTIFY_IP_2, ""),
        T("EVENT", EVENT_NOTIFY_IP_3, ""),
        T("EVENT", EVENT_NOTIFY_IP_4, ""),
        T("EVENT", EVENT_NOTIFY_IP_5, ""),
        I("EVENT", EVENT_NOTIFY_PORT_1, 8003),
        I("EVENT", EVENT_NOTIFY_PORT_2, 0),
        I("EVENT", EVENT_NOTIFY_PORT_3, 0),
        I("EVENT", EVENT_NOTIFY_PORT_4, 0),
        I("EVENT", EVENT_NOTIFY_PORT_5, 0),
        B("EVENT", SHOW_AUTO_REGISTERED, false),
        T("EVENT", EVENT_SELECTED_INDEX, ""),
        B("EVENT", EVENT_SOUND_OUTPUT, false),

        I("APPLICATION", SKIN, 0),
        I("APPLICATION", LANGUAGE, 1),
        B("APPLICATION", SPEC_HIGH, false),
        I("APPLICATION", GPU_TYPE, 0),
        B("APPLICATION", FIRST_LOGIN, true),
        B("APPLICATION", REMEMBER_ME, false),
        B("APPLICATION", AUTO_LOGIN, false),
        T("APPLICATION", LAST_EL1, "AwJjI9bpjeCJ5w=="),
        T("APPLICATION", LAST_EL2, ""),
        B("APPLICATION", CLOSE_ASK, false),
        B("APPLICATION", SAVE_LAST_LAYOUT, false),
        B("APPLICATION", FREE_RESIZE, true),

        I("EVENTSERVER", EVENT_LANGUAGE, 0),
        B("EVENTSERVER", AUTO_START_EVENT, false),
        R("EVENTSERVER", PRE_EVENT_RECT),
        B("EVENTSERVER", EVENT_SERVER_FULLSCREEN, false),
        I("EVENTSERVER", EVENT_FONT_SIZE, 1),
        B("EVENTSERVER", EVENT_DUPLICATION_OSTREL, false),
        B("EVENTSERVER", AUTO_REFRESH, false),
        I("EVENTSERVER", REFRESH_DURATION, 10),
        B("EVENTSERVER", AUTO_REPORT, false),
        I("EVENTSERVER", REPORT_DURATION, 10),
        B("EVENTSERVER", EVENT_SEARCH_DESC, true),
        B("EVENTSERVER", EVENT_DESC, false),
        B("EVENTSERVER", ALWAYS_ON_TOP, true),
        B("EVENTSERVER", RULE_ORDER_ASC, false),
        B("EVENTSERVER", ALARM_ENABLE, false),
        I("EVENTSERVER", ALARM_SIZE, 1),
        B("EVENTSERVER", ALARM_AUTO_CLOSE, true),
        B("EVENTSERVER", HOME_TYPE_IMAGE, false),
        I("EVENTSERVER", LIVE_SITE_NAME, 0),
        I("EVENTSERVER", LIVE_IP_ADDRESS, 0),
        I("EVENTSERVER", LIVE_MAC, 0),
        I("EVENTSERVER", LIVE_DATE_TIME, 0),
        I("EVENTSERVER", LIVE_CHANNEL, 0),
        I("EVENTSERVER", LIVE_EVENT, 0),
        I("EVENTSERVER", EVENT_SITE_NAME, 0),
        I("EVENTSERVER", EVENT_IP_ADDRESS, 0),
        I("EVENTSERVER", EVENT_MAC, 0),
        I("EVENTSERVER", EVENT_DATE_TIME, 0),
        I("EVENTSERVER", EVENT_CHANNEL, 0),
        I("EVENTSERVER", EVENT_EVENT, 0),
        I("EVENTSERVER", CRITICAL_EVENT_1, -1),
        I("EVENTSERVER", CRITICAL_EVENT_2, -1),
        I("EVENTSERVER", CRITICAL_EVENT_3, -1),
        I("EVENTSERVER", CRITICAL_EVENT_4, -1),
        I("EVENTSERVER", CRITICAL_EVENT_5, -1),
        I("EVENTSERVER", CRITICAL_EVENT_6, -1),
        I("EVENTSERVER", CRITICAL_EVENT_7, -1),
        I("EVENTSERVER", NORMAL_EVENT_1, -1),
        I("EVENTSERVER", NORMAL_EVENT_2, -1),
        I("EVENTSERVER", NORMAL_EVENT_3, -1),
        I("EVENTSERVER", NORMAL_EVENT_4, -1),
        I("EVENTSERVER", NORMAL_EVENT_5, -1),
        I("EVENTSERVER", NORMAL_EVENT_6, -1),
        I("EVENTSERVER", NORMAL_EVENT_7, -1),
        I("EVENTSERVER", HOME_EVENT_1, -1),
        I("EVENTSERVER", HOME_EVENT_2, -1),
        I("EVENTSERVER", HOME_EVENT_3, -1),
        I("EVENTSERVER", HOME_EVENT_4, -1),
        I("EVENTSERVER", HOME_EVENT_5, -1),
        I("EVENTSERVER", HOME_EVENT_6, -1),
        I("EVENTSERVER", HOME_EVENT_7, -1),
        I("EVENTSERVER", RISK_EVERY, 0),
        B("EVENTSERVER", RISK_EVERY_TIME_ENABLED, true),
        I("EVENTSERVER", RISK_EVERY_TIME, 1),
        T("EVENTSERVER", RISK_EVENT_INDEX, ""),
        B("EVENTSERVER", ENABLE_EVENT_SERVER_WINDOW, true),
        T("EVENTSERVER", EVENT_SERVER_WINDOW_IP, "127.0.0.1"),
        I("EVENTSERVER", EVENT_SERVER_WINDOW_PORT, 8034),

        B("DATABASE", EVENT_DATABASE, true),
        I("DATABASE", EVENT_SERVER_PORT, 8003),
        I("DATABASE", EVENT_HTTP_PORT, 8803),
        T("DATABASE", MYSQL_EVENT_LOCALHOST, "127.0.0.1"),
        I("DATABASE", MYSQL_EVENT_PORT, 3306),
        T("DATABASE", MYSQL_EVENT_USER, ""),
        T("DATABASE", MYSQL_EVENT_PASSWORD, ""),
        I("DATABASE", OSTREL_CONNECTION_PORT, 8033),
        B("DATABASE", ENABLE_PERIOD, false),
        I("DATABASE", PERIOD, 0),
        I("DATABASE", PERIOD_DAY, 0),

        B("BACKUP", AUTO_START, false),
        B("BACKUP", OVERWRITE, true),

        B("SENDEMAIL", SEND_EMAIL, false),
        T("SENDEMAIL", SMTP_USER_NAME, ""),
        T("SENDEMAIL", SMTP_PASSWORD, ""),
        T("SENDEMAIL", SMTP_SERVER, ""),
        I("SENDEMAIL", SMTP_PORT, 0),
        T("SENDEMAIL", RECIVER, ""),
        T("SENDEMAIL", TEST_RECIVER, ""),
        I("SENDEMAIL", SEND_INTERVAL, 30),
        B("SENDEMAIL", USE_GMAIL, false),
        T("SENDEMAIL", REPORT_SELECT_SITE, ""),
        B("SENDEMAIL", SEND_TOGETHER_MAIL, false),
        T("SENDEMAIL", REPORT_SEND_IMAGE, ""),

        B("ANALYSIS", DETECT_ON, false),
        B("ANALYSIS", DETECT_ALL, false),
        B("ANALYSIS", DETECT_SELECTED, false),
        B("ANALYSIS", DETECT_PERSON, false),
        C("ANALYSIS", DETECT_ANALYSIS_PATH, Computed::ExecutableFolder),
        T("ANALYSIS", DETECT_YOLO_WEIGHTS, "ai_data.weights"),
        T("ANALYSIS", DETECT_YOLO_CFG, "ai_data.cfg"),
        T("ANALYSIS", DETECT_YOLO_NAMES, "ai_data.names"),
        I("ANALYSIS", DETECT_FPS, 3),
        B("ANALYSIS", DETECT_AUTO_MASKING, false),
        T("ANALYSIS", DETECT_OBJ_INDEX, ""),
        T("ANALYSIS", DETECT_MASKING_INDEX, ""),
        T("ANALYSIS", DETECT_POPUP_INDEX, ""),
        I("ANALYSIS", DETECT_THRESH, 4),
        I("ANALYSIS", MOTION_SENSITIVE, 0),
        B("ANALYSIS", MOTION_ON, false),
        B("ANALYSIS", MOTION_RECT, false),
        B("ANALYSIS", DETECT_ONLY_SELECTED, false),
        B("ANALYSIS", DETECT_DONOT_RESIZE, true),

        I("AI_EX", AI_EX_FIX_WIDTH, 320),
        I("AI_EX", AI_EX_FIX_HEIGHT, 240),
        I("AI_EX", AI_EX_MOTION_DUR, 0),
        I("AI_EX", AI_EX_DETECT_DUR, 0),
        I("AI_EX", AI_EX_DETECT_PERSON_NUM, 1),
        B("AI_EX", AI_EX_ALL_DISPLAY_OFF, false),
        B("AI_EX", AI_EX_ALL_DETECTION_ON, false),
        B("AI_EX", AI_EX_ALL_THREAD_OFF, false),

        I("ETC", PBSECONDBEFORE, 300),
        B("ETC", GLOBAL_RECORDING, true),
        B("ETC", STREAMING_EXPORTPLAYER, false),
    };
    return keys;
}

#undef T
#undef I
#undef B
#undef R
#undef C

// Works out machine-dependent defaults at each call instead of storing them in the table.
// SettingsTest gives every test another HOME, and on Unix the standard folders follow it, so a
// path kept in the static table would still point into the first test's home.
QVariant expectedDefault(const KeyInfo& key)
{
    // There is no default label, so a compiler that checks enum switches can point here when
    // Computed gains a value.
    switch (key.computed) {
    case Computed::Documents:
        // Call this under the same HOME as the load it is compared with; after another
        // useFreshHome() the answer may be a different folder.
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    case Computed::Desktop:
        return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    case Computed::ExecutableFolder:
        // Gives the folder without the program's name. Qt needs a QCoreApplication object for
        // this, so one must exist before the key is checked.
        return QCoreApplication::applicationDirPath();
    case Computed::None:
        // Leaves the switch for the literal default below.
        break;
    }
    // Reached by the rows whose default was written out in the table, with the type their macro
    // gave it.
    return key.def;
}

// Returns a copy, so a value taken before a load or save can be compared with the member
// afterwards.
QVariant fieldValue(const CConfiguration& c, const Field& field)
{
    // The visit calls the lambda with whichever member pointer the field holds. As member has its
    // exact type there, c.*member is a QString, int, bool or QRect, and the variant is made with
    // that type without a switch over the alternatives.
    return std::visit([&](auto member) { return QVariant(c.*member); }, field);
}

// The counterpart of fieldValue: what that returned for a field can be passed back here to restore
// it.
void setField(CConfiguration& c, const Field& field, const QVariant& value)
{
    // c.*member is an lvalue, so decltype yields a reference type, and decay_t strips it to the
    // plain type that value() needs. A variant that can't be converted gives a default-constructed
    // value without an error: the text "abc" sets an int member to 0.
    std::visit(
        [&](auto member) { c.*member = value.value<std::decay_t<decltype(c.*member)>>(); },
        field);
}

// Lets a test change a key and tell the result from the default. The text branch never reads
// key.def, so the path keys work too, although their def is only an empty filler.
QVariant otherValue(const KeyInfo& key, int index, int salt)
{
    // The + 1 keeps n above zero for index 0 and salt 0, otherwise an int key would get its own
    // default back. Index 4 with salt 2 gives 2005. Numbers stay apart while the index is below
    // 1000: index 1000 with salt 0 would equal index 0 with salt 1, both 1001.
    const int n = index + 1 + 1000 * salt;
    // The stated QVariant return type is required: the branches return four different types, and
    // std::visit needs one common type for all alternatives. The type is found from declval inside
    // decltype, so no CConfiguration is created.
    return std::visit(
        [&](auto member) -> QVariant {
            using T = std::decay_t<decltype(std::declval<CConfiguration>().*member)>;
            // RECORDING_FPS, at position 23 with default 30, becomes 54 with salt 0 and 1054 with
            // salt 1. A bool has just one other value, so the salt makes no difference to it. A
            // rectangle for n = 1 has left 1, top -1, width 11 and height 21; its size is never
            // zero, so it can't equal the null default.
            if constexpr (std::is_same_v<T, QString>)
                // Characters the INI format must escape, and text beyond Latin-1.
                return QString("v%1 %2=a;b,c \"q\" \u00e9\u4e2d").arg(n).arg(key.name);
            else if constexpr (std::is_same_v<T, int>)
                return key.def.toInt() + n;
            else if constexpr (std::is_same_v<T, bool>)
                return !key.def.toBool();
            else
                return QRect(n, -n, 10 + n, 20 + n);
        },
        key.field);
}

} // namespace settingstest

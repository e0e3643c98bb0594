// The settings object: its key table, construction, and loading and saving of the INI file.
#include "CConfiguration.h"

#include "UCUtility.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>
#include <QtDebug>

#include <filesystem>
#include <system_error>
#include <variant>
#include <vector>

// Defined together so that static initialisation runs in this order.
QString appName = QStringLiteral("dravel");
QString appName2 = QStringLiteral("DRAVEL");
QString iniPath = QStringLiteral("dravel_config.ini");
// Must stay below the three strings above: its constructor builds the key table, whose default
// names are made from appName2.
CConfiguration configuration;

namespace {

using TextMember = QString CConfiguration::*;
using IntMember = int CConfiguration::*;
using BoolMember = bool CConfiguration::*;
using RectMember = QRect CConfiguration::*;
using Member = std::variant<TextMember, IntMember, BoolMember, RectMember>;

// What an empty stored path becomes.
enum class EmptyPath { Kept, Documents, Desktop };

// One setting: its name in the file, the member that holds it and its default. The type of the
// member pointer decides how a value is converted, so adding a setting takes only a line in
// keyTable() besides the member itself.
struct Key {
    const char* name;
    Member member;
    QVariant def;
    EmptyPath emptyPath = EmptyPath::Kept;
    bool secret = false; // enciphered in the file, plain in memory
};

struct Group {
    const char* name;
    std::vector<Key> keys;
};

// Default folder of the analysis files. It has to work both before and after the application
// object exists, because the table is built by the global object's constructor and again on each
// load or save.
QString executableFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Static initialisation runs before the application object exists.
    std::error_code ec;
    // The error_code form does not throw, which matters this early, when nothing could catch an
    // exception. If the link cannot be read, the default is an empty text.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? QString() : QString::fromStdString(exe.parent_path().string());
}

// Folder that replaces an empty stored path. storeValue() does not ask for Kept, so the empty
// result is only the fallback.
QString standardFolder(EmptyPath kind)
{
    switch (kind) {
    case EmptyPath::Documents:
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    case EmptyPath::Desktop:
        return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    case EmptyPath::Kept:
        break;
    }
    return QString();
}

// The name serves as both the member and the key in the file. Renaming a member therefore renames
// its key, and a value stored under the old name is no longer found.
#define KEY(name, def) Key{#name, &CConfiguration::name, QVariant(def)}
// The default is empty, so the standard folder is worked out when the value is stored and not when
// the table is built.
#define PATH_KEY(name, kind) Key{#name, &CConfiguration::name, QVariant(QString()), kind}
// Marks the text to be enciphered on saving and deciphered on loading; its default is empty.
#define SECRET_KEY(name) Key{#name, &CConfiguration::name, QVariant(QString()), EmptyPath::Kept, true}

// Groups and keys in the order in which the file is read and written.
std::vector<Group> keyTable()
{
    // Typed empty values, so that the QVariant made from them holds a QString or a QRect.
    const QString noText;
    const QRect nullRect;
    return {
        {"APPNAME", {
            KEY(OSTREL_NAME, appName2),
            KEY(OSTREL_TITLE, appName2),
            KEY(OSTREL_EVENT_NAME, appName2 + "_EVENT"),
            KEY(OSTREL_EVENT_TITLE, appName2 + " Event Popup"),
            KEY(OSTREL_MULTI_NAME, appName2 + "_MULTI"),
            KEY(OSTREL_MULTI_TITLE, appName2 + " Multi Window"),
            KEY(OSTREL_MAP_NAME, appName2 + "_MAP"),
            KEY(OSTREL_MAP_TITLE, appName2 + " Map"),
            KEY(VANTOR_NAME, QStringLiteral("Vantor")),
            KEY(VANTOR_TITLE, QStringLiteral("OSTREL Player")),
            KEY(PELLOR_NAME, QStringLiteral("Pellor")),
            KEY(PELLOR_TITLE, QStringLiteral("OSTREL Event Server")),
            KEY(DASTRIM_NAME, QStringLiteral("Dastrim")),
            KEY(DASTRIM_TITLE, QStringLiteral("OSTREL Backup")),
            KEY(CORVITH_NAME, QStringLiteral("Corvith")),
            KEY(CORVITH_TITLE, QStringLiteral("OSTREL LogViewer")),
        }},
        {"PATH", {
            PATH_KEY(CAPTUREPATH, EmptyPath::Documents),
            PATH_KEY(STREAMINGPATH, EmptyPath::Desktop),
            PATH_KEY(SCHEDULEPATH, EmptyPath::Desktop),
            PATH_KEY(FASTPATH, EmptyPath::Desktop),
            PATH_KEY(LIVESTORAGEPATH, EmptyPath::Desktop),
        }},
        {"GENERALS", {
            KEY(RECORDING_WIDTH, -1),
            KEY(RECORDING_HEIGHT, -1),
            KEY(RECORDING_FPS, 30),
            KEY(RECORDING_TYPE, 0),
            KEY(SHOW_TEXT_SITENAME, true),
            KEY(SHOW_TEXT_CHANNEL_TITLE, true),
            KEY(SHOW_TEXT_MODE, true),
            KEY(SHOW_TEXT_DATETIME, true),
            KEY(SHOW_TEXT_RESOLUTION, true),
            KEY(SHOW_TEXT_PTZ, false),
            KEY(SHOW_TEXT_DZOOM, false),
            KEY(SHOW_TEXT_FPS, false),
            KEY(SHOW_TEXT_BACKGROUND, true),
            KEY(PRE_OSTREL_RECT, nullRect),
            KEY(OSTREL_FULLSCREEN, false),
            KEY(REMEMBER_DB, false),
            KEY(TWOWAY_TYPE_DEVICE, true),
        }},
        {"NETWORK", {
            KEY(RECONNECT_INTERVAL, 3),
            KEY(ENABLE_RECONNECT, true),
            KEY(ENABLE_LIVE_STORAGE, false),
            KEY(LIVE_STORAGE_I_FRAME, true),
            KEY(LIVE_STORAGE_FULL_FRAME, false),
            KEY(ENABLE_LIVE_META_DATA, false),
        }},
        {"VIDEO", {
            KEY(SCREEN_RATIO, 0),
            KEY(STREAM_TYPE, 0),
            KEY(FILL_THE_IMAGE, false),
            KEY(TOP_SPACE, 10),
            KEY(BOTTOM_SPACE, 15),
            KEY(RIGHT_SPACE, 20),
            KEY(LEFT_SPACE, 20),
            KEY(CELL_SPACE, 8),
            KEY(FONTSIZE, 1),
            KEY(DATE_FORMAT, 0),
            KEY(TIME_FORMAT, 0),
            KEY(SEQUENCE, 5),
            KEY(SKIP_PLAY, false),
            KEY(PTZ_SPEED, 0),
        }},
        {"STATUS", {
            KEY(REFRESH_STATUS, 10),
            KEY(VIDEOLOSS_DISPLAY, true),
        }},
        {"EVENT", {
            KEY(ENABLEEVENTSERVER, true),
            KEY(EVENTRECVPORT, 8033),
            KEY(ENABLEEVENTALARM, true),
            KEY(EVENTALARM_COLOR, 0),
            KEY(EVENTALARM_DURATION, 3),
            KEY(ENABLEEVENTPOPUP, true),
            KEY(EVENTPOPUP_AUTOCLOSE, 10),
            KEY(ENABLE_EVENT_NOTIFY, false),
            KEY(ENABLE_EVENT_WINDOW, true),
            KEY(EVENT_NOTIFY_IP_1, QStringLiteral("127.0.0.1")),
            KEY(EVENT_NOTIFY_IP_2, noText),
            KEY(EVENT_NOTIFY_IP_3, noText),
            KEY(EVENT_NOTIFY_IP_4, noText),
            KEY(EVENT_NOTIFY_IP_5, noText),
            KEY(EVENT_NOTIFY_PORT_1, 8003),
            KEY(EVENT_NOTIFY_PORT_2, 0),
            KEY(EVENT_NOTIFY_PORT_3, 0),
            KEY(EVENT_NOTIFY_PORT_4, 0),
            KEY(EVENT_NOTIFY_PORT_5, 0),
            KEY(SHOW_AUTO_REGISTERED, false),
            KEY(EVENT_SELECTED_INDEX, noText),
            KEY(EVENT_SOUND_OUTPUT, false),
        }},
        {"APPLICATION", {
            KEY(SKIN, 0),
            KEY(LANGUAGE, 1),
            KEY(SPEC_HIGH, false),
            KEY(GPU_TYPE, 0),
            KEY(FIRST_LOGIN, true),
            KEY(REMEMBER_ME, false),
            KEY(AUTO_LOGIN, false),
            // The user id "admin" in the enciphered text form, under the first built-in key.
            KEY(LAST_EL1, QStringLiteral("AwJjI9bpjeCJ5w==")),
            KEY(LAST_EL2, noText),
            KEY(CLOSE_ASK, false),
            KEY(SAVE_LAST_LAYOUT, false),
            KEY(FREE_RESIZE, true),
        }},
        {"EVENTSERVER", {
            KEY(EVENT_LANGUAGE, 0),
            KEY(AUTO_START_EVENT, false),
            KEY(PRE_EVENT_RECT, nullRect),
            KEY(EVENT_SERVER_FULLSCREEN, false),
            KEY(EVENT_FONT_SIZE, 1),
            KEY(EVENT_DUPLICATION_OSTREL, false),
            KEY(AUTO_REFRESH, false),
            KEY(REFRESH_DURATION, 10),
            KEY(AUTO_REPORT, false),
            KEY(REPORT_DURATION, 10),
            KEY(EVENT_SEARCH_DESC, true),
            KEY(EVENT_DESC, false),
            KEY(ALWAYS_ON_TOP, true),
            KEY(RULE_ORDER_ASC, false),
            KEY(ALARM_ENABLE, false),
            KEY(ALARM_SIZE, 1),
            KEY(ALARM_AUTO_CLOSE, true),
            KEY(HOME_TYPE_IMAGE, false),
            KEY(LIVE_SITE_NAME, 0),
            KEY(LIVE_IP_ADDRESS, 0),
            KEY(LIVE_MAC, 0),
            KEY(LIVE_DATE_TIME, 0),
            KEY(LIVE_CHANNEL, 0),
            KEY(LIVE_EVENT, 0),
            KEY(EVENT_SITE_NAME, 0),
            KEY(EVENT_IP_ADDRESS, 0),
            KEY(EVENT_MAC, 0),
            KEY(EVENT_DATE_TIME, 0),
            KEY(EVENT_CHANNEL, 0),
            KEY(EVENT_EVENT, 0),
            KEY(CRITICAL_EVENT_1, -1),
            KEY(CRITICAL_EVENT_2, -1),
            KEY(CRITICAL_EVENT_3, -1),
            KEY(CRITICAL_EVENT_4, -1),
            KEY(CRITICAL_EVENT_5, -1),
            KEY(CRITICAL_EVENT_6, -1),
            KEY(CRITICAL_EVENT_7, -1),
            KEY(NORMAL_EVENT_1, -1),
            KEY(NORMAL_EVENT_2, -1),
            KEY(NORMAL_EVENT_3, -1),
            KEY(NORMAL_EVENT_4, -1),
            KEY(NORMAL_EVENT_5, -1),
            KEY(NORMAL_EVENT_6, -1),
            KEY(NORMAL_EVENT_7, -1),
            KEY(HOME_EVENT_1, -1),
            KEY(HOME_EVENT_2, -1),
            KEY(HOME_EVENT_3, -1),
            KEY(HOME_EVENT_4, -1),
            KEY(HOME_EVENT_5, -1),
            KEY(HOME_EVENT_6, -1),
            KEY(HOME_EVENT_7, -1),
            KEY(RISK_EVERY, 0),
            KEY(RISK_EVERY_TIME_ENABLED, true),
            KEY(RISK_EVERY_TIME, 1),
            KEY(RISK_EVENT_INDEX, noText),
            KEY(ENABLE_EVENT_SERVER_WINDOW, true),
            KEY(EVENT_SERVER_WINDOW_IP, QStringLiteral("127.0.0.1")),
            KEY(EVENT_SERVER_WINDOW_PORT, 8034),
        }},
        {"DATABASE", {
            KEY(EVENT_DATABASE, true),
            KEY(EVENT_SERVER_PORT, 8003),
            KEY(EVENT_HTTP_PORT, 8803),
            KEY(MYSQL_EVENT_LOCALHOST, QStringLiteral("127.0.0.1")),
            KEY(MYSQL_EVENT_PORT, 3306),
            KEY(MYSQL_EVENT_USER, noText),
            KEY(MYSQL_EVENT_PASSWORD, noText),
            KEY(OSTREL_CONNECTION_PORT, 8033),
            KEY(ENABLE_PERIOD, false),
            KEY(PERIOD, 0),
            KEY(PERIOD_DAY, 0),
        }},
        {"BACKUP", {
            KEY(AUTO_START, false),
            KEY(OVERWRITE, true),
        }},
        {"SENDEMAIL", {
            KEY(SEND_EMAIL, false),
            KEY(SMTP_USER_NAME, noText),
            SECRET_KEY(SMTP_PASSWORD),
            KEY(SMTP_SERVER, noText),
            KEY(SMTP_PORT, 0),
            KEY(RECIVER, noText),
            KEY(TEST_RECIVER, noText),
            KEY(SEND_INTERVAL, 30),
            KEY(USE_GMAIL, false),
            KEY(REPORT_SELECT_SITE, noText),
            KEY(SEND_TOGETHER_MAIL, false),
            KEY(REPORT_SEND_IMAGE, noText),
        }},
        {"ANALYSIS", {
            KEY(DETECT_ON, false),
            KEY(DETECT_ALL, false),
            KEY(DETECT_SELECTED, false),
            KEY(DETECT_PERSON, false),
            KEY(DETECT_ANALYSIS_PATH, executableFolder()),
            KEY(DETECT_YOLO_WEIGHTS, QStringLiteral("ai_data.weights")),
            KEY(DETECT_YOLO_CFG, QStringLiteral("ai_data.cfg")),
            KEY(DETECT_YOLO_NAMES, QStringLiteral("ai_data.names")),
            KEY(DETECT_FPS, 3),
            KEY(DETECT_AUTO_MASKING, false),
            KEY(DETECT_OBJ_INDEX, noText),
            KEY(DETECT_MASKING_INDEX, noText),
            KEY(DETECT_POPUP_INDEX, noText),
            KEY(DETECT_THRESH, 4),
            KEY(MOTION_SENSITIVE, 0),
            KEY(MOTION_ON, false),
            KEY(MOTION_RECT, false),
            KEY(DETECT_ONLY_SELECTED, false),
            KEY(DETECT_DONOT_RESIZE, true),
        }},
        {"AI_EX", {
            KEY(AI_EX_FIX_WIDTH, 320),
            KEY(AI_EX_FIX_HEIGHT, 240),
            KEY(AI_EX_MOTION_DUR, 0),
            KEY(AI_EX_DETECT_DUR, 0),
            KEY(AI_EX_DETECT_PERSON_NUM, 1),
            KEY(AI_EX_ALL_DISPLAY_OFF, false),
            KEY(AI_EX_ALL_DETECTION_ON, false),
            KEY(AI_EX_ALL_THREAD_OFF, false),
        }},
        {"ETC", {
            KEY(PBSECONDBEFORE, 300),
            KEY(GLOBAL_RECORDING, true),
            KEY(STREAMING_EXPORTPLAYER, false),
        }},
    };
}

#undef KEY
#undef PATH_KEY
#undef SECRET_KEY

// Turns a stored value into text whatever form QSettings returned it in. For example, an unquoted
// entry 1,2,5 arrives as a list of three parts and becomes "1,2,5" again.
QString toText(const QVariant& value)
{
    // An unquoted text with commas reads back from the INI format as a list of its parts.
    if (value.userType() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

// A stored secret may be plain (written by another program of the family) or enciphered.
QString revealSecret(const QString& stored)
{
    // Empty texts leave before the cipher is touched. The default of a secret is empty, so
    // building the global object deciphers nothing.
    if (stored.isEmpty() || !UCUtility::is_crypt_decode(stored))
        return stored;
    const QString plain = UCUtility::crypt_decode(stored);
    // A plain password that only looks like a cipher text must not turn into nothing.
    return plain.isEmpty() ? stored : plain;
}

// Puts one value into its member, converted to the member's type. Both the constructor and
// loadSettings() go through here, so defaults and stored values follow the same rules for secrets
// and empty paths.
void storeValue(CConfiguration& c, const Key& key, const QVariant& value)
{
    // The lambda is instantiated for each of the four member types, and if constexpr keeps only
    // the matching assignment in each.
    std::visit(
        [&](auto member) {
            using T = std::decay_t<decltype(c.*member)>;
            // Text that does not convert to a number becomes 0 and not the default:
            // RECONNECT_INTERVAL=abc loads as 0, while a missing entry loads as 3.
            if constexpr (std::is_same_v<T, QString>)
                c.*member = key.secret ? revealSecret(toText(value)) : toText(value);
            else if constexpr (std::is_same_v<T, int>)
                c.*member = value.toInt();
            else if constexpr (std::is_same_v<T, bool>)
                c.*member = value.toBool();
            else
                c.*member = value.toRect();
            if constexpr (std::is_same_v<T, QString>) {
                // Covers both a missing entry and one stored empty. CAPTUREPATH= thus loads as the
                // documents folder, and the next save writes that folder out in full.
                if (key.emptyPath != EmptyPath::Kept && (c.*member).isEmpty())
                    c.*member = standardFolder(key.emptyPath);
            }
        },
        key.member);
}

// Counterpart of storeValue(): writes one member under its key. The caller must have opened the
// group, since the stored secret is also looked up by its bare name.
void writeValue(const CConfiguration& c, QSettings& s, const Key& key)
{
    std::visit(
        [&](auto member) {
            using T = std::decay_t<decltype(c.*member)>;
            if constexpr (std::is_same_v<T, QString>) {
                const QString& value = c.*member;
                // Ordinary texts are written as they are. An empty secret is also written plainly,
                // which clears an older cipher text from the file.
                if (!key.secret || value.isEmpty()) {
                    s.setValue(key.name, value);
                    return;
                }
                // Keep the stored cipher text while it still holds the same secret, so that
                // saving without a change writes the same file.
                const QString stored = s.value(key.name).toString();
                // A secret that another program stored in plain form fails this test and is
                // enciphered below, even if its value has not changed.
                if (!stored.isEmpty() && UCUtility::is_crypt_decode(stored)
                    && UCUtility::crypt_decode(stored) == value)
                    return;
                s.setValue(key.name, UCUtility::crypt_encode(value));
            } else {
                // Numbers, switches and rectangles go in with their own type and need no
                // conversion to text here.
                s.setValue(key.name, c.*member);
            }
        },
        key.member);
}

} // namespace

// Sets each member in the table to its default without reading the file, so the object is usable
// before loadSettings() runs. Branding is not applied here; the names stay at their defaults until
// the first load.
CConfiguration::CConfiguration()
{
    for (const Group& group : keyTable())
        for (const Key& key : group.keys)
            storeValue(*this, key, key.def);
    // Needs MOTION_SENSITIVE, which the loop above has just set.
    deriveAnalysisValues();
    updateSnapshots();
}

CConfiguration::~CConfiguration() = default;

// Gives $HOME/dravel/dravel_config.ini with the names set above. The cipher keys are read from a
// group of the same file.
QString CConfiguration::settingsFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::HomeLocation) + "/" + appName + "/"
        + iniPath;
}

// Reads the whole table from the file. An entry the file lacks goes back to its default and does
// not keep the value in memory, so unsaved changes are lost by a load.
void CConfiguration::loadSettings()
{
    QSettings s(settingsFilePath(), QSettings::IniFormat);
    for (const Group& group : keyTable()) {
        s.beginGroup(group.name);
        for (const Key& key : group.keys)
            storeValue(*this, key, s.value(key.name, key.def));
        // Follow-up work that depends on the values just read, done as soon as their group is
        // complete.
        const QByteArray name(group.name);
        // The branding replaces words inside the loaded names, so the APPNAME keys must be in
        // place first; a later load of the group would overwrite its result.
        if (name == "APPNAME")
            applyBrandingNames();
        else if (name == "ANALYSIS") {
            // The groups EVENT and EVENTSERVER stand before ANALYSIS in the table, so their index
            // texts are already loaded when the lists are reset here.
            deriveAnalysisValues();
            resetDetectList();
            resetEventSelectedList();
            resetRiskEventSelectedList();
        }
        s.endGroup();
    }
    // Runs after the loop, when SCHEDULEPATH holds its final value with an empty path already
    // replaced.
    updateSnapshots();
}

// Writes the members in the table back to the file and brings the derived values up to date.
// Groups and keys outside the table, such as CIPHER, are left as they are because nothing is
// removed.
void CConfiguration::saveSettings()
{
    QSettings s(settingsFilePath(), QSettings::IniFormat);
    for (const Group& group : keyTable()) {
        s.beginGroup(group.name);
        for (const Key& key : group.keys)
            writeValue(*this, s, key);
        s.endGroup();
        // The same follow-up as on loading, so a setting changed in memory takes effect with the
        // save and needs no reload. The branding names are not redone, since they were rewritten
        // when they were loaded.
        if (QByteArray(group.name) == "ANALYSIS") {
            deriveAnalysisValues();
            resetDetectList();
            resetEventSelectedList();
            resetRiskEventSelectedList();
        }
    }
    // QSettings may hold writes back, so the status tells about this save only after sync().
    s.sync();
    if (s.status() == QSettings::AccessError)
        qWarning().noquote() << "Settings could not be written to" << s.fileName();
    // Done even if the file could not be written: the snapshot follows the value in memory, which
    // the program goes on using.
    updateSnapshots();
}

// Replaces the product words in the loaded names and titles according to the branding profile.
// saveSettings() stores the rewritten texts, so later loads start from those.
void CConfiguration::applyBrandingNames()
{
    // One replacement of a word inside a member. The rest of the text stays, so under "vorn" the
    // title "OSTREL Player" becomes "DRAVEL Player".
    struct Rewrite {
        QString CConfiguration::*member;
        const char* from;
        const char* to;
    };
    // The key is looked for anywhere in the profile text. A list may be shorter than the others:
    // "tarn" changes only the VANTOR and DASTRIM entries and leaves PELLOR and CORVITH alone.
    struct Branding {
        const char* key;
        std::vector<Rewrite> rewrites;
    };
    // A branding word never contains the word it replaces, so a second load changes nothing.
    static const Branding brandings[] = {
        {"vorn", {
            {&CConfiguration::VANTOR_NAME, "Vantor", "Vornview"},
            {&CConfiguration::PELLOR_NAME, "Pellor", "Vornalert"},
            {&CConfiguration::DASTRIM_NAME, "Dastrim", "Vornsave"},
            {&CConfiguration::CORVITH_NAME, "Corvith", "Vornlog"},
            {&CConfiguration::VANTOR_TITLE, "OSTREL", "DRAVEL"},
            {&CConfiguration::PELLOR_TITLE, "OSTREL", "DRAVEL"},
            {&CConfiguration::DASTRIM_TITLE, "OSTREL", "DRAVEL"},
            {&CConfiguration::CORVITH_TITLE, "OSTREL", "DRAVEL"},
        }},
        {"solvane", {
            {&CConfiguration::VANTOR_NAME, "Vantor", "SolView"},
            {&CConfiguration::PELLOR_NAME, "Pellor", "SolAlert"},
            {&CConfiguration::DASTRIM_NAME, "Dastrim", "SolSave"},
            {&CConfiguration::CORVITH_NAME, "Corvith", "SolLog"},
            {&CConfiguration::VANTOR_TITLE, "OSTREL", "SOLVANE"},
            {&CConfiguration::PELLOR_TITLE, "OSTREL", "SOLVANE"},
            {&CConfiguration::DASTRIM_TITLE, "OSTREL", "SOLVANE"},
            {&CConfiguration::CORVITH_TITLE, "OSTREL", "SOLVANE"},
        }},
        {"tarn", {
            {&CConfiguration::VANTOR_NAME, "Vantor", "TarnPlay"},
            {&CConfiguration::DASTRIM_NAME, "Dastrim", "TarnKeep"},
            {&CConfiguration::VANTOR_TITLE, "OSTREL", "TARN"},
            {&CConfiguration::DASTRIM_TITLE, "OSTREL", "TARN"},
        }},
        {"ferrox", {
            {&CConfiguration::VANTOR_NAME, "Vantor", "FerroPlay"},
            {&CConfiguration::PELLOR_NAME, "Pellor", "FerroEvent"},
            {&CConfiguration::DASTRIM_NAME, "Dastrim", "FerroKeep"},
            {&CConfiguration::CORVITH_NAME, "Corvith", "FerroLog"},
            {&CConfiguration::VANTOR_TITLE, "OSTREL", "FERROX"},
            {&CConfiguration::PELLOR_TITLE, "OSTREL", "FERROX"},
            {&CConfiguration::DASTRIM_TITLE, "OSTREL", "FERROX"},
            {&CConfiguration::CORVITH_TITLE, "OSTREL", "FERROX"},
        }},
    };

    const QString profile = getOEMString(-1);
    // The first key found wins and ends the search, so the order of the table matters should a
    // profile contain two of them.
    for (const Branding& branding : brandings) {
        if (profile.indexOf(QLatin1String(branding.key), 0, Qt::CaseSensitive) == -1)
            continue;
        // A name that no longer contains the original word, for instance one edited in the file,
        // passes through unchanged.
        for (const Rewrite& r : branding.rewrites)
            (this->*r.member).replace(QLatin1String(r.from), QLatin1String(r.to), Qt::CaseSensitive);
        return;
    }
}

void CConfiguration::deriveAnalysisValues()
{
    // Unsigned comparison: negative steps fall to the middle value like large ones.
    const unsigned step = static_cast<unsigned>(MOTION_SENSITIVE);
    // Steps 0 to 4 give 400, 800, 1200, 1600 and 2000. Step 5 gives 1200, and so does -1, which
    // turns into 4294967295 as an unsigned number.
    motionThreshold = step <= 4 ? 400 * (static_cast<int>(step) + 1) : 1200;
}

// Copies SCHEDULEPATH for readers in other threads. The lock guards the copy and not SCHEDULEPATH
// itself, so this belongs in the thread that changes the settings.
void CConfiguration::updateSnapshots()
{
    QMutexLocker lock(&m_snapshotLock);
    m_schedulePathSnapshot = SCHEDULEPATH;
}

// Returns its own QString, taken under the lock, so the caller can use it while a load or save is
// running. A change to SCHEDULEPATH shows up here only after updateSnapshots() has run again.
QString CConfiguration::schedulePathSnapshot() const
{
    QMutexLocker lock(&m_snapshotLock);
    return m_schedulePathSnapshot;
}

// The one settings object of each program, and the globals of the family's file names.
// Every setting is a public field named after its key in the shared INI file, so hot paths read
// it without a call; loadSettings/saveSettings move the whole object from and to the file.
#pragma once

#include <QList>
#include <QMutex>
#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>

#include <string>

extern QString appName;
extern QString appName2;
extern QString iniPath;

class CConfiguration : public QObject
{
    Q_OBJECT
public:
    // Rights of the logged-in account, tested by checkPermission.
    enum PERM {
        PERM_LIVE = 1,
        PERM_PLAYBACK = 2,
        PERM_FAVORITE = 32,
    };

    CConfiguration();
    ~CConfiguration() override;

    // Full path of the settings file in the home folder.
    static QString settingsFilePath();

    void loadSettings();
    void saveSettings();
    void parseIpMac();

    // Profile text of a branding code; -1 stands for oemCode.
    QString getOEMString(int code) const;

    void resetDetectList();
    void resetEventSelectedList();
    void resetRiskEventSelectedList();

    bool isEventSelected(int index) const;
    bool isRiskEventSelected(int index) const;
    bool isDetectionRuleObject(int classIndex) const;
    bool isDetectionRuleMasking(int classIndex) const;
    bool isDetectionRuleNotify(int classIndex) const;
    bool isDetectPerson(int classIndex) const;
    bool isDetectObject(int classIndex, int count) const;
    bool isDetectMasking(int classIndex) const;
    bool isDetectNotify(int classIndex) const;
    QString getDetectName(int index) const;

    bool checkPermission(PERM perm) const;
    void setAdmin(bool admin);
    bool isAdmin();
    // True when the remembered user is the default administrator account of the site database.
    bool isAdminRemark(QString remark);

    std::string getCharacterSet(bool useLanguage) const;
    void setAI(bool);

    // SCHEDULEPATH as of the last load or save. The scheduler thread reads the path through this
    // copy: a load on the GUI thread reassigns the member while that thread may be copying it.
    QString schedulePathSnapshot() const;

    // APPNAME
    QString OSTREL_NAME;
    QString OSTREL_TITLE;
    QString OSTREL_EVENT_NAME;
    QString OSTREL_EVENT_TITLE;
    QString OSTREL_MULTI_NAME;
    QString OSTREL_MULTI_TITLE;
    QString OSTREL_MAP_NAME;
    QString OSTREL_MAP_TITLE;
    QString VANTOR_NAME;
    QString VANTOR_TITLE;
    QString PELLOR_NAME;
    QString PELLOR_TITLE;
    QString DASTRIM_NAME;
    QString DASTRIM_TITLE;
    QString CORVITH_NAME;
    QString CORVITH_TITLE;
    int oemCode = 0;

    // PATH
    QString CAPTUREPATH;
    QString STREAMINGPATH;
    QString SCHEDULEPATH;
    QString FASTPATH;
    QString LIVESTORAGEPATH;

    // GENERALS
    int RECORDING_WIDTH;
    int RECORDING_HEIGHT;
    int RECORDING_FPS;
    int RECORDING_TYPE;
    bool SHOW_TEXT_SITENAME;
    bool SHOW_TEXT_CHANNEL_TITLE;
    bool SHOW_TEXT_MODE;
    bool SHOW_TEXT_DATETIME;
    bool SHOW_TEXT_RESOLUTION;
    bool SHOW_TEXT_PTZ;
    bool SHOW_TEXT_DZOOM;
    bool SHOW_TEXT_FPS;
    bool SHOW_TEXT_BACKGROUND;
    QRect PRE_OSTREL_RECT;
    bool OSTREL_FULLSCREEN;
    bool TWOWAY_TYPE_DEVICE;
    bool REMEMBER_DB;

    // NETWORK
    int RECONNECT_INTERVAL;
    bool ENABLE_RECONNECT;
    bool ENABLE_LIVE_STORAGE;
    bool LIVE_STORAGE_I_FRAME;
    bool LIVE_STORAGE_FULL_FRAME;
    bool ENABLE_LIVE_META_DATA;

    // VIDEO
    int SCREEN_RATIO;
    int STREAM_TYPE;
    bool FILL_THE_IMAGE;
    int TOP_SPACE;
    int BOTTOM_SPACE;
    int RIGHT_SPACE;
    int LEFT_SPACE;
    int CELL_SPACE;
    int FONTSIZE;
    int DATE_FORMAT;
    int TIME_FORMAT;
    int SEQUENCE;
    bool SKIP_PLAY;
    int PTZ_SPEED;

    // STATUS
    int REFRESH_STATUS;
    bool VIDEOLOSS_DISPLAY;

    // EVENT
    bool ENABLEEVENTSERVER;
    int EVENTRECVPORT;
    bool ENABLEEVENTALARM;
    int EVENTALARM_COLOR;
    int EVENTALARM_DURATION;
    bool ENABLEEVENTPOPUP;
    int EVENTPOPUP_AUTOCLOSE;
    bool ENABLE_EVENT_NOTIFY;
    bool ENABLE_EVENT_WINDOW;
    QString EVENT_NOTIFY_IP_1;
    QString EVENT_NOTIFY_IP_2;
    QString EVENT_NOTIFY_IP_3;
    QString EVENT_NOTIFY_IP_4;
    QString EVENT_NOTIFY_IP_5;
    int EVENT_NOTIFY_PORT_1;
    int EVENT_NOTIFY_PORT_2;
    int EVENT_NOTIFY_PORT_3;
    int EVENT_NOTIFY_PORT_4;
    int EVENT_NOTIFY_PORT_5;
    bool SHOW_AUTO_REGISTERED;
    QString EVENT_SELECTED_INDEX;
    QList<int> eventSelectedList;
    bool EVENT_SOUND_OUTPUT;

    // APPLICATION
    int SKIN;
    int LANGUAGE;
    bool SPEC_HIGH;
    int GPU_TYPE;
    bool FIRST_LOGIN;
    bool REMEMBER_ME;
    bool AUTO_LOGIN;
    QString LAST_EL1;
    QString LAST_EL2;
    int permissionMask = 0;
    bool CLOSE_ASK;
    bool SAVE_LAST_LAYOUT;
    bool adminLogin = false;
    bool FREE_RESIZE;

    // EVENTSERVER
    int EVENT_LANGUAGE;
    bool AUTO_START_EVENT;
    QRect PRE_EVENT_RECT;
    bool EVENT_SERVER_FULLSCREEN;
    int EVENT_FONT_SIZE;
    bool EVENT_DUPLICATION_OSTREL;
    bool AUTO_REFRESH;
    int REFRESH_DURATION;
    bool AUTO_REPORT;
    int REPORT_DURATION;
    bool EVENT_SEARCH_DESC;
    bool EVENT_DESC;
    bool ALWAYS_ON_TOP;
    bool RULE_ORDER_ASC;
    bool ALARM_ENABLE;
    int ALARM_SIZE;
    bool ALARM_AUTO_CLOSE;
    bool HOME_TYPE_IMAGE;
    int LIVE_SITE_NAME;
    int LIVE_IP_ADDRESS;
    int LIVE_MAC;
    int LIVE_DATE_TIME;
    int LIVE_CHANNEL;
    int LIVE_EVENT;
    int EVENT_SITE_NAME;
    int EVENT_IP_ADDRESS;
    int EVENT_MAC;
    int EVENT_DATE_TIME;
    int EVENT_CHANNEL;
    int EVENT_EVENT;
    int CRITICAL_EVENT_1;
    int CRITICAL_EVENT_2;
    int CRITICAL_EVENT_3;
    int CRITICAL_EVENT_4;
    int CRITICAL_EVENT_5;
    int CRITICAL_EVENT_6;
    int CRITICAL_EVENT_7;
    int NORMAL_EVENT_1;
    int NORMAL_EVENT_2;
    int NORMAL_EVENT_3;
    int NORMAL_EVENT_4;
    int NORMAL_EVENT_5;
    int NORMAL_EVENT_6;
    int NORMAL_EVENT_7;
    int HOME_EVENT_1;
    int HOME_EVENT_2;
    int HOME_EVENT_3;
    int HOME_EVENT_4;
    int HOME_EVENT_5;
    int HOME_EVENT_6;
    int HOME_EVENT_7;
    int RISK_EVERY;
    bool RISK_EVERY_TIME_ENABLED;
    int RISK_EVERY_TIME;
    QString RISK_EVENT_INDEX;
    QList<int> riskEventSelectedList;
    bool ENABLE_EVENT_SERVER_WINDOW;
    QString EVENT_SERVER_WINDOW_IP;
    int EVENT_SERVER_WINDOW_PORT;

    // DATABASE
    bool EVENT_DATABASE;
    int EVENT_SERVER_PORT;
    int EVENT_HTTP_PORT;
    QString MYSQL_EVENT_LOCALHOST;
    int MYSQL_EVENT_PORT;
    QString MYSQL_EVENT_USER;
    QString MYSQL_EVENT_PASSWORD;
    int OSTREL_CONNECTION_PORT;
    bool ENABLE_PERIOD;
    int PERIOD;
    int PERIOD_DAY;

    // BACKUP
    bool AUTO_START;
    bool OVERWRITE;

    // SENDEMAIL
    bool SEND_EMAIL;
    QString SMTP_USER_NAME;
    QString SMTP_PASSWORD; // plain text in memory; enciphered in the file
    QString SMTP_SERVER;
    int SMTP_PORT;
    QString RECIVER;
    QString TEST_RECIVER;
    int SEND_INTERVAL;
    bool USE_GMAIL;
    QString REPORT_SELECT_SITE;
    bool SEND_TOGETHER_MAIL;
    QStringList reportSiteIpList;
    QStringList reportSiteMacList;
    QString REPORT_SEND_IMAGE;

    // ANALYSIS
    bool DETECT_ON;
    bool DETECT_ALL;
    bool DETECT_SELECTED;
    bool DETECT_PERSON;
    QString DETECT_ANALYSIS_PATH;
    QString DETECT_YOLO_WEIGHTS;
    QString DETECT_YOLO_CFG;
    QString DETECT_YOLO_NAMES;
    int DETECT_FPS;
    int DETECT_THRESH;
    int MOTION_SENSITIVE;
    int motionThreshold;
    bool DETECT_AUTO_MASKING;
    QString DETECT_OBJ_INDEX;
    QString DETECT_MASKING_INDEX;
    QString DETECT_POPUP_INDEX;
    QList<int> detectObjectList;
    QList<int> detectMaskingList;
    QList<int> detectNotifyList;
    QStringList detectNameList;
    int personClassIndex = -1;
    int faceClassIndex = -1;
    int carClassIndex = -1;
    bool DETECT_ONLY_SELECTED;
    bool MOTION_ON;
    bool MOTION_RECT;
    bool DETECT_DONOT_RESIZE;

    // AI_EX
    int AI_EX_FIX_WIDTH;
    int AI_EX_FIX_HEIGHT;
    int AI_EX_MOTION_DUR;
    int AI_EX_DETECT_DUR;
    int AI_EX_DETECT_PERSON_NUM;
    bool AI_EX_ALL_DISPLAY_OFF;
    bool AI_EX_ALL_DETECTION_ON;
    bool AI_EX_ALL_THREAD_OFF;

    // ETC
    int PBSECONDBEFORE;
    bool GLOBAL_RECORDING;
    bool STREAMING_EXPORTPLAYER;

    QString styleSheetText;
    // The skin the running window was built with, -1 before; a skin chosen later (SKIN) waits
    // for the next start, so pictures and colours chosen meanwhile follow this one.
    int skinInEffect = -1;
    int lookSkin() const { return skinInEffect >= 0 ? skinInEffect : SKIN; }

private:
    Q_DISABLE_COPY(CConfiguration)

    void applyBrandingNames();
    void deriveAnalysisValues();
    void updateSnapshots();

    mutable QMutex m_snapshotLock;
    QString m_schedulePathSnapshot;
};

extern CConfiguration configuration;

// Kinds of the player's log rows; the class name is the translation context of their texts.
#pragma once

#include <QObject>

class SYSLOG : public QObject
{
    Q_OBJECT
public:
    enum SYSLOG_TYPE {
        SYSLOG_APP_START = 1,
        SYSLOG_APP_CLOSE = 2,
        SYSLOG_CONFIG_EDIT = 3,
        SYSLOG_APP_RECORDING = 4,
        SYSLOG_SITE_ADD = 5,
        SYSLOG_SITE_DELETE = 6,
        SYSLOG_SITE_EDIT = 7,
        SYSLOG_SITE_CONNECT = 8,
        SYSLOG_SITE_DISCONNECT = 9,
        SYSLOG_SITE_LIVE = 10,
        SYSLOG_SITE_SEARCH = 11,
        SYSLOG_SITE_PLAYBACK = 12,
        SYSLOG_FAVORITE_ADD = 13,
        SYSLOG_FAVORITE_DELETE = 14,
        SYSLOG_FAVORITE_CONNECT = 15,
        SYSLOG_FAVORITE_DISCONNECT = 16,
        SYSLOG_LOG_WINDOW_OPEN = 17,
        SYSLOG_STATUS_WINDOW_OPEN = 18,
        SYSLOG_DEVICE_LOG_WINDOW_OPEN = 19,
        SYSLOG_LPR_LOG_WINDOW_OPEN = 20,
        SYSLOG_MULTI_WINDOW_OPEN = 21,
        SYSLOG_THUMBNAIL_SEARCH_OPEN = 22,
        SYSLOG_CHANNEL_CAPTURE = 23,
        SYSLOG_CHANNEL_PRINT = 24,
        SYSLOG_CHANNEL_LIVE_BACKUP = 25,
        SYSLOG_PTZ_PANEL_OPEN = 26,
        SYSLOG_STREAM_BACKUP = 27,
        SYSLOG_FILE_BACKUP = 28,
        SYSLOG_STREAM_BACKUP_OPEN = 29,
        SYSLOG_FILE_BACKUP_OPEN = 30,
        SYSLOG_REMOTE_SETUP_OPEN = 31,
        SYSLOG_EVENT_WINDOW_OPEN = 32,
    };

    // Untranslated text of a kind; null for 0 and for values without a text.
    static const char* sourceText(int type);

private:
    SYSLOG() = default;
};

/*
 * Looks up the untranslated text of a log kind in a table indexed by the kind's number. The table
 * holds the source texts, so the caller still has to translate the result in the "SYSLOG" context
 * and then fill in %1 to %4.
 */
#include "SYSLOG.h"

#include <QtGlobal>

namespace {

// The position is the SYSLOG_TYPE value, so the order must follow the enum: entry 10 is the live
// request, SYSLOG_SITE_LIVE. The null at the front takes up index 0, which no kind uses.
// QT_TRANSLATE_NOOP leaves the literal as it is and marks it for Qt's translation tools; changing
// a text also detaches it from its existing translations.
const char* const kTexts[] = {
    nullptr,
    QT_TRANSLATE_NOOP("SYSLOG", "%1 Start."),
    QT_TRANSLATE_NOOP("SYSLOG", "%1 Close"),
    QT_TRANSLATE_NOOP("SYSLOG", "Configuration Edit."),
    QT_TRANSLATE_NOOP("SYSLOG", "%1 Recording."),
    QT_TRANSLATE_NOOP("SYSLOG", "Site Add. [site:%1(%2)]"),
    QT_TRANSLATE_NOOP("SYSLOG", "Site Delete. [site:%1(%2)]"),
    QT_TRANSLATE_NOOP("SYSLOG", "Site Edit. [site:%1(%2)]"),
    QT_TRANSLATE_NOOP("SYSLOG", "Site Connection Request. [site:%1(%2)]"),
    QT_TRANSLATE_NOOP("SYSLOG", "Site Disconnection Request. [site:%1(%2)]"),
    QT_TRANSLATE_NOOP("SYSLOG", "Site Live Request. [site:%1(%2), channel:%3]"),
    QT_TRANSLATE_NOOP("SYSLOG", "Site Search Request. [site:%1(%2), channel:%3, time:%4]"),
    QT_TRANSLATE_NOOP("SYSLOG", "Site Playback Request. [site:%1(%2), channel:%3, time:%4]"),
    QT_TRANSLATE_NOOP("SYSLOG", "Favorite Add. [site:%1(%2)]"),
    QT_TRANSLATE_NOOP("SYSLOG", "Favorite Delete. [site:%1(%2)]"),
    QT_TRANSLATE_NOOP("SYSLOG", "Favorite Connection Request. [site:%1(%2)]"),
    QT_TRANSLATE_NOOP("SYSLOG", "Favorite Disconnection Request. [site:%1(%2)]"),
    QT_TRANSLATE_NOOP("SYSLOG", "Log Windows Open."),
    QT_TRANSLATE_NOOP("SYSLOG", "Status Windows Open."),
    QT_TRANSLATE_NOOP("SYSLOG", "Device Log Windows Open."),
    QT_TRANSLATE_NOOP("SYSLOG", "LPR Log Windows Open."),
    QT_TRANSLATE_NOOP("SYSLOG", "Multi Window Open."),
    QT_TRANSLATE_NOOP("SYSLOG", "Thumbnail Search Open."),
    QT_TRANSLATE_NOOP("SYSLOG", "Channel Capture. [site:%1(%2), channel:%3]"),
    QT_TRANSLATE_NOOP("SYSLOG", "Channel Print. [site:%1(%2), channel:%3]"),
    QT_TRANSLATE_NOOP("SYSLOG", "Channel Live Backup. [site:%1(%2), channel:%3]"),
    QT_TRANSLATE_NOOP("SYSLOG", "PTZ Panel Open."),
    QT_TRANSLATE_NOOP("SYSLOG", "Stream Backup. [site:%1(%2), channel:%3, time:%4]"),
    QT_TRANSLATE_NOOP("SYSLOG", "File Backup. [site:%1(%2), channel:%3, time:%4]"),
    QT_TRANSLATE_NOOP("SYSLOG", "Stream Backup Open. [site:%1(%2)]"),
    QT_TRANSLATE_NOOP("SYSLOG", "File Backup Open."),
    QT_TRANSLATE_NOOP("SYSLOG", "Remote Setup Open. [site:%1(%2)]"),
    QT_TRANSLATE_NOOP("SYSLOG", "Event Window Open."),
};

} // namespace

const char* SYSLOG::sourceText(int type)
{
    // The bound comes from the table itself and grows with it: 33 entries accept 0 to 32.
    if (type < 0 || type >= static_cast<int>(sizeof kTexts / sizeof kTexts[0]))
        return nullptr;
    return kTexts[type];
}

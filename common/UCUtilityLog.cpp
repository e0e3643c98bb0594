// The writers of rows of the monthly log database.
#include "UCUtility.h"

#include "CConfiguration.h"
#include "CDBLogManager.h"

#include <QDateTime>

namespace {

void stampNow(LOG_DB_ITEM& row)
{
    // Date and time come from one clock reading, so a row written around midnight cannot pair one
    // day's date with the other day's time.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate date = now.date();
    const QTime time = now.time();
    row.log_date = date.year() * 10000 + date.month() * 100 + date.day();
    row.log_time = time.hour() * 10000 + time.minute() * 100 + time.second();
}

// The user arrives enciphered as the login stored it, or plain.
QString plainUser(const QString& user)
{
    return UCUtility::is_crypt_decode(user) ? UCUtility::crypt_decode(user) : user;
}

// Builds the translated sentence of an event. The site fields of the row must already be filled,
// because the name, address and channel are read from there.
QString eventText(SYSLOG::SYSLOG_TYPE type, const LOG_DB_ITEM& row, const QString& timeText)
{
    const char* source = SYSLOG::sourceText(type);
    if (!source)
        return {};
    QString text = SYSLOG::staticMetaObject.tr(source, nullptr, -1);
    if (type == SYSLOG::SYSLOG_APP_START || type == SYSLOG::SYSLOG_APP_CLOSE ||
        type == SYSLOG::SYSLOG_APP_RECORDING)
        return text.arg(appName2);
    // One pass over all places, so a "%2" inside a site name is never taken for a place.
    const QString name = QString::fromUtf8(row.site_name);
    const QString address = QString::fromUtf8(row.site_ip);
    const QString channel = QString::number(row.site_channel);
    int places = 0;
    // The pattern yields "%1", "%2" and so on. Counting stops at the first missing number, so a
    // translation has to use its places without gaps; the count then picks an arg call with
    // exactly that many values.
    while (places < 4 && text.contains(QStringLiteral("%%1").arg(places + 1)))
        ++places;
    switch (places) {
    case 1: return text.arg(name);
    case 2: return text.arg(name, address);
    case 3: return text.arg(name, address, channel);
    case 4: return text.arg(name, address, channel, timeText);
    default: break;
    }
    return text;
}

void writeTyped(CppSQLite3DB* db, SYSLOG::SYSLOG_TYPE type, const QString& user, const QString& siteName,
                const QString& siteIp, int channel, const QString& timeText, const QString& requestTime,
                const QString& mac)
{
    LOG_DB_ITEM row;
    stampNow(row);
    row.log_type = type;
    dbCopyText(row.log_user, plainUser(user).toUtf8().constData());
    dbCopyText(row.site_name, siteName.toUtf8().constData());
    dbCopyText(row.site_ip, siteIp.toUtf8().constData());
    row.site_channel = channel;
    // Has to follow the copies into site_name, site_ip and site_channel, which eventText reads
    // back.
    dbCopyText(row.log_text, eventText(type, row, timeText).toUtf8().constData());
    dbCopyText(row.site_reqTime, requestTime.toUtf8().constData());
    dbCopyText(row.site_mac, mac.toUtf8().constData());
    CDBLogManager::insertLogItem(db, &row);
}

} // namespace

void UCUtility::writeLog(CppSQLite3DB* db, SYSLOG::SYSLOG_TYPE type, QString user, QString siteName,
                         QString siteIp, int channel, QString mac)
{
    // No request time exists here, so a text with a fourth place gets an empty string there.
    writeTyped(db, type, user, siteName, siteIp, channel, QString(), QString(), mac);
}

void UCUtility::writeLog(CppSQLite3DB* db, SYSLOG::SYSLOG_TYPE type, QString user, QString siteName,
                         QString siteIp, int channel, QDateTime requestTime)
{
    // The sentence and the column differ: the sentence shows hyphens in the time, or "No
    // information" for an invalid one, while the column gets colons or stays empty.
    const QString timeText = requestTime.isValid()
        ? requestTime.toString(QStringLiteral("yyyy-MM-dd hh-mm-ss"))
        : QStringLiteral("No information");
    const QString stored =
        requestTime.isValid() ? requestTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : QString();
    writeTyped(db, type, user, siteName, siteIp, channel, timeText, stored, QString());
}

// Writes free text without an event type or site. The user is stored as given, without the
// deciphering that the typed rows apply.
void UCUtility::writeLog(CppSQLite3DB* db, QString user, QString text)
{
    LOG_DB_ITEM row;
    stampNow(row);
    row.log_type = 0;
    dbCopyText(row.log_user, user.toUtf8().constData());
    dbCopyText(row.log_text, text.toUtf8().constData());
    // Marks the row as belonging to no channel.
    row.site_channel = -1;
    CDBLogManager::insertLogItem(db, &row);
}

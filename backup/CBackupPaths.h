// Where scheduled backups are written: the site folder "%1_%2" (name and address) under the
// schedule backup path, a yyyymmdd folder per day, and hhmmss + channel + D or S + ".ssf".
// Names and addresses come from the site database and may hold anything; the folder name made
// from them is always one plain name inside the backup path.
#pragma once

#include <QString>

class CBackupPaths
{
public:
    // "%1_%2" from the site's name and address, each made safe: path separators, control
    // characters and ".." become "_".
    static QString siteFolderName(const QString& name, const QString& ip);
    // addLastSlash(schedulePath) + siteFolderName; empty when schedulePath is empty or not
    // absolute, so that nothing is ever written relative to the working folder.
    static QString siteBackupPath(const QString& schedulePath, const QString& name, const QString& ip);
    static QString dateFolderName(int date);
    static QString fileName(int time, int channel, bool dFlag);
    // The name a copy has while it is written; it gets the final name once complete. The site id
    // keeps two site rows of one recorder (one folder) from writing into one partial file.
    static QString partialName(const QString& finalPath, unsigned long long siteId)
    {
        return QStringLiteral("%1.%2.part").arg(finalPath, QString::number(siteId));
    }
    // Channel, date, time and letter from ".../yyyymmdd/hhmmssCCx.ssf"; false when the date
    // does not read as a positive number.
    static bool getFileDateTime(const QString& path, int& channel, int& date, int& time, bool& flag);

private:
    static QString safeComponent(const QString& text);
};

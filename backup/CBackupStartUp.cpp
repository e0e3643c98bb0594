// Choices of the backup tool's start-up.
#include "CBackupStartUp.h"

#include "QtTranslation.h"
#include "TranslationFolder.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTranslator>

QString CBackupStartUp::translationName(int language)
{
    return language == 1 ? QStringLiteral("dastrim_len_ko") : QStringLiteral("dastrim_len_en");
}

QString CBackupStartUp::translationFolder(const QString& appDir, const QString& name)
{
    // The leading :: picks the free function; without it this method would call itself without
    // end.
    return ::translationFolder(appDir, name);
}

QTranslator* CBackupStartUp::installTranslation(const QString& appDir, int language)
{
    const QString name = translationName(language);
    // The translator has no parent, and deleting it takes its texts out of the application, so the
    // caller keeps it as long as they are needed.
    auto* translator = new QTranslator;
    translator->load(name, translationFolder(appDir, name));
    QCoreApplication::installTranslator(translator);
    installQtTranslation(language);
    return translator;
}

QString CBackupStartUp::brandingSheet(const QString& profile)
{
    // The order matters: "vorn" wins over "solvane" when a profile holds both, and "lumis" counts
    // only together with "vorn". Case must match.
    if (profile.contains(QLatin1String("vorn"), Qt::CaseSensitive))
        return profile.contains(QLatin1String("lumis"), Qt::CaseSensitive)
                   ? QStringLiteral("/../css/style_schedule_backup_lumis.css")
                   : QStringLiteral("/../css/style_schedule_backup_vorn.css");
    if (profile.contains(QLatin1String("solvane"), Qt::CaseSensitive))
        return QStringLiteral("/../css/style_schedule_backup_solvane.css");
    return QStringLiteral("/../css/style_schedule_backup.css");
}

QString CBackupStartUp::styleSheetPath(const QString& appDir, const QString& profile, int skin)
{
    // The plain sheet tells which layout is in use: css beside the executable's folder or inside
    // it. Just this one file is looked for, so a missing skin or branding sheet shows up only when
    // loadStyleSheet fails to open it.
    const QString probe = appDir + QStringLiteral("/../css/style_schedule_backup.css");
    if (QFileInfo::exists(probe)) {
        switch (skin) {
        case 0: return appDir + brandingSheet(profile);
        case 2: return appDir + QStringLiteral("/../css/style_schedule_backup_gray.css");
        case 1: return appDir + QStringLiteral("/../css/style_schedule_backup_light.css");
        default: return probe;
        }
    }
    switch (skin) {
    // Dropping "/.." turns "/../css/style_schedule_backup_vorn.css" into
    // "/css/style_schedule_backup_vorn.css", the same sheet inside appDir.
    case 0: return appDir + QString(brandingSheet(profile)).remove(QStringLiteral("/.."));
    case 2: return appDir + QStringLiteral("/css/style_schedule_backup_gray.css");
    case 1: return appDir + QStringLiteral("/css/style_schedule_backup_light.css");
    default: return probe;
    }
}

bool CBackupStartUp::loadStyleSheet(const QString& path, QString* sheet)
{
    QFile file(path);
    if (!sheet || !file.open(QIODevice::ReadOnly))
        return false;
    *sheet = QString::fromUtf8(file.readAll());
    // Opening is the only condition, so an empty file also counts as loaded and leaves an empty
    // sheet.
    return true;
}

// CustomizeWindowHint turns off Qt's default title bar hints, so only the flags named here apply.
Qt::WindowFlags CBackupStartUp::mainWindowFlags()
{
    // No minimize or maximize button hints: on X11 Qt turns them into Motif decorations, and the
    // window manager then draws its own title bar over the frameless window. The window's own
    // buttons minimize and maximize it all the same.
    return Qt::Window | Qt::FramelessWindowHint | Qt::CustomizeWindowHint;
}

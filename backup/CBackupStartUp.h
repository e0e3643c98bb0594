// What the backup tool's start-up chooses from the folder of the executable: the translation
// file for the language and the style sheet for the branding profile and the skin.
#pragma once

#include <QString>
#include <Qt>

class QTranslator;

class CBackupStartUp
{
public:
    // "dastrim_len_ko" for language 1, "dastrim_len_en" for any other.
    static QString translationName(int language);
    // appDir + "/../res/lang" when it holds name + ".qm", else appDir + "/res/lang".
    static QString translationFolder(const QString& appDir, const QString& name);
    // Installs the tool's translation for the language, whether or not it loaded (without a file
    // the texts stay English), and Qt's own for its dialogs. The translator is the caller's.
    static QTranslator* installTranslation(const QString& appDir, int language);
    // The branding profile's sheet, relative to appDir: "/../css/style_schedule_backup[_x].css".
    static QString brandingSheet(const QString& profile);
    // The sheet to read for a profile and skin (0 the branding sheet, 1 light, 2 gray).
    static QString styleSheetPath(const QString& appDir, const QString& profile, int skin);
    // The whole file as UTF-8 text into sheet; false (sheet untouched) when it does not open.
    static bool loadStyleSheet(const QString& path, QString* sheet);
    // The main window draws its own title bar and buttons: no window manager frame over it.
    static Qt::WindowFlags mainWindowFlags();
};

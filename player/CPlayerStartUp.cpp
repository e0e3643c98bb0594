// The player's start-up steps.
#include "CPlayerStartUp.h"

#include "QtTranslation.h"
#include "TranslationFolder.h"

#include "CBrandingFile.h"
#include "CConfiguration.h"
#include "UCDlgLogin.h"
#include "UCWidgetUtility.h"
#include "Vantor.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTranslator>
#include <QWidget>

#include <malloc.h>

namespace {

// Case matters: a profile with "Tarn" does not match the key "tarn".
bool contains(const QString& profile, const char* key)
{
    return profile.contains(QLatin1String(key), Qt::CaseSensitive);
}

} // namespace

CPlayerStartUp::CPlayerStartUp(const QString& appDir) : m_appDir(appDir), m_splashMs(UCDlgLogin::SPLASH_MS) {}

void CPlayerStartUp::beforeApplication()
{
    // Pictures are copied on the decode threads and freed on the GUI thread: with a heap per
    // thread the freed room stays scattered over as many heaps as the machine has cores, and
    // resident memory follows the cores and keeps creeping up over a long play.
    mallopt(M_ARENA_MAX, kMallocArenas);
    qSetMessagePattern(QLatin1String(kMessagePattern));
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
}

bool CPlayerStartUp::prepare()
{
    if (!readBranding())
        return false;
    // The order counts from here: the translation depends on LANGUAGE and the style sheet on SKIN,
    // both of which the settings and first-run defaults decide.
    loadSettings();
    QApplication::setFont(applicationFont());
    installTranslation();
    loadStyleSheet();
    return true;
}

bool CPlayerStartUp::readBranding()
{
    const CBrandingFile::Result branding =
        CBrandingFile::read(m_appDir + QStringLiteral("/ostrel.dat"), CBrandingFile::Mode::StartUp);
    if (branding.status == CBrandingFile::Status::Missing) {
        UCWidgetUtility::showDialog(QStringLiteral("Player Error"), QStringLiteral("The ostrel.dat file does not exist."), 1);
        return false;
    }
    // Any failure other than a missing file ends here. The code goes into the configuration only
    // after a good read, so a refused start leaves oemCode untouched.
    if (!branding.ok()) {
        UCWidgetUtility::showDialog(QStringLiteral("Player"), QStringLiteral("The ostrel.dat file is corrupted."), 1);
        return false;
    }
    configuration.oemCode = branding.code;
    return true;
}

// Overrides settings only while FIRST_LOGIN is set, and leaves that flag as it is. The two profile
// checks are independent: a profile holding both keys gets skin 1 from the second and keeps the
// other values of the first.
void CPlayerStartUp::applyFirstRunDefaults(CConfiguration& settings)
{
    if (!settings.FIRST_LOGIN)
        return;
    const QString profile = settings.getOEMString(-1);
    if (contains(profile, "tarn")) {
        settings.SPEC_HIGH = false;
        settings.SKIN = 2;
        settings.LANGUAGE = 1;
        settings.SCREEN_RATIO = 2;
        settings.FILL_THE_IMAGE = true;
    }
    if (contains(profile, "ferrox"))
        settings.SKIN = 1;
}

void CPlayerStartUp::loadSettings()
{
    configuration.loadSettings();
    applyFirstRunDefaults(configuration);
    // Saved even when no default applied. loadStyleSheet loads the settings again, so the defaults
    // have to be in the file by then.
    save(SavePoint::FirstRunDefaults);
}

QFont CPlayerStartUp::applicationFont()
{
    QFont font;
    // A size in pixels, unlike one in points, does not follow the screen's DPI.
    font.setPixelSize(10);
    font.setWeight(QFont::Normal);
    font.setFamily(QStringLiteral("Tahoma"));
    return font;
}

QString CPlayerStartUp::translationName(int language)
{
    return language == 1 ? QStringLiteral("vantor_len_ko") : QStringLiteral("vantor_len_en");
}

QString CPlayerStartUp::translationFolder(const QString& appDir, const QString& name)
{
    return ::translationFolder(appDir, name);
}

void CPlayerStartUp::installTranslation()
{
    const QString name = translationName(configuration.LANGUAGE);
    const QString folder = translationFolder(m_appDir, name);
    // Lives as long as the application; installed whether or not it loaded, so that without a
    // file the texts stay in English.
    m_translator = new QTranslator(QCoreApplication::instance());
    // The file name is recorded only after a successful load, so an empty translationFile means
    // that no texts were found.
    if (m_translator->load(name, folder))
        m_translationFile = folder + "/" + name + QStringLiteral(".qm");
    QCoreApplication::installTranslator(m_translator);
    installQtTranslation(configuration.LANGUAGE);
}

QString CPlayerStartUp::brandingSheet(const QString& profile)
{
    // "lumis" counts only together with "vorn"; alone it falls through to the later checks. A
    // profile with both "vorn" and "solvane" gets the vorn sheet, because that key is tested
    // first.
    if (contains(profile, "vorn"))
        return contains(profile, "lumis") ? QStringLiteral("/../css/style_lumis.css") : QStringLiteral("/../css/style_vorn.css");
    if (contains(profile, "solvane"))
        return QStringLiteral("/../css/style_solvane.css");
    return QStringLiteral("/../css/style.css");
}

QString CPlayerStartUp::styleSheetPath(const QString& appDir, const QString& profile, int skin)
{
    const QString bundleSheet = appDir + QStringLiteral("/../css/style.css");
    // One probe for style.css decides the layout for skins 0 to 2; the chosen sheet itself is not
    // checked here. With appDir /opt/p/bin and skin 1, the result is
    // /opt/p/bin/../css/style_light.css if the probe succeeds, else
    // /opt/p/bin/css/style_light.css.
    const bool bundle = QFileInfo::exists(bundleSheet);
    switch (skin) {
    // The "/.." is removed from the relative part alone, before appDir is put in front, so a "/.."
    // within appDir survives.
    case 0: return appDir + (bundle ? brandingSheet(profile) : QString(brandingSheet(profile)).remove(QStringLiteral("/..")));
    case 1: return appDir + (bundle ? QStringLiteral("/../css/style_light.css") : QStringLiteral("/css/style_light.css"));
    case 2: return appDir + (bundle ? QStringLiteral("/../css/style_gray.css") : QStringLiteral("/css/style_gray.css"));
    // Absent in the flat layout, so no style.
    default: return bundleSheet;
    }
}

bool CPlayerStartUp::readText(const QString& path, QString* text)
{
    QFile file(path);
    // On failure the caller's text stays as it was, which loadStyleSheet relies on to keep the
    // configuration's current sheet.
    if (!text || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    // The cut is made on the bytes before decoding, so whatever follows a NUL never reaches the
    // text.
    const int zero = bytes.indexOf('\0');
    *text = QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero));
    return true;
}

void CPlayerStartUp::loadStyleSheet()
{
    configuration.loadSettings();
    const QString path = styleSheetPath(m_appDir, configuration.getOEMString(-1), configuration.SKIN);
    if (readText(path, &configuration.styleSheetText))
        m_styleSheetFile = path;
    // Runs whether or not a sheet was read, so this save point is reached on every start that gets
    // past the branding file.
    save(SavePoint::StyleSheet);
}

QString CPlayerStartUp::firstSection(const QString& sheet)
{
    // Empty parts are kept so that first always has an element, even for an empty sheet, and so
    // that a sheet beginning with the marker gives an empty section instead of the one after it.
    return sheet.split(QStringLiteral("/***Resolution***/"), Qt::KeepEmptyParts, Qt::CaseSensitive).first();
}

void CPlayerStartUp::showWindow(QWidget& window)
{
    window.setFont(applicationFont());
    window.setStyleSheet(firstSection(configuration.styleSheetText));
    {
        // The inner scope destroys the splash before the main window gets its flags and appears.
        UCDlgLogin splash(nullptr,
                          Qt::FramelessWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                              | Qt::WindowCloseButtonHint,
                          m_splashMs);
        splash.showSplash();
    }
    // Without CustomizeWindowHint: next to the button hints Qt drops FramelessWindowHint for it
    // everywhere but on macOS, and the window would get a frame.
    window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint
                          | Qt::WindowMaximizeButtonHint);
    // The form is taller than common screens (1366 x 768): it opens inside the screen's area.
    if (auto* player = qobject_cast<Vantor*>(&window))
        player->fitIntoScreen();
    // Has to follow setWindowFlags, which hides a widget when it changes the flags.
    window.show();
    // The settings are loaded afresh just before the save, so that the rectangle is added to what
    // the file holds now. The geometry is taken after show, once the window has been placed.
    configuration.loadSettings();
    configuration.PRE_OSTREL_RECT = window.geometry();
    save(SavePoint::WindowRect);
}

void CPlayerStartUp::save(SavePoint point)
{
    configuration.saveSettings();
    // The observer is told after the write, so it can look at the saved file.
    if (m_onSave)
        m_onSave(point);
}

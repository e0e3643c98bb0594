// The backup tool Brellin: branding, settings, translation and style sheet, then the window.
#include "Brellin.h"
#include "CBackupStartUp.h"
#include "CBrandingFile.h"
#include "CConfiguration.h"
#include "UCWidgetUtility.h"
#include "UCWindowPositionGuard.h"

#include <QApplication>
#include <QTranslator>

#include <memory>

// Carries one shared configuration through the start: the code from the branding file goes in
// first, loadSettings builds on it, and the language and skin loaded there choose the translation
// and the style sheet for the window. A branding file that is absent or not accepted ends the
// program with a message before settings are loaded or saved.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    UCWindowPositionGuard::install();

    // Before the settings: their branding defaults depend on the code.
    const CBrandingFile::Result branding = CBrandingFile::read(CBrandingFile::defaultPath(), CBrandingFile::Mode::StartUp);
    if (branding.status == CBrandingFile::Status::Missing) {
        UCWidgetUtility::showDialog("VMS Error", "The ostrel.dat file does not exist.", 1);
        return 0;
    }
    if (!branding.ok()) {
        UCWidgetUtility::showDialog("VMS", "The ostrel.dat file is corrupted.", 1);
        return 0;
    }
    configuration.oemCode = branding.code;
    configuration.loadSettings();

    const QString appDir = QCoreApplication::applicationDirPath();
    // Owned here until main returns, because Qt does not take over an installed translator; the
    // window, declared later, is destroyed before it.
    const std::unique_ptr<QTranslator> translator(CBackupStartUp::installTranslation(appDir, configuration.LANGUAGE));

    CBackupStartUp::loadStyleSheet(
        CBackupStartUp::styleSheetPath(appDir, configuration.getOEMString(-1), configuration.SKIN),
        &configuration.styleSheetText);
    configuration.saveSettings();

    Brellin window;
    window.setWindowFlags(CBackupStartUp::mainWindowFlags());
    window.setStyleSheet(configuration.styleSheetText);
    window.show();
    return app.exec();
}

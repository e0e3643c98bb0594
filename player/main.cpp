// The player Vantor: branding, settings, translation and style sheet, then the main window.
#include "CPlayerStartUp.h"
#include "UCWindowPositionGuard.h"
#include "Vantor.h"

#include <QApplication>
#include <QStringList>

int main(int argc, char** argv)
{
    CPlayerStartUp::beforeApplication();
    QApplication app(argc, argv);
    // Before the start-up's first message box.
    UCWindowPositionGuard::install();
    CPlayerStartUp startUp(QCoreApplication::applicationDirPath());
    if (!startUp.prepare())
        return 0;
    Vantor window;
    // A folder named on the command line is where the file browser opens.
    const QStringList arguments = QCoreApplication::arguments();
    for (int i = 1; i < arguments.size(); ++i)
        if (window.showFolder(arguments[i]))
            break;
    startUp.showWindow(window);
    return app.exec();
}

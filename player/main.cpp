// The player Vantor: branding, settings, translation and style sheet, then the main window.
#include "CPlayerStartUp.h"
#include "Vantor.h"

#include <QApplication>

int main(int argc, char** argv)
{
    CPlayerStartUp::beforeApplication();
    QApplication app(argc, argv);
    CPlayerStartUp startUp(QCoreApplication::applicationDirPath());
    if (!startUp.prepare())
        return 0;
    Vantor window;
    startUp.showWindow(window);
    return app.exec();
}

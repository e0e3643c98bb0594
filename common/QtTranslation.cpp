/*
 * Keeps at most one Qt translator installed, removing the previous one before deciding about the
 * next.
 */
#include "QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

bool installQtTranslation(int language)
{
    // One for the whole application, replaced at each switch of the language.
    static QPointer<QTranslator> installed;
    // The application is the translator's parent and may delete it first; QPointer then turns
    // null, so no dead object is touched here.
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed.data();
    }
    if (language != 1 || !QCoreApplication::instance())
        return false;
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qt_ko"), QLibraryInfo::location(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    installed = translator;
    QCoreApplication::installTranslator(translator);
    return true;
}

// Texts of Qt's own widgets, in Qt's own contexts, that both programs show: the message-box
// buttons (the generic theme's and GNOME's) and the close button of a tab. Nothing compiles this
// file: scripts/update-translations reads it so that the translation files carry these texts.
#pragma once

#include <QtGlobal>

[[maybe_unused]] inline const char* const kQtOwnTexts[] = {
    QT_TRANSLATE_NOOP("QPlatformTheme", "OK"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "&Yes"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "&No"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Cancel"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Close"),
    QT_TRANSLATE_NOOP("QGnomeTheme", "&OK"),
    QT_TRANSLATE_NOOP("QGnomeTheme", "&Cancel"),
    QT_TRANSLATE_NOOP("QGnomeTheme", "&Close"),
    QT_TRANSLATE_NOOP("CloseButton", "Close Tab"),
};

// The tool as a login item of the user's desktop session: on macOS through System Events
// (osascript), elsewhere as an XDG autostart entry in the user's configuration folder. Names
// and paths go into the entry as quoted values; no shell ever sees them.
#pragma once

#include <QString>

class CLoginItem
{
public:
    // Registers program (a path) under name; a former item of that name is replaced.
    static bool add(const QString& name, const QString& program);
    // Removes the item of that name; true when none is left.
    static bool remove(const QString& name);
    static bool exists(const QString& name);

    // XDG: the autostart folder and the entry file of a name.
    static QString autostartFolder();
    static QString entryPath(const QString& name);
    // The Exec value that starts program with no arguments, quoted and escaped as desktop
    // entries require; empty for a path that cannot be written there (control characters).
    static QString execValue(const QString& program);
    // An AppleScript string literal of text.
    static QString appleScriptString(const QString& text);

private:
    static QString safeName(const QString& name);
};

// Login items: System Events on macOS, XDG autostart entries elsewhere.
#include "CLoginItem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

// Turns a name into one file name without separators, so the entry cannot land outside the
// autostart folder: "My Tool/2" becomes "My_Tool_2", ".x" becomes "app.x" and an empty name "app".
// Names that differ only in replaced characters share one entry.
QString CLoginItem::safeName(const QString& name)
{
    QString out;
    for (const QChar c : name)
        out += (c.isLetterOrNumber() || c == '-' || c == '_' || c == '.') ? c : QChar('_');
    if (out.isEmpty() || out.startsWith('.'))
        out.prepend(QStringLiteral("app"));
    return out;
}

QString CLoginItem::autostartFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
}

QString CLoginItem::entryPath(const QString& name)
{
    return autostartFolder() + "/" + safeName(name) + QStringLiteral(".desktop");
}

// Escapes twice, in this order: first for the quoted argument, then for the string value around
// it. A "$" in the path gets one backslash in the loop and ends with two, a backslash ends as
// four, and "50%" becomes "50%%".
QString CLoginItem::execValue(const QString& program)
{
    QString quoted;
    for (const QChar c : program) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return QString();
        // Inside a quoted argument these four take a backslash; "%" starts a field code.
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    quoted = '"' + quoted + '"';
    // The value is itself a string in which a backslash escapes the next character.
    quoted.replace('\\', QStringLiteral("\\\\"));
    return quoted;
}

QString CLoginItem::appleScriptString(const QString& text)
{
    QString escaped = text;
    // Backslashes go first; the other way round, those added in front of the quotes would be
    // doubled again.
    escaped.replace('\\', QStringLiteral("\\\\"));
    escaped.replace('"', QStringLiteral("\\\""));
    return '"' + escaped + '"';
}

bool CLoginItem::add(const QString& name, const QString& program)
{
#ifdef Q_OS_MACOS
    const QString script =
        QStringLiteral("tell application \"System Events\" to make login item at end with properties "
                       "{path:%1, hidden:false}")
            .arg(appleScriptString(program));
    Q_UNUSED(name);
    // Blocks the caller until osascript has ended.
    QProcess::execute(QStringLiteral("osascript"), {QStringLiteral("-e"), script});
    return true;
#else
    const QString exec = execValue(program);
    if (exec.isEmpty() || !QDir().mkpath(autostartFolder()))
        return false;
    // QSaveFile writes to a temporary file and replaces the entry only in commit(), so a failure
    // leaves a former entry as it was. A failed write makes commit() return false.
    QSaveFile file(entryPath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    // The name is the cleaned one here too, so no line break in it can add a key to the entry.
    const QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\n"
                                         "Hidden=false\nX-GNOME-Autostart-enabled=true\n")
                              .arg(safeName(name), exec);
    file.write(entry.toUtf8());
    return file.commit();
#endif
}

bool CLoginItem::remove(const QString& name)
{
#ifdef Q_OS_MACOS
    const QString script = QStringLiteral("tell application \"System Events\" to delete login item %1")
                               .arg(appleScriptString(name));
    QProcess::execute(QStringLiteral("osascript"), {QStringLiteral("-e"), script});
    return true;
#else
    const QString path = entryPath(name);
    // A missing entry counts as removed. The path comes from the same cleaning as in add, so the
    // name given there finds its file.
    return !QFileInfo::exists(path) || QFile::remove(path);
#endif
}

bool CLoginItem::exists(const QString& name)
{
#ifdef Q_OS_MACOS
    Q_UNUSED(name);
    return false; // System Events is not asked
#else
    // Only the presence of the file counts; its keys, Hidden among them, are not read.
    return QFileInfo::exists(entryPath(name));
#endif
}

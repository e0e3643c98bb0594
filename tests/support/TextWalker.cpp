// What a window shows, text by text, and whether a text is still English.
#include "TextWalker.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTableView>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTreeView>

namespace TextWalker {

namespace {

// Names and units every language writes as they are.
const QSet<QString>& keptNames()
{
    // Lookups are exact and case-sensitive: "Mbps" is kept, "MBPS" would count as English.
    static const QSet<QString> names = {
        "FTP", "HTTP", "IP", "ID", "MAC", "CH", "PTZ", "FPS", "P2P", "LPR", "NVR", "DVR", "HDD",
        "MP4", "AVI", "PNG", "JPG", "SSF", "TTX", "H.264", "H.265", "OpenGL", "GPU", "CPU",
        "CO2", "PM2.5", "PM10", "TVOC", "BPS", "CPS", "PPS", "RTT", "MB", "Mbps", "px",
    };
    return names;
}

// Walks from the object up to its topmost parent and prepends each step, so the path reads from
// the outside in. An object without a name stands in it as its class name.
QString objectPath(const QObject* o)
{
    QStringList parts;
    for (; o; o = o->parent())
        parts.prepend(o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : o->objectName());
    return parts.join('/');
}

// Drops texts that are empty or only white space, but stores the others untrimmed, as the window
// holds them.
void add(QList<Text>& out, const QObject* o, const char* what, const QString& text)
{
    if (!text.trimmed().isEmpty())
        out.push_back({objectPath(o) + " [" + what + "]", text});
}

// The seen set is shared by the whole walk, so an action found in several places is reported once,
// under the first of them. It is marked before its sub-menu is entered, which also ends the
// recursion when menus lead back to each other.
void addActions(QList<Text>& out, const QList<QAction*>& actions, QSet<const QObject*>& seen)
{
    for (QAction* a : actions) {
        if (seen.contains(a))
            continue;
        seen.insert(a);
        add(out, a, "action", a->text());
        // An action without a tool tip of its own answers with one made from its text: "&Open"
        // gives "Open". Such a copy would only repeat the entry above.
        if (a->toolTip() != a->text() && a->toolTip() != QString(a->text()).remove('&'))
            add(out, a, "action tool tip", a->toolTip());
        if (QMenu* sub = a->menu()) {
            add(out, sub, "menu title", sub->title());
            addActions(out, sub->actions(), seen);
        }
    }
}

void addWidget(QList<Text>& out, QWidget* w, QSet<const QObject*>& seen)
{
    if (w->isWindow())
        add(out, w, "window title", w->windowTitle());
    add(out, w, "tool tip", w->toolTip());
    if (auto* label = qobject_cast<QLabel*>(w)) {
        const QString t = label->text();
        // Rich text is reduced to what the reader sees, since tag names such as "b" or "span"
        // would otherwise count as English words.
        add(out, w, "label", Qt::mightBeRichText(t) ? QTextDocumentFragment::fromHtml(t).toPlainText() : t);
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        add(out, w, "button", button->text());
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
        add(out, w, "group title", group->title());
    } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
        for (int i = 0; i < tabs->count(); ++i) {
            add(out, w, "tab", tabs->tabText(i));
            add(out, w, "tab tool tip", tabs->tabToolTip(i));
        }
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        for (int i = 0; i < combo->count(); ++i)
            add(out, w, "combo item", combo->itemText(i));
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        add(out, w, "placeholder", edit->placeholderText());
    } else if (auto* menu = qobject_cast<QMenu*>(w)) {
        add(out, w, "menu title", menu->title());
    }
    // Stands apart from the chain above. Labels are read from the model, so hidden columns count
    // too. A tree gives them unless its header is hidden, a table without that check, and other
    // views give none.
    if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->model()) {
        const bool headerShown = (qobject_cast<QTreeView*>(view) && !static_cast<QTreeView*>(view)->isHeaderHidden())
                                 || qobject_cast<QTableView*>(view);
        if (headerShown)
            for (int c = 0; c < view->model()->columnCount(); ++c)
                add(out, w, "header", view->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
    }
    addActions(out, w->actions(), seen);
}

} // namespace

// The root comes first, then its descendants, all with one seen set. A null root gives an empty
// list.
QList<Text> texts(QWidget* root)
{
    QList<Text> out;
    if (!root)
        return out;
    QSet<const QObject*> seen;
    addWidget(out, root, seen);
    for (QWidget* w : root->findChildren<QWidget*>())
        addWidget(out, w, seen);
    // Actions a window owns without adding them to a widget (the context menus' entries).
    addActions(out, root->findChildren<QAction*>(), seen);
    return out;
}

// Strips what may stay in Latin letters, then looks for a word that is left. "Play x16" loses
// "x16" and is English through "Play"; "PTZ %1" comes down to "PTZ", a kept name, and is not.
bool isEnglish(const QString& text, const QStringList& names)
{
    QString t = text;
    // Mnemonics: "(&Y)" after a Korean word, "&" inside an English one.
    t.remove(QRegularExpression(QStringLiteral("\\(&[A-Za-z]\\)")));
    // Has to come after the bracketed mnemonics: done first, it would turn "(&Y)" into "(Y)", and
    // the Y would count as a word.
    t.remove('&');
    // Names go as plain, case-sensitive substrings, in the order given. A name that contains
    // another must come before it, or its remainder stays behind as a word.
    for (const QString& name : names)
        if (!name.isEmpty())
            t.remove(name);
    // File names and patterns, placeholders, speeds.
    t.remove(QRegularExpression(QStringLiteral("[\\w*]*\\.(ssf|ttx|png|jpg|mp4|avi|dat|qm|css|\\*)\\b"),
                                QRegularExpression::CaseInsensitiveOption));
    // Left in, "%n" would count as the word "n".
    t.remove(QRegularExpression(QStringLiteral("%(\\d+|n)")));
    t.remove(QRegularExpression(QStringLiteral("\\bx\\d+\\b")));
    // Digits and dots may stand inside a word but a dot cannot end it: "PM2.5" is matched whole,
    // as the kept names need, and "Open." gives "Open".
    static const QRegularExpression word(QStringLiteral("[A-Za-z](?:[A-Za-z0-9.]*[A-Za-z0-9])?"));
    for (auto it = word.globalMatch(t); it.hasNext();)
        if (!keptNames().contains(it.next().captured()))
            return true;
    return false;
}

QStringList englishLeft(QWidget* root, const QStringList& names)
{
    QStringList left;
    for (const Text& t : texts(root))
        if (isEnglish(t.text, names))
            left << t.where + ": " + t.text;
    return left;
}

// The leading line break puts the first text on a line of its own, below the message's start.
std::string lines(const QStringList& list)
{
    return ("\n" + list.join('\n')).toStdString();
}

} // namespace TextWalker

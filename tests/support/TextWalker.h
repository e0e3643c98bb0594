// Finds the texts a window shows that were left in English: every label, button, action (with
// its sub-menus), tab, group title, item-view header, combo item, tool tip, placeholder and
// window title of a widget and everything below it, hidden ones too (they show later).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <string>

class QWidget;

namespace TextWalker {

struct Text {
    QString where; // object path and what the text is, for the failure message
    QString text;
};

// Every text of root and of all its child widgets and actions.
QList<Text> texts(QWidget* root);

// True when the text holds Latin letters that are not one of the names every language keeps
// (FTP, MP4, PTZ, IP, ... and the given product names), nor a file name, a placeholder, a
// mnemonic or a speed such as x16.
bool isEnglish(const QString& text, const QStringList& names = {});

// "where: text" of each text of root that is English, for EXPECT_THAT(..., IsEmpty()).
QStringList englishLeft(QWidget* root, const QStringList& names = {});

// The list one line a text, for a failure message.
std::string lines(const QStringList& list);

} // namespace TextWalker

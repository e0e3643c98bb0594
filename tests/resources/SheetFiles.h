// The style sheets the build filled in for every look, and how a test reads them.
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <QStringList>

namespace SheetFiles {

// The suffix of each look's sheets: "style<look>.css", "style_schedule_backup<look>.css".
inline const QStringList kLooks = {"", "_vorn", "_lumis", "_solvane", "_light", "_gray"};
inline const char* const kSeparator = "/***Resolution***/";

inline QString path(const QString& stem, const QString& look)
{
    return QStringLiteral(VANTOR_SHEET_DIR "/%1%2.css").arg(stem, look);
}

inline QString read(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

// A look as a test name: "default" for the one without a suffix.
inline std::string lookName(const QString& look)
{
    return look.isEmpty() ? std::string("default") : look.mid(1).toStdString();
}

} // namespace SheetFiles

QT_BEGIN_NAMESPACE
// Test names and failures show a look as its text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE

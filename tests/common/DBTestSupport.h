// Helpers of the database tests: fresh files, raw SQL checks and capture of logged warnings.
#pragma once

#include "CppSQLite3DB.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <string>

namespace DBTest {

// A path in a fresh folder under the temporary home.
QString freshPath(const QString& fileName = QStringLiteral("test.db"));

QByteArray readFile(const QString& path);
void writeFile(const QString& path, const QByteArray& bytes);

// Opens a raw connection for checks that must not go through the code under test.
void openRaw(CppSQLite3DB& db, const QString& path);
QSet<QString> columns(CppSQLite3DB& db, const QString& table);
QSet<QString> tables(CppSQLite3DB& db);
int scalar(CppSQLite3DB& db, const QString& sql);
std::string text(CppSQLite3DB& db, const QString& sql);
// Foreign-key clauses of a table's own create statement.
int foreignKeyCount(CppSQLite3DB& db, const QString& table);

// Collects the warnings logged while it lives.
class WarningCatcher
{
public:
    WarningCatcher();
    ~WarningCatcher();
    QStringList messages() const;
    bool contains(const QString& part) const;
};

} // namespace DBTest

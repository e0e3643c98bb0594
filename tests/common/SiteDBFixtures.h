// Site database files as older versions of the programs left them, with rows in every table.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace SiteDBFixture {

struct Column
{
    QString name;
    QString type;
    int addedAfter; // the column exists in files newer than this version (0: always)
};

struct Table
{
    QString name;
    QVector<Column> columns;
    QStringList constraints;
    int createdAfter; // the table exists in files newer than this version
};

// Every table of the current schema, columns in their order.
const QVector<Table>& currentSchema();

// Writes a file with user_version set to version: the tables and columns of that version,
// a few rows in each table. Sites 1 and 2, channels of site 1, favorite 1 with two cells.
void write(const QString& path, int version);

// Name of site 2, which is made to look like an attack on the SQL.
QString hostileSiteName();

} // namespace SiteDBFixture

// Shared pieces of the settings tests: every key as the settings file documents it, and a
// fixture that starts each test without a settings file.
#pragma once

#include "CConfiguration.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRect>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <variant>
#include <vector>

namespace settingstest {

using TextField = QString CConfiguration::*;
using IntField = int CConfiguration::*;
using BoolField = bool CConfiguration::*;
using RectField = QRect CConfiguration::*;
using Field = std::variant<TextField, IntField, BoolField, RectField>;

// Defaults that depend on the machine rather than on a literal.
enum class Computed { None, Documents, Desktop, ExecutableFolder };

struct KeyInfo {
    const char* group;
    const char* name;
    Field field;
    QVariant def;
    Computed computed = Computed::None;
};

// The 207 keys in file order, written out from the documented key tables (not from the code).
const std::vector<KeyInfo>& allKeys();

// The default a key must load as on this machine.
QVariant expectedDefault(const KeyInfo& key);

// The member's current value as a variant of its type.
QVariant fieldValue(const CConfiguration& c, const Field& field);
void setField(CConfiguration& c, const Field& field, const QVariant& value);

// A value of the key's type that differs from its default, distinct per (index, salt).
QVariant otherValue(const KeyInfo& key, int index, int salt);

inline QString settingsPath() { return CConfiguration::settingsFilePath(); }

// Each file written gets a modification time of its own, so that the settings library never
// mistakes it for the one it read before.
inline void writeFile(const QString& path, const QByteArray& bytes)
{
    static int serial = 0;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
    f.flush();
    f.setFileTime(QDateTime::fromSecsSinceEpoch(1600000000 + ++serial), QFileDevice::FileModificationTime);
}

inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each test gets a home folder of its own: the settings library keeps what it read (and what it
// failed to write) per file path for the whole process.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { useFreshHome(); }
    void TearDown() override
    {
        qputenv("HOME", TestEnvironment::homeDir().toUtf8());
        for (const QString& home : m_homes)
            QDir(home).removeRecursively();
    }

    void useFreshHome()
    {
        m_homes << TestEnvironment::makeTempDir(QStringLiteral("home"));
        qputenv("HOME", m_homes.last().toUtf8());
    }

    static std::unique_ptr<CConfiguration> fresh() { return std::make_unique<CConfiguration>(); }

private:
    QStringList m_homes;
};

} // namespace settingstest

// The translation sources of both programs: every entry is translated (Korean by hand, English as
// its own source), the translations keep what the code relies on, the code holds no text the
// files lack, and the .qm files the build stages beside each program load and translate.
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTranslator>
#include <QXmlStreamReader>

namespace {

struct Entry {
    QString context;
    QString source;
    QString translation;
    QString type; // "", "unfinished", "vanished" or "obsolete"
};

// The text of the element the reader is on; lupdate writes a carriage return as <byte value="xd"/>.
QString readText(QXmlStreamReader& xml)
{
    QString text;
    for (int depth = 1; depth > 0 && !xml.atEnd();) {
        switch (xml.readNext()) {
        case QXmlStreamReader::Characters: text += xml.text(); break;
        case QXmlStreamReader::StartElement:
            ++depth;
            if (xml.name() == QLatin1String("byte"))
                text += QChar(xml.attributes().value(QLatin1String("value")).toString().toUShort(nullptr, 16));
            break;
        case QXmlStreamReader::EndElement: --depth; break;
        default: break;
        }
    }
    return text;
}

QList<Entry> readTs(const QString& path, QString* language, QString* error)
{
    QList<Entry> entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = "cannot open " + path;
        return entries;
    }
    QXmlStreamReader xml(&file);
    QString context;
    Entry entry;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto name = xml.name();
        if (name == QLatin1String("TS")) {
            *language = xml.attributes().value(QLatin1String("language")).toString();
        } else if (name == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (name == QLatin1String("message")) {
            entry = Entry{context, {}, {}, {}};
        } else if (name == QLatin1String("source")) {
            entry.source = readText(xml);
        } else if (name == QLatin1String("translation")) {
            entry.type = xml.attributes().value(QLatin1String("type")).toString();
            entry.translation = readText(xml);
            entries << entry;
        }
    }
    if (xml.hasError())
        *error = path + ": " + xml.errorString();
    return entries;
}

const char* const kFiles[] = {"vantor_len_ko", "vantor_len_en", "dastrim_len_ko", "dastrim_len_en"};

QString tsPath(const char* name)
{
    return QStringLiteral(VANTOR_SOURCE_DIR "/resources/lang/") + name + ".ts";
}

QStringList placeholders(const QString& text)
{
    QStringList found;
    static const QRegularExpression marker(QStringLiteral("%\\d+|&&|\\n|\\r"));
    for (auto it = marker.globalMatch(text); it.hasNext();)
        found << it.next().captured();
    found.sort();
    return found;
}

std::string where(const Entry& e)
{
    return ("[" + e.context + "] " + e.source).toStdString();
}

TEST(TranslationFiles, EveryEntryIsTranslated)
{
    for (const char* name : kFiles) {
        QString language, error;
        const QList<Entry> entries = readTs(tsPath(name), &language, &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        ASSERT_GT(entries.size(), 100) << name;
        const bool korean = QString::fromLatin1(name).endsWith("_ko");
        EXPECT_EQ(language, korean ? "ko" : "en") << name;
        for (const Entry& e : entries) {
            if (e.type == "vanished" || e.type == "obsolete")
                continue;
            EXPECT_NE(e.type, "unfinished") << name << " " << where(e);
            EXPECT_FALSE(e.translation.trimmed().isEmpty()) << name << " " << where(e);
            if (!korean) {
                EXPECT_EQ(e.translation, e.source) << name << " " << where(e);
                continue;
            }
            // What the code fills in or the form shows must survive: %1.., a label's &&, line breaks,
            // and the spaces a text is joined with.
            EXPECT_EQ(placeholders(e.translation), placeholders(e.source)) << name << " " << where(e);
            EXPECT_EQ(e.translation.startsWith(' '), e.source.startsWith(' ')) << name << " " << where(e);
            EXPECT_EQ(e.translation.endsWith(' '), e.source.endsWith(' ')) << name << " " << where(e);
        }
    }
}

// Texts the code compares with what another class wrote, or uses as more than words.
TEST(TranslationFiles, KoreanKeepsWhatTheCodeComparesOrNames)
{
    for (const char* name : {"vantor_len_ko", "dastrim_len_ko"}) {
        QString language, error;
        const QList<Entry> entries = readTs(tsPath(name), &language, &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        // The tiles and the top bar recognise the event text the display tab and the tiles wrote,
        // each in its own context: one word for each in every context.
        QMap<QString, QSet<QString>> events;
        for (const Entry& e : entries) {
            if (e.type == "vanished" || e.type == "obsolete")
                continue;
            if (e.source == "Motion" || e.source == "Sensor" || e.source == "No Data")
                events[e.source] << e.translation;
            // The record-mode tags are matched as they are; "ThumbLabel" is an object name that
            // style sheets select.
            static const QSet<QString> asTheyAre = {"[C]", "[M]", "[S]", "[C+M]", "[C+S]", "[M+S]", "ThumbLabel"};
            if (asTheyAre.contains(e.source)) {
                EXPECT_EQ(e.translation, e.source) << name << " " << where(e);
            }
        }
        for (auto it = events.cbegin(); it != events.cend(); ++it)
            EXPECT_EQ(it.value().size(), 1) << name << " " << it.key().toStdString();
        if (QString::fromLatin1(name).startsWith("vantor")) {
            EXPECT_EQ(events.size(), 3) << name;
        }
    }
}

// A text wrapped for translation in the code but missing from the files fails here: run
// scripts/update-translations and translate what it lists.
TEST(TranslationFiles, TheCodeHasNoTextTheFilesLack)
{
    if (QStandardPaths::findExecutable(QStringLiteral("lupdate")).isEmpty()) {
        if (TestEnvironment::strict())
            FAIL() << "lupdate is missing (qttools5-dev-tools)";
        GTEST_SKIP() << "lupdate is missing";
    }
    const QString out = TestEnvironment::makeTempDir(QStringLiteral("ts"));
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QStringLiteral("bash"), {QStringLiteral(VANTOR_SOURCE_DIR "/scripts/update-translations"),
                                       QStringLiteral("--check"), QStringLiteral("--out"), out});
    ASSERT_TRUE(run.waitForFinished(120000));
    EXPECT_EQ(run.exitCode(), 0) << run.readAll().toStdString();
}

TEST(TranslationFiles, StagedBesideEachProgramAndTranslating)
{
    const struct {
        const char* dir;
        const char* file;
        const char* context;
        const char* source;
        const char* korean;
    } cases[] = {
        {VANTOR_PLAYER_DIR, "vantor_len", "UCDlgConfig", "Configuration", "설정"},
        {VANTOR_PLAYER_DIR, "vantor_len", "UCScreenMenuSub", "Pause", "일시정지"},
        {VANTOR_BACKUP_DIR, "dastrim_len", "UFastBackup", "Channels to Backup", "백업할 채널"},
        {VANTOR_BACKUP_DIR, "dastrim_len", "QPlatformTheme", "OK", "확인"},
    };
    for (const auto& c : cases) {
        const QString folder = QString::fromUtf8(c.dir) + "/res/lang";
        QTranslator ko, en;
        ASSERT_TRUE(ko.load(QString::fromLatin1(c.file) + "_ko", folder)) << folder.toStdString() << " " << c.file;
        ASSERT_TRUE(en.load(QString::fromLatin1(c.file) + "_en", folder)) << folder.toStdString() << " " << c.file;
        EXPECT_EQ(ko.translate(c.context, c.source), QString::fromUtf8(c.korean)) << c.file;
        EXPECT_EQ(en.translate(c.context, c.source), QString::fromUtf8(c.source)) << c.file;
    }
}

} // namespace

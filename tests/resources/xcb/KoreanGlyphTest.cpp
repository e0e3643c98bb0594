// Korean on a real X server: a label with the programs' Korean words, in the player's application
// font and in the backup tool's default font, shows each syllable as a glyph of its own, not as
// the empty box a font draws for a character it lacks (the box is what U+10FFFD, a character no
// font has, draws). Without a Korean font installed (scripts/setup: fonts-nanum) this fails.
#include "CPlayerStartUp.h"
#include "TestEnvironment.h"
#include "XcbDisplay.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QTest>

namespace {

__attribute__((constructor(102))) void checkDisplay()
{
    XcbDisplay::fallBackWhenMissing();
}

// The label as the X server shows it, cut to its ink (dark pixels) and made black and white.
QImage shown(const QString& text, const QFont& font)
{
    QLabel label(text);
    label.setFont(font);
    label.setStyleSheet(QStringLiteral("QLabel { background: white; color: black; padding: 4px; }"));
    label.adjustSize();
    label.show();
    if (!QTest::qWaitForWindowExposed(&label))
        return {};
    QCoreApplication::processEvents();
    const QImage shot = label.screen()->grabWindow(label.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    QRect ink;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (qGray(shot.pixel(x, y)) < 128)
                ink |= QRect(x, y, 1, 1);
    if (ink.isEmpty())
        return QImage();
    QImage cut(ink.size(), QImage::Format_Mono);
    for (int y = 0; y < ink.height(); ++y)
        for (int x = 0; x < ink.width(); ++x)
            cut.setPixel(x, y, qGray(shot.pixel(ink.x() + x, ink.y() + y)) < 128 ? 1 : 0);
    return cut;
}

TEST(KoreanGlyph, SyllablesAreDrawnNotBoxed)
{
    if (XcbDisplay::missing()) {
        if (TestEnvironment::strict())
            FAIL() << "no X display (QT_QPA_PLATFORM=xcb, DISPLAY unset or unreachable)";
        GTEST_SKIP() << "no X display";
    }
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");

    QFont backupFont; // the backup tool sets no font of its own
    backupFont.setPixelSize(14);
    const struct {
        const char* name;
        QFont font;
    } fonts[] = {{"player", CPlayerStartUp::applicationFont()}, {"backup", backupFont}};
    const QString words = QStringLiteral("재생일시정지녹화백업채널저장취소");

    for (const auto& f : fonts) {
        const QImage box = shown(QString::fromUcs4(U"\U0010FFFD"), f.font);
        QList<QImage> glyphs;
        for (const QChar syllable : words) {
            const QImage glyph = shown(QString(syllable), f.font);
            ASSERT_FALSE(glyph.isNull()) << f.name << ": nothing drawn for " << QString(syllable).toStdString();
            EXPECT_TRUE(glyph != box) << f.name << ": " << QString(syllable).toStdString() << " is drawn as the missing-glyph box";
            glyphs << glyph;
        }
        // Boxes look alike; real syllables do not.
        int alike = 0;
        for (int i = 1; i < glyphs.size(); ++i)
            alike += glyphs[i] == glyphs[0] ? 1 : 0;
        EXPECT_LT(alike, glyphs.size() / 2) << f.name << ": the syllables all look the same";

        // The whole label as a user sees it: as wide as its syllables, not as a row of boxes.
        const QImage label = shown(words, f.font);
        ASSERT_FALSE(label.isNull()) << f.name;
        EXPECT_TRUE(label != shown(QString(words.size(), QChar(0xFFFD)), f.font)) << f.name;
    }
}

} // namespace

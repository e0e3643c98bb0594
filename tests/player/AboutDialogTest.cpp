// The about box: its text per branding, the hidden developer line and dragging.
#include "DialogTestSupport.h"

#include "CConfiguration.h"
#include "SettingsGuard.h"
#include "UCDlgAbout.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>

namespace {

// Opens the about dialog under different settings and checks its text, its hidden line and its
// dragging. The fixture keeps the branding code before a test and restores it afterwards, because
// the tests change that global and the dialog reads it while being built. Text is read from the
// browser widget found by its object name, and mouse input goes through the playertest helpers
// with both local and global positions.
class AboutTest : public ::testing::Test {
protected:
    void SetUp() override { m_settings.keep(configuration.oemCode); }
    void TearDown() override { m_settings.restore(); }

    static QTextBrowser* text(UCDlgAbout& dlg) { return dlg.findChild<QTextBrowser*>("teAbout"); }

    // A release follows every press, so the dialog sees complete clicks and no drag is left open
    // between them.
    static void pressTimes(UCDlgAbout& dlg, QPoint at, int times)
    {
        for (int i = 0; i < times; ++i) {
            playertest::pressAt(&dlg, at, dlg.mapToGlobal(at));
            playertest::releaseAt(&dlg, at, dlg.mapToGlobal(at));
        }
    }

private:
    SettingsGuard m_settings;
};

} // namespace

TEST_F(AboutTest, LogoLineFollowsTheBrandingProfile)
{
    const struct {
        int code;
        const char* image;
    } cases[] = {
        {210, ":/OSTREL/images/lumis/logo_text_white.png"}, {200, ":/OSTREL/images/vorn/logo_text_white.png"},
        {840, ":/OSTREL/images/solvane/logo_text.png"},     {850, ":/OSTREL/images/zelt/logo_text.png"},
        {300, ":/OSTREL/images/ferrox/logo_text.png"},      {810, ":/OSTREL/images/logo.png"},
        {0, ":/OSTREL/images/logo.png"},
    };
    for (const auto& c : cases) {
        // The code has to be set before the dialog is constructed, since the text is examined
        // straight afterwards.
        configuration.oemCode = c.code;
        UCDlgAbout dlg(nullptr, Qt::FramelessWindowHint);
        const QString html = text(dlg)->toHtml();
        EXPECT_TRUE(html.contains(QStringLiteral("src=\"%1\"").arg(c.image))) << c.code << html.toStdString();
        // A second image would mean that a branded logo was added to the default one instead of
        // replacing it.
        EXPECT_EQ(html.count("<img"), 1) << c.code;
    }
    // lumis alone is no vorn profile.
    EXPECT_TRUE(UCDlgAbout::logoLine("lumis").contains(":/OSTREL/images/logo.png"));
}

TEST_F(AboutTest, TextGivesVersionRightsAndTheLibrariesOfThisBuild)
{
    UCDlgAbout dlg(nullptr, Qt::FramelessWindowHint);
    const QString plain = text(dlg)->toPlainText();
    EXPECT_TRUE(plain.contains("Version 1.0.1.38")) << plain.toStdString();
    EXPECT_TRUE(plain.contains("All rights reserved."));
    EXPECT_TRUE(plain.contains("Credits"));
    EXPECT_TRUE(plain.contains(QStringLiteral("Qt %1").arg(qVersion())));
    EXPECT_TRUE(plain.contains("FFmpeg "));
    EXPECT_TRUE(plain.contains("Boost "));
    EXPECT_FALSE(plain.contains("New Version"));
    EXPECT_FALSE(plain.contains("Developed by"));
    EXPECT_TRUE(text(dlg)->openExternalLinks());
    auto* update = dlg.findChild<QPushButton*>("pbStartUpdate");
    ASSERT_TRUE(update);
    EXPECT_FALSE(update->isEnabled());
}

TEST_F(AboutTest, SixteenCornerPressesRevealTheDeveloperLine)
{
    UCDlgAbout dlg(nullptr, Qt::FramelessWindowHint);
    dlg.show();
    // Without the multiline option, $ matches at the end of the whole text, so the ampersand must
    // be its last visible character.
    auto developed = [&] { return text(dlg)->toPlainText().contains(QRegularExpression("Developed by\\s+&\\s*$")); };

    // Presses outside the 10 x 10 corner do not count.
    pressTimes(dlg, {10, 0}, 20);
    pressTimes(dlg, {0, 10}, 20);
    pressTimes(dlg, {200, 150}, 20);
    EXPECT_FALSE(developed());

    // 8 and 7 presses make 15, one short of the reveal; the press at (5, 5) is the sixteenth. (9,
    // 9) is the furthest point that still counts, and the 60 presses before it must have added
    // nothing.
    pressTimes(dlg, {9, 9}, 8);
    pressTimes(dlg, {0, 0}, 7);
    EXPECT_FALSE(developed());
    pressTimes(dlg, {5, 5}, 1);
    EXPECT_TRUE(developed());
    // Every later press anywhere keeps it.
    pressTimes(dlg, {200, 150}, 1);
    EXPECT_TRUE(developed());
    // The press after the reveal must not append the line a second time.
    EXPECT_EQ(text(dlg)->toPlainText().count("Developed by"), 1);
    // An empty developer text never shows the line.
    dlg.setAboutText(QString());
    EXPECT_FALSE(developed());

    // A new opening counts from zero.
    UCDlgAbout again(nullptr, Qt::FramelessWindowHint);
    again.show();
    pressTimes(again, {0, 0}, 1);
    EXPECT_FALSE(text(again)->toPlainText().contains("Developed by"));
}

TEST_F(AboutTest, DraggingKeepsTheGrabbedPointUnderTheCursor)
{
    UCDlgAbout dlg(nullptr, Qt::FramelessWindowHint);
    dlg.move(50, 50);
    dlg.show();
    // The grab is 30 right and 20 below the window's corner, so a cursor at (330, 220) puts the
    // corner at (300, 200).
    playertest::pressAt(&dlg, {30, 20}, dlg.pos() + QPoint(30, 20));
    playertest::dragTo(&dlg, {30, 20}, {330, 220});
    EXPECT_EQ(dlg.pos(), QPoint(300, 200));
}

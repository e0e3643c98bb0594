// The file conversion page: its branding background and its two buttons, which do nothing yet.
#include "CConfiguration.h"
#include "SettingsGuard.h"
#include "UFileConvert.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPixmap>

TEST(FileConvertPage, PreviewPictureFollowsTheBranding)
{
    // The names match as parts of the profile, not as a whole: tarn is found at the end of
    // vorn_tarn and vorn at the start of vorn_lumis. A profile with none of them, such as
    // standard, gets the picture directly under images.
    const struct { const char* profile; const char* style; } cases[] = {
        {"tarn", "image: url(:/OSTREL/images/tarnow/blank_720.png);"},
        {"vorn_tarn", "image: url(:/OSTREL/images/tarnow/blank_720.png);"}, // tarn is tested first
        {"vorn", "image: url(:/OSTREL/images/vorn/blank_720.png);"},
        {"vorn_lumis", "image: url(:/OSTREL/images/vorn/blank_720.png);"},
        {"solvane", "image: url(:/OSTREL/images/solvane/blank_720.png);"},
        {"Tarn", "image: url(:/OSTREL/images/blank_720.png);"}, // case-sensitive
        {"standard", "image: url(:/OSTREL/images/blank_720.png);"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UFileConvert::previewStyleSheet(c.profile).toStdString(), c.style) << c.profile;
}

TEST(FileConvertPage, BuiltFromTheBrandingAndItsButtonsChangeNothing)
{
    SettingsGuard settings;
    // Kept before the loop first assigns oemCode, so the guard holds the value from before this
    // test.
    settings.keep(configuration.oemCode);
    for (int oem : {810, 200, 840, 0}) {
        SCOPED_TRACE(oem);
        // Must come before the page is built, because the constructor takes the style sheets from
        // the current branding.
        configuration.oemCode = oem;
        UFileConvert page;
        const QString style = UFileConvert::previewStyleSheet(configuration.getOEMString(-1));
        EXPECT_EQ(page.form().wgOriginalFile->styleSheet(), style);
        EXPECT_EQ(page.form().wgConvertFile->styleSheet(), style);
        EXPECT_EQ(page.size(), QSize(776, 504));

        // Counted before the clicks: a dialog left open would raise the number of top-level
        // widgets, an object added to the page the number of children.
        const int windows = QApplication::topLevelWidgets().size();
        const int children = page.findChildren<QObject*>().size();
        page.form().pbOpenFile->click();
        page.form().pbConvert->click();
        page.form().pushButton_3->click();
        EXPECT_EQ(QApplication::topLevelWidgets().size(), windows);
        EXPECT_EQ(page.findChildren<QObject*>().size(), children);
        EXPECT_EQ(page.form().wgOriginalFile->styleSheet(), style);
        // The pictures are not part of the repository: drawing without them must still work.
        EXPECT_FALSE(page.grab().isNull());
    }
}

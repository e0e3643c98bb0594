// The close question: its option, stored only when the close is confirmed, and the branding logo.
#include "DialogTestSupport.h"

#include "CConfiguration.h"
#include "TestEnvironment.h"
#include "UCDlgClose.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <functional>

namespace {

// A parent window that counts the close events it receives. Merely hiding it would also make it
// invisible, so the count is what shows that the dialog closed it, and how often.
class ClosedWindow : public QWidget {
public:
    int closes = 0;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        ++closes;
        // The base handler leaves the event accepted, so close() goes on to hide the window, which
        // the tests check as well.
        QWidget::closeEvent(event);
    }
};

// Each test writes its settings file in a home folder of its own.
class CloseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // HOME has to point at the new folder before the settings are loaded or saved. CLOSE_ASK
        // is stored as false, so a true found in the file later must have come from the dialog.
        m_home = TestEnvironment::makeTempDir(QStringLiteral("home"));
        qputenv("HOME", m_home.toUtf8());
        m_settings.loadSettings();
        m_settings.CLOSE_ASK = false;
        m_settings.saveSettings();
    }
    void TearDown() override
    {
        qputenv("HOME", TestEnvironment::homeDir().toUtf8());
        QDir(m_home).removeRecursively();
    }

    // What the settings file holds, read by a settings object of its own.
    static std::unique_ptr<CConfiguration> fromFile()
    {
        auto c = std::make_unique<CConfiguration>();
        c->loadSettings();
        return c;
    }

    // Finds a control by its object name. An unknown name records a failure and still returns
    // null, and callers use the pointer at once, so the names here must follow the form.
    template <class T> static T* child(UCDlgClose& dlg, const char* name)
    {
        T* w = dlg.findChild<T*>(name);
        EXPECT_TRUE(w) << name;
        return w;
    }

    CConfiguration m_settings;

private:
    QString m_home;
};

} // namespace

TEST_F(CloseTest, OptionStartsFromTheSetting)
{
    for (bool ask : {false, true}) {
        m_settings.CLOSE_ASK = ask;
        ClosedWindow window;
        UCDlgClose dlg(&m_settings, &window, Qt::CustomizeWindowHint | Qt::FramelessWindowHint);
        EXPECT_EQ(child<QCheckBox>(dlg, "cbAutoClose")->isChecked(), ask);
        EXPECT_EQ(child<QLabel>(dlg, "labelTopLogo")->text(), appName2);
        EXPECT_EQ(child<QLabel>(dlg, "lbClose")->text(), "Are you sure you want to close?");
    }
}

// Confirming re-reads the file first: settings changed in memory and not saved do not reach it.
TEST_F(CloseTest, ConfirmingStoresTheOptionAndClosesTheWindow)
{
    // The file holds false at first, so the true round shows that the option gets written. The
    // false round starts with true in the file, left by the round before; ending with false shows
    // that the tick is applied after the file is re-read.
    for (bool tick : {true, false}) {
        ClosedWindow window;
        window.show();
        // 99 exists only in memory while the file holds 5. Finding 5 in both places afterwards
        // shows that the re-read came before the save.
        m_settings.SEQUENCE = 99;
        m_settings.CLOSE_ASK = false;
        UCDlgClose dlg(&m_settings, &window, Qt::CustomizeWindowHint | Qt::FramelessWindowHint);
        child<QCheckBox>(dlg, "cbAutoClose")->setChecked(tick);
        dlg.show();
        QTest::mouseClick(child<QPushButton>(dlg, "pbCloseOk"), Qt::LeftButton);

        EXPECT_EQ(dlg.result(), QDialog::Accepted) << tick;
        EXPECT_FALSE(dlg.isVisible()) << tick;
        EXPECT_EQ(window.closes, 1) << tick;
        EXPECT_FALSE(window.isVisible()) << tick;
        EXPECT_EQ(m_settings.CLOSE_ASK, tick);
        EXPECT_EQ(m_settings.SEQUENCE, 5) << tick;
        const auto stored = fromFile();
        EXPECT_EQ(stored->CLOSE_ASK, tick);
        EXPECT_EQ(stored->SEQUENCE, 5);
    }
}

TEST_F(CloseTest, CancellingChangesNothingEvenWithTheOptionTicked)
{
    const struct {
        const char* name;
        std::function<void(UCDlgClose&)> cancel;
    } cases[] = {
        {"close icon", [](UCDlgClose& d) { QTest::mouseClick(child<QPushButton>(d, "pbCloseCancel"), Qt::LeftButton); }},
        {"escape", [](UCDlgClose& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
    };
    for (const auto& c : cases) {
        ClosedWindow window;
        window.show();
        // If cancelling re-read the file, this 99 would turn back into the stored value, so it
        // must still be there at the end.
        m_settings.SEQUENCE = 99;
        UCDlgClose dlg(&m_settings, &window, Qt::CustomizeWindowHint | Qt::FramelessWindowHint);
        child<QCheckBox>(dlg, "cbAutoClose")->setChecked(true);
        dlg.show();
        c.cancel(dlg);
        // Rejected is 0, which is also the result of a dialog that has not finished yet. The
        // visibility check below is what shows that it closed.
        EXPECT_EQ(dlg.result(), QDialog::Rejected) << c.name;
        EXPECT_FALSE(dlg.isVisible()) << c.name;
        EXPECT_EQ(window.closes, 0) << c.name;
        EXPECT_FALSE(m_settings.CLOSE_ASK) << c.name;
        EXPECT_EQ(m_settings.SEQUENCE, 99) << c.name;
        EXPECT_FALSE(fromFile()->CLOSE_ASK) << c.name;
    }
}

TEST_F(CloseTest, ConfirmingWithoutAParentWindowOnlyStoresTheOption)
{
    UCDlgClose dlg(&m_settings, nullptr, Qt::FramelessWindowHint);
    child<QCheckBox>(dlg, "cbAutoClose")->setChecked(true);
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(fromFile()->CLOSE_ASK);
}

TEST_F(CloseTest, BrandingLogo)
{
    // An empty path does not by itself hide the logo: 810 and 850 both give one, but only 810
    // hides the label, while 850 keeps the form's picture.
    const struct {
        int code;
        const char* logo; // empty: the form's own picture
        bool hidden;
    } cases[] = {
        {210, ":/OSTREL/images/lumis/lumis_logo_64.png", false},
        {200, ":/OSTREL/images/vorn/drav_logo_64.png", false},
        {840, ":/OSTREL/images/solvane/SOLVANE_icon_64.png", false},
        {300, ":/OSTREL/images/ferrox/ferrox_logo_64.png", false},
        {810, "", true},
        {850, "", false},
        {0, "", false},
    };
    for (const auto& c : cases) {
        m_settings.oemCode = c.code;
        EXPECT_EQ(UCDlgClose::logoPath(m_settings.getOEMString(-1)), c.logo) << c.code;
        ClosedWindow window;
        UCDlgClose dlg(&m_settings, &window, Qt::FramelessWindowHint);
        dlg.show();
        auto* logo = child<QLabel>(dlg, "lbCloseLogo");
        EXPECT_EQ(logo->isHidden(), c.hidden) << c.code;
        // The branding's picture, or the form's own.
        const QImage picture(*c.logo ? QString::fromLatin1(c.logo) : QStringLiteral(":/OSTREL/images/ostrel_logo_64.png"));
        // A picture that failed to load has an empty size and would match an empty label, so the
        // loop must not go on without one.
        ASSERT_FALSE(picture.isNull()) << c.code;
        EXPECT_EQ(logo->pixmap(Qt::ReturnByValue).size(), picture.size()) << c.code;
    }
    EXPECT_TRUE(UCDlgClose::logoPath("lumis").isEmpty());
}

TEST_F(CloseTest, DraggingKeepsTheGrabbedPointUnderTheCursor)
{
    ClosedWindow window;
    UCDlgClose dlg(&m_settings, &window, Qt::FramelessWindowHint);
    dlg.move(40, 40);
    dlg.show();
    // The grab is 12,8 inside the dialog, at 52,48 on the screen. With the cursor at 212,108 the
    // corner belongs at 212-12, 108-8, which is 200,100.
    playertest::pressAt(&dlg, {12, 8}, dlg.pos() + QPoint(12, 8));
    playertest::dragTo(&dlg, {12, 8}, {212, 108});
    EXPECT_EQ(dlg.pos(), QPoint(200, 100));
}

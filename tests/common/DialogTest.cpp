// The modal message box of showDialog, answered by a timer so that no test waits on it.
#include "CConfiguration.h"
#include "SettingsGuard.h"
#include "UCWidgetUtility.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {

// Hidden boxes are skipped, because a top-level widget can exist without being on screen.
QMessageBox* visibleBox()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            return box;
    return nullptr;
}

// Runs showDialog; once its box is up, inspect(box) runs and answers it. A box still open after
// five seconds is closed and counts as a failure.
int runDialog(const QString& title, const QString& text, int type, std::function<void(QMessageBox*)> inspect,
              bool* appeared = nullptr)
{
    // showDialog blocks in the event loop of the modal box, so the box can only be reached from a
    // timer that fires inside that loop. The locals captured by reference stay alive because this
    // function does not return before showDialog does.
    bool seen = false;
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QMessageBox* box = visibleBox();
        if (box && !seen) {
            // Set before inspect runs, so a timeout arriving while inspect handles events cannot
            // answer the box twice.
            seen = true;
            inspect(box);
        } else if (box && clock.elapsed() > 5000) {
            ADD_FAILURE() << "message box left open";
            // Ends the modal loop; otherwise showDialog would never return and the test run would
            // hang.
            box->done(0);
        }
    });
    poll.start();
    const int result = UCWidgetUtility::showDialog(title, text, type);
    poll.stop();
    if (appeared)
        *appeared = seen;
    return result;
}

} // namespace

// Types outside 1 to 3 must return 0 without opening a box.
TEST(ShowDialog, UnknownTypesShowNothing)
{
    for (int type : {0, 4, -1, 99}) {
        // Starts as true, so the check below passes only if runDialog really reported that no box
        // was seen.
        bool appeared = true;
        EXPECT_EQ(runDialog("t", "x", type, [](QMessageBox* box) { box->done(0); }, &appeared), 0) << type;
        EXPECT_FALSE(appeared) << type;
    }
}

// Type 2 asks a question with Yes as the default. The result must be the value of the button
// clicked, so both answers are tried.
TEST(ShowDialog, QuestionReturnsTheButtonPressed)
{
    const struct { QMessageBox::StandardButton press; } cases[] = {{QMessageBox::Yes}, {QMessageBox::No}};
    for (const auto& c : cases) {
        const int result = runDialog("Close Channel(s)", "Do you want to close the selected channel(s)?", 2,
                                     [&](QMessageBox* box) {
                                         EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
                                         EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Yes));
                                         EXPECT_EQ(box->icon(), QMessageBox::Question);
                                         box->button(c.press)->click();
                                     });
        EXPECT_EQ(result, c.press);
    }
}

// Types 1 and 3 build the same box and differ only in the icon. The message goes into the
// informative text, while the main text stays empty.
TEST(ShowDialog, InformationAndPlainBoxesHaveOneOkButton)
{
    SettingsGuard settings;
    settings.set(configuration.styleSheetText, "QMessageBox { background: rgb(1,2,3); }");
    for (int type : {1, 3}) {
        const int result = runDialog("DRAVEL", "Access is denied. You do not have permission.", type,
                                     [&](QMessageBox* box) {
            EXPECT_EQ(box->windowTitle(), "DRAVEL");
            EXPECT_EQ(box->informativeText(), "Access is denied. You do not have permission.");
            EXPECT_TRUE(box->text().isEmpty());
            EXPECT_EQ(box->styleSheet(), configuration.styleSheetText);
            EXPECT_TRUE(box->windowFlags() & Qt::WindowStaysOnTopHint);
            EXPECT_TRUE(box->windowFlags() & Qt::CustomizeWindowHint);
            EXPECT_FALSE(box->windowFlags() & Qt::WindowCloseButtonHint);
            EXPECT_GE(box->width(), 320);
            EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
            EXPECT_EQ(box->icon(), type == 1 ? QMessageBox::Information : QMessageBox::NoIcon);
            // A failed ASSERT leaves only this lambda, before the click. The box then stays open
            // until the timer in runDialog closes it after five seconds.
            ASSERT_EQ(box->buttons().size(), 1);
            box->buttons().first()->click();
        });
        EXPECT_EQ(result, QMessageBox::Ok) << type;
    }
}

// The wait window: its progress bar, the cancel by the loading picture, and the count-down step.
#include "CTimeoutMsg.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <functional>

// Drives one CTimeoutMsg per case through its public calls and through simulated clicks and keys,
// then reads back its state, its child widgets and its signals. Ending the wait by accept or
// reject hides the dialog and puts the bar back to its minimum. A cancel, whatever its source,
// comes out as signalCancel. The tests call slotOneSecTimer() themselves, so no test waits for
// real seconds to pass.
TEST(WaitDialog, IsAFramelessTranslucentPictureWithoutText)
{
    // Declared before the dialog so that it is destroyed after it: a QObject parent deletes the
    // children it still has, which must not happen to a dialog on the stack.
    QWidget owner;
    CTimeoutMsg dlg("Wait...", 20, &owner);
    EXPECT_TRUE(dlg.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(dlg.windowFlags() & Qt::CustomizeWindowHint);
    EXPECT_TRUE(dlg.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(dlg.windowModality(), Qt::NonModal);
    EXPECT_FALSE(dlg.isLoadingImage());
    EXPECT_TRUE(dlg.isProgressBar());
    EXPECT_EQ(dlg.message(), "Wait...");
    EXPECT_EQ(dlg.remainingSeconds(), 20);

    dlg.show();
    // The message is kept, never shown.
    EXPECT_TRUE(dlg.findChildren<QLabel*>().isEmpty());
    EXPECT_TRUE(dlg.cancelButton->text().isEmpty());
    EXPECT_FALSE(dlg.progressBar->isTextVisible());
    EXPECT_TRUE(dlg.progressBar->isVisible());
    EXPECT_EQ(dlg.progressBar->minimum(), 0);
    EXPECT_EQ(dlg.progressBar->maximum(), 10);
    EXPECT_EQ(dlg.progressBar->value(), 0);
    // Nothing starts the count-down.
    EXPECT_FALSE(dlg.isCountingDown());
}

TEST(WaitDialog, LoadingPictureFollowsItsSwitch)
{
    CTimeoutMsg dlg("Wait...", 20, nullptr);
    // A child widget's isVisible() is true only while its window is shown, so the checks on the
    // button need the dialog up first.
    dlg.show();
    // The second true proves that the picture comes back after having been switched off.
    for (bool on : {true, false, true}) {
        dlg.setLoadingImage(on);
        EXPECT_EQ(dlg.isLoadingImage(), on);
        EXPECT_EQ(dlg.cancelButton->isVisible(), on);
    }
}

TEST(WaitDialog, ProgressBar)
{
    CTimeoutMsg dlg("Wait...", 20, nullptr);
    dlg.show();

    dlg.setProgressBarRange(0, 8);
    dlg.setProgressBarValue(5);
    dlg.setProgressBar(false);
    EXPECT_FALSE(dlg.isProgressBar());
    EXPECT_FALSE(dlg.progressBar->isVisible());
    EXPECT_EQ(dlg.progressBar->value(), 0);

    // A new range shows the bar again at its start; the switch itself stays off.
    dlg.setProgressBarRange(0, 4);
    EXPECT_TRUE(dlg.progressBar->isVisible());
    EXPECT_EQ(dlg.progressBar->value(), 0);
    EXPECT_EQ(dlg.progressBar->maximum(), 4);
    EXPECT_FALSE(dlg.isProgressBar());

    // With a minimum other than zero, a bar that starts at its minimum can be told from one that
    // starts at zero.
    dlg.setProgressBarRange(3, 9);
    EXPECT_EQ(dlg.progressBar->value(), 3);
    dlg.setProgressBarValue(7);
    EXPECT_EQ(dlg.progressBar->value(), 7);

    // Switching the bar on keeps the value, here 7, whereas switching it off above took the value
    // from 5 back to 0.
    dlg.setProgressBar(true);
    EXPECT_TRUE(dlg.isProgressBar());
    EXPECT_TRUE(dlg.progressBar->isVisible());
    EXPECT_EQ(dlg.progressBar->value(), 7);
}

TEST(WaitDialog, EndingLeavesTheBarAtItsMinimumAndKeepsTheRangeForTheNextUse)
{
    const struct {
        const char* name;
        std::function<void(CTimeoutMsg&)> end;
        int result;
        int cancels;
    } cases[] = {
        {"accept", [](CTimeoutMsg& d) { d.accept(); }, QDialog::Accepted, 0},
        {"reject", [](CTimeoutMsg& d) { d.reject(); }, QDialog::Rejected, 1},
    };
    for (const auto& c : cases) {
        CTimeoutMsg dlg("Wait...", 20, nullptr);
        QSignalSpy cancel(&dlg, &CTimeoutMsg::signalCancel);
        dlg.show();
        // After the end the value must be 2, the minimum, and neither the 5 set next nor 0.
        dlg.setProgressBarRange(2, 6);
        dlg.setProgressBarValue(5);
        c.end(dlg);
        EXPECT_FALSE(dlg.isVisible()) << c.name;
        EXPECT_EQ(dlg.result(), c.result) << c.name;
        EXPECT_EQ(dlg.progressBar->value(), 2) << c.name;
        EXPECT_EQ(cancel.count(), c.cancels) << c.name;

        dlg.show();
        EXPECT_EQ(dlg.progressBar->minimum(), 2) << c.name;
        EXPECT_EQ(dlg.progressBar->maximum(), 6) << c.name;
    }
}

// The owner answers a cancel by closing the dialog, as the main window does: every way of
// cancelling hides the dialog and reports one cancel.
TEST(WaitDialog, EveryCancelIsReportedOnceEvenWhenTheOwnerClosesTheDialog)
{
    const struct {
        const char* name;
        std::function<void(CTimeoutMsg&)> cancel;
    } cases[] = {
        {"click on the picture", [](CTimeoutMsg& d) { QTest::mouseClick(d.cancelButton, Qt::LeftButton); }},
        {"escape", [](CTimeoutMsg& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"close", [](CTimeoutMsg& d) { d.close(); }},
    };
    for (const auto& c : cases) {
        CTimeoutMsg dlg("Wait...", 20, nullptr);
        // The first case clicks the button, which is visible only while the loading picture is on.
        dlg.setLoadingImage(true);
        int cancels = 0;
        QObject::connect(&dlg, &CTimeoutMsg::signalCancel, [&] {
            ++cancels;
            // Runs inside the emission of the signal. QDialog turns close() on a visible dialog
            // into reject(), so a cancel emitted before hiding would come round again and be
            // counted twice.
            dlg.close();
        });
        QSignalSpy timeout(&dlg, &CTimeoutMsg::signalTimeout);
        dlg.show();
        c.cancel(dlg);
        EXPECT_EQ(cancels, 1) << c.name;
        EXPECT_FALSE(dlg.isVisible()) << c.name;
        EXPECT_EQ(dlg.result(), QDialog::Rejected) << c.name;
        EXPECT_EQ(timeout.count(), 0) << c.name;

        // Closing the hidden dialog again reports nothing.
        dlg.close();
        EXPECT_EQ(cancels, 1) << c.name;
    }
}

TEST(WaitDialog, CountDownEndsTheWaitAtZero)
{
    // Three seconds need three steps: 3 to 2 to 1 leaves the window open, and the step to 0 ends
    // the wait.
    CTimeoutMsg dlg("Wait...", 3, nullptr);
    QSignalSpy timeout(&dlg, &CTimeoutMsg::signalTimeout);
    QSignalSpy cancel(&dlg, &CTimeoutMsg::signalCancel);
    dlg.show();
    dlg.slotOneSecTimer();
    dlg.slotOneSecTimer();
    EXPECT_EQ(dlg.remainingSeconds(), 1);
    EXPECT_EQ(timeout.count(), 0);
    EXPECT_TRUE(dlg.isVisible());

    // This one step sends both signals, so an owner connected to both hears a timeout and a cancel
    // for the same wait.
    dlg.slotOneSecTimer();
    EXPECT_EQ(timeout.count(), 1);
    EXPECT_FALSE(dlg.isVisible());
    // Closing a visible wait window is a cancel.
    EXPECT_EQ(cancel.count(), 1);
}

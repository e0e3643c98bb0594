// Self-closing messages and the wait dialog of the main window, driven by its signals and by
// those of its display tabs.
#include "MainWindowFixture.h"

#include "CTimeoutMsg.h"
#include "UCDisplayFrame.h"
#include "UCMsgBox.h"

#include <QSignalSpy>

using playertest::MainWindowTest;

namespace {

QPoint centredOn(const QRect& g, const QWidget* w)
{
    return QPoint((g.left() + g.right()) / 2 - w->width() / 2, (g.top() + g.bottom()) / 2 - w->height() / 2);
}

} // namespace

TEST_F(MainWindowTest, AMessageIsCentredAndHidesAfterItsSeconds)
{
    window->move(40, 30);
    UCMsgBox* box = window->messageBox();
    ASSERT_NE(box, nullptr);
    emit window->signalAutoCloseMessage("Player", "Something happened", 3, QString());
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(box->isShowing());
    EXPECT_EQ(box->pos(), centredOn(window->geometry(), box));
    EXPECT_EQ(box->labelTopLogo->text(), "Player");
    EXPECT_EQ(box->lbMsg->text(), "Something happened");
    EXPECT_TRUE(box->pbMsgFunction->isHidden());
    EXPECT_TRUE(box->isCountingDown());
    EXPECT_EQ(box->tickInterval(), 1000);
    // The box's own one-second ticks, driven by the test.
    box->slotOneSecTimer();
    box->slotOneSecTimer();
    EXPECT_TRUE(box->isVisible());
    box->slotOneSecTimer();
    EXPECT_FALSE(box->isVisible());
    EXPECT_FALSE(box->isCountingDown());
}

TEST_F(MainWindowTest, AMessageWithoutSecondsStaysAndTheLastMessageWins)
{
    UCMsgBox* box = window->messageBox();
    emit window->signalAutoCloseMessage("First", "one", 5, QString());
    emit window->signalAutoCloseMessage("Second", "two", -1, QString());
    EXPECT_EQ(box->labelTopLogo->text(), "Second");
    EXPECT_EQ(box->lbMsg->text(), "two");
    EXPECT_FALSE(box->isCountingDown());
    EXPECT_EQ(box->remainingSeconds(), -1);
    EXPECT_TRUE(box->isVisible());
    // Invoked by name with only title and text, the seconds default to 10.
    ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), "slotShowMessageBox", Q_ARG(QString, "T"), Q_ARG(QString, "x")));
    EXPECT_EQ(box->remainingSeconds(), 10);
    EXPECT_EQ(box->pbMsgFunction->text(), "OK");
}

TEST_F(MainWindowTest, TheImageMaskingButtonOpensTheEditorOnTheLastCapture)
{
    UCMsgBox* box = window->messageBox();
    UCDisplayFrame* tab = window->currentDisplay();
    // A tab's message reaches the box through the window.
    emit tab->signalAutoCloseMessage("Capture", "Capture image success", 5, "Image Masking");
    EXPECT_TRUE(box->isVisible());
    EXPECT_FALSE(box->pbMsgFunction->isHidden());
    EXPECT_EQ(box->pbMsgFunction->text(), "Image Masking");

    // No capture saved yet: nothing opens.
    box->pbMsgFunction->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialogs.empty());

    emit tab->signalMaskingSendPath("/captures/1_2_ch01.png");
    EXPECT_EQ(window->maskingPath(), "/captures/1_2_ch01.png");
    emit tab->signalAutoCloseMessage("Capture", "Capture image success", 5, "Image Masking");
    QSignalSpy messages(window.get(), &Vantor::signalAutoCloseMessage);
    dialogAnswer = QDialog::Accepted;
    box->pbMsgFunction->click();
    // The editor opens once the box has closed.
    ASSERT_TRUE(playertest::waitUntil([&] { return !dialogs.empty(); }));
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0], "UCDlgCaptureMasking");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0][0].toString(), "Player Capture Masking");
    EXPECT_EQ(messages[0][1].toString(), "Masking image success");
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->lbMsg->text(), "Masking image success");
    EXPECT_EQ(window->maskingPath(), "/captures/1_2_ch01.png");
}

TEST_F(MainWindowTest, TheWaitDialogFollowsTheWindowsAndTheTabsSignals)
{
    window->move(60, 50);
    CTimeoutMsg* wait = window->waitDialog();
    ASSERT_NE(wait, nullptr);
    EXPECT_FALSE(wait->isVisible());
    emit window->signalLoadingDialogOpen();
    EXPECT_TRUE(wait->isVisible());
    EXPECT_TRUE(wait->isLoadingImage());
    EXPECT_EQ(wait->pos(), centredOn(window->geometry(), wait));

    UCDisplayFrame* tab = window->currentDisplay();
    emit tab->signalLoadingSetRange(2, 9);
    EXPECT_TRUE(wait->isProgressBar());
    EXPECT_EQ(wait->progressBar->minimum(), 2);
    EXPECT_EQ(wait->progressBar->maximum(), 9);
    EXPECT_EQ(wait->progressBar->value(), 2);
    emit tab->signalLoadingSetValue(5);
    EXPECT_EQ(wait->progressBar->value(), 5);
    emit tab->signalLoadingDialogClose();
    EXPECT_FALSE(wait->isVisible());
    emit tab->signalLoadingDialogOpen();
    EXPECT_TRUE(wait->isVisible());

    // A cancel on the dialog is told to everyone who waits on it.
    QSignalSpy closed(window.get(), &Vantor::signalLoadingDialogClose);
    wait->reject();
    EXPECT_EQ(closed.size(), 1);
    EXPECT_FALSE(wait->isVisible());
}

TEST_F(MainWindowTest, ShowingRunsTheStartUpProgressForTwentyTicks)
{
    QSignalSpy range(window.get(), &Vantor::signalLoadingSetRange);
    QSignalSpy value(window.get(), &Vantor::signalLoadingSetValue);
    QSignalSpy closed(window.get(), &Vantor::signalLoadingDialogClose);
    window->show();
    EXPECT_TRUE(window->waitDialog()->isVisible());
    // The ticks are driven by the test; the window's own timer would run them every 100 ms.
    for (int tick = 0; tick < 20; ++tick)
        window->slotMsgTimer();
    ASSERT_EQ(range.size(), 1);
    EXPECT_EQ(range[0][0].toInt(), 0);
    EXPECT_EQ(range[0][1].toInt(), 20);
    EXPECT_EQ(value.size(), 19);
    EXPECT_EQ(value.last()[0].toInt(), 19);
    EXPECT_TRUE(closed.isEmpty());
    EXPECT_TRUE(window->waitDialog()->isVisible());
    window->slotMsgTimer(); // the 21st tick
    // Closing the dialog cancels it, which is told once more.
    EXPECT_FALSE(closed.isEmpty());
    EXPECT_FALSE(window->waitDialog()->isVisible());
    EXPECT_EQ(window->messageCount(), 1);
    // A later show starts from 1 and sets no new range.
    window->slotMsgTimer();
    EXPECT_EQ(range.size(), 1);
    EXPECT_EQ(value.last()[0].toInt(), 1);
}

TEST_F(MainWindowTest, TheStartUpProgressEndsByItselfAfterTheWindowIsShown)
{
    window->show();
    ASSERT_TRUE(playertest::waitUntil([&] { return !window->waitDialog()->isVisible(); }, 10000));
    EXPECT_EQ(window->messageCount(), 1);
}

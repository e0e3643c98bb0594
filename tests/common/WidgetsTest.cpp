// The self-closing message box and the one-direction resize grip, on the offscreen platform.
#include "CConfiguration.h"
#include "UCMsgBox.h"
#include "UCSizeGrip.h"
#include "SettingsGuard.h"
#include "UCWidgetUtility.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// Drives the message box, the resize grip and the modal dialog with Qt events and direct calls,
// then checks what they show, emit and measure. Box tests call showMessage, then pass seconds by
// calling slotOneSecTimer or click a button, and read the outcome from accessors and signal spies.
// Grip tests build a GripWindow and send mouse events whose screen positions decide the new window
// size. The text tests compare the space a text needs in the label's font with the space the label
// has.
void sendMouse(QWidget* target, QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    const QPointF screen = target->mapToGlobal(local);
    // Derived from the screen point, so the local, window and screen positions of the event all
    // name the same spot.
    const QPointF window = target->window()->mapFromGlobal(screen.toPoint());
    QMouseEvent event(type, QPointF(local), window, screen, button, buttons, Qt::NoModifier);
    // sendEvent delivers synchronously: the handler has returned before event leaves the stack,
    // and callers can check the result at once.
    QApplication::sendEvent(target, &event);
}

} // namespace

TEST(MessageBox, StartsHiddenWithTheForm)
{
    UCMsgBox box;
    EXPECT_FALSE(box.isVisible());
    EXPECT_FALSE(box.isShowing());
    EXPECT_FALSE(box.isCountingDown());
    // Before any message the remaining time already equals the default timeout, although no count
    // is running.
    EXPECT_EQ(box.remainingSeconds(), 15);
    EXPECT_EQ(box.timeoutSeconds(), 15);
    EXPECT_TRUE(box.message().isEmpty());
    EXPECT_EQ(box.objectName(), "ucmsgbox");
    EXPECT_EQ(box.windowTitle(), "Message");
    EXPECT_EQ(box.pbOk->text(), "OK");
    // isHidden reads the button's own flag. isVisible would be false for every child here, because
    // the box itself is not shown.
    EXPECT_TRUE(box.pbMsgFunction->isHidden());
    EXPECT_EQ(box.lbLogo->text(), appName2);
    EXPECT_TRUE(box.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(box.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(box.isModal());
    EXPECT_EQ(box.size(), QSize(450, 154));
}

TEST(MessageBox, LogoStyleFollowsBrandingThenSkin)
{
    // Branding wins over skin: vorn_lumis keeps its colour for skins 1 and 0. The skin decides for
    // the other profiles, so standard is rgb(0,129,210) with skin 1 and rgb(241,92,34) with 0 or
    // 2.
    const struct { const char* profile; int skin; const char* colour; } cases[] = {
        {"solvane", 1, "rgb(33,167,211)"},
        {"vorn_lumis", 1, "rgb(252,210,13)"},
        {"vorn_lumis", 0, "rgb(252,210,13)"},
        {"standard", 1, "rgb(0,129,210)"},
        {"ferrox", 1, "rgb(0,129,210)"},
        {"standard", 0, "rgb(241,92,34)"},
        {"standard", 2, "rgb(241,92,34)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UCMsgBox::logoStyleSheet(c.profile, c.skin),
                  QString("QLabel{font-size:18px; font-weight:bold; color: %1; font-family:Segoe UI;}").arg(c.colour))
            << c.profile << " " << c.skin;

    // A new box takes the current branding code and skin.
    SettingsGuard settings;
    // Handed to the guard before the loop overwrites them, since the configuration is shared with
    // other tests.
    settings.keep(configuration.oemCode, configuration.SKIN);
    const struct { int code; int skin; const char* colour; } boxes[] = {
        {840, 1, "rgb(33,167,211)"}, {210, 0, "rgb(252,210,13)"}, {0, 1, "rgb(0,129,210)"}, {0, 0, "rgb(241,92,34)"},
    };
    for (const auto& b : boxes) {
        configuration.oemCode = b.code;
        configuration.SKIN = b.skin;
        // Built after both assignments, because the style is checked right after construction with
        // no call that would refresh it.
        UCMsgBox box;
        EXPECT_TRUE(box.lbLogo->styleSheet().contains(b.colour)) << b.code << " " << b.skin;
    }
}

TEST(MessageBox, CountsDownAndHidesOnTheLastTick)
{
    // A timeout of 0 behaves like 1 and needs one tick to hide. With 3 seconds, ticks 1 and 2
    // leave the box visible and the third hides it; for 1 and 0 the inner loop does not run at
    // all.
    const struct { int seconds; int ticksToHide; } cases[] = {{3, 3}, {1, 1}, {0, 1}};
    for (const auto& c : cases) {
        UCMsgBox box;
        QSignalSpy timeouts(&box, &UCMsgBox::signalTimeout);
        QSignalSpy oks(&box, &UCMsgBox::signalOK);
        box.showMessage("Title", "Text", c.seconds, QString());
        EXPECT_TRUE(box.isVisible());
        EXPECT_TRUE(box.isShowing());
        EXPECT_TRUE(box.isCountingDown());
        EXPECT_EQ(box.tickInterval(), 1000);
        EXPECT_EQ(box.labelTopLogo->text(), "Title");
        EXPECT_EQ(box.lbMsg->text(), "Text");
        EXPECT_EQ(box.message(), "Text");
        for (int tick = 1; tick < c.ticksToHide; ++tick) {
            // Calling the slot directly passes a second without waiting for the real timer.
            box.slotOneSecTimer();
            EXPECT_TRUE(box.isVisible()) << c.seconds << " tick " << tick;
        }
        box.slotOneSecTimer();
        EXPECT_FALSE(box.isVisible()) << c.seconds;
        EXPECT_FALSE(box.isShowing());
        EXPECT_FALSE(box.isCountingDown());
        EXPECT_EQ(timeouts.count(), 1) << c.seconds;
        EXPECT_EQ(oks.count(), 0);
        // Once hidden, the box holds the full time of its last message again, for example 3 rather
        // than 0.
        EXPECT_EQ(box.remainingSeconds(), c.seconds);
    }
}

TEST(MessageBox, RealTimerHidesAfterOneSecond)
{
    UCMsgBox box;
    QSignalSpy timeouts(&box, &UCMsgBox::signalTimeout);
    box.showMessage("Title", "Text", 1, QString());
    // wait runs an event loop until the signal arrives. Its limit of 3000 ms is three times the
    // timeout, which leaves room for a slow machine.
    EXPECT_TRUE(timeouts.wait(3000));
    EXPECT_EQ(timeouts.count(), 1);
    EXPECT_FALSE(box.isVisible());
}

TEST(MessageBox, MinusOneStaysUntilOk)
{
    UCMsgBox box;
    QSignalSpy timeouts(&box, &UCMsgBox::signalTimeout);
    QSignalSpy oks(&box, &UCMsgBox::signalOK);
    QSignalSpy functions(&box, &UCMsgBox::signalFucntion);
    // A time of -1 shows the message without starting the count, so only a button or a call can
    // close it.
    box.showMessage("Title", "Stays", -1, QString());
    EXPECT_FALSE(box.isCountingDown());
    EXPECT_TRUE(box.isVisible());
    QTest::mouseClick(box.pbOk, Qt::LeftButton);
    EXPECT_FALSE(box.isVisible());
    EXPECT_FALSE(box.isShowing());
    EXPECT_EQ(oks.count(), 1);
    // A close by OK is reported through signalOK alone; a listener to the timeout must not mistake
    // it for an expiry.
    EXPECT_EQ(timeouts.count(), 0);
    EXPECT_EQ(functions.count(), 0);
}

TEST(MessageBox, NewMessageRestartsTheTime)
{
    UCMsgBox box;
    QSignalSpy timeouts(&box, &UCMsgBox::signalTimeout);
    box.showMessage("First", "one", 5, QString());
    box.slotOneSecTimer();
    box.slotOneSecTimer();
    EXPECT_EQ(box.remainingSeconds(), 3);
    // The first message is still visible with 5 - 2 = 3 seconds left. The second starts from its
    // own 2 seconds and inherits nothing.
    box.showMessage("Second", "two", 2, QString());
    EXPECT_EQ(box.remainingSeconds(), 2);
    EXPECT_EQ(box.timeoutSeconds(), 2);
    box.slotOneSecTimer();
    EXPECT_TRUE(box.isVisible());
    box.slotOneSecTimer();
    EXPECT_FALSE(box.isVisible());
    // One signal for two messages: being replaced does not count as a timeout.
    EXPECT_EQ(timeouts.count(), 1);

    // A message without time after a timed one stops the count.
    box.showMessage("Third", "three", 4, QString());
    box.showMessage("Fourth", "four", -1, QString());
    EXPECT_FALSE(box.isCountingDown());
    EXPECT_EQ(box.lbMsg->text(), "four");
}

TEST(MessageBox, FunctionButtonEmitsItsTextThenOk)
{
    UCMsgBox box;
    // Both handlers append to one list, so the order of the two signals is checked and not just
    // their number.
    QStringList order;
    QObject::connect(&box, &UCMsgBox::signalFucntion, [&](QString text) { order << "function:" + text; });
    QObject::connect(&box, &UCMsgBox::signalOK, [&] { order << "ok"; });

    box.showMessage("Export", "Export finished.", 10, "Open Folder");
    EXPECT_TRUE(box.pbMsgFunction->isVisible());
    EXPECT_EQ(box.pbMsgFunction->text(), "Open Folder");
    QTest::mouseClick(box.pbMsgFunction, Qt::LeftButton);
    EXPECT_EQ(order, QStringList({"function:Open Folder", "ok"}));
    EXPECT_FALSE(box.isVisible());
    EXPECT_FALSE(box.isCountingDown());
    // The button's own flag must be hidden too, not just covered by the box being closed, or it
    // would return with the next message.
    EXPECT_TRUE(box.pbMsgFunction->isHidden());

    // The next message without a function text shows no button; one with a text shows it again.
    box.showMessage("Plain", "no button", 10, QString());
    EXPECT_TRUE(box.pbMsgFunction->isHidden());
    box.showMessage("Again", "button", 10, "Retry");
    EXPECT_TRUE(box.pbMsgFunction->isVisible());
    EXPECT_EQ(box.pbMsgFunction->text(), "Retry");
}

// A message that ended without its function button being pressed (OK, its seconds, replaced while
// shown) leaves no button to the next message that has none.
TEST(MessageBox, ANextMessageKeepsNoButtonOfAnEarlierOne)
{
    const struct {
        const char* name;
        // Ends the first message in one of three ways. Captureless lambdas convert to this plain
        // pointer, and the timed out case ticks 5 times to match the 5 seconds given to
        // showMessage below.
        void (*end)(UCMsgBox&);
    } cases[] = {
        {"closed with OK", [](UCMsgBox& b) { QTest::mouseClick(b.pbOk, Qt::LeftButton); }},
        {"timed out", [](UCMsgBox& b) { for (int i = 0; i < 5; ++i) b.slotOneSecTimer(); }},
        {"still showing", [](UCMsgBox&) {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UCMsgBox box;
        box.showMessage("Capture", "Capture image success", 5, "Image Masking");
        // Without a button here the check at the end would pass for nothing, so the case stops.
        ASSERT_TRUE(box.pbMsgFunction->isVisible());
        c.end(box);
        box.showMessage("Skin changed.", "restart", 10, QString());
        EXPECT_TRUE(box.isVisible());
        EXPECT_TRUE(box.pbMsgFunction->isHidden());
    }
}

TEST(MessageBox, DragKeepsThePointUnderThePointer)
{
    UCMsgBox box;
    box.showMessage("Drag", "me", -1, QString());
    box.move(100, 100);
    QApplication::processEvents();
    // Read back after the events are processed, so the expected position builds on where the
    // window really is.
    const QPoint start = box.pos();

    const QPoint local(20, 15);
    const QPoint screen = box.mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(local), QPointF(local), QPointF(screen), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&box, &press);
    const QPoint to = screen + QPoint(57, 33);
    // A move changes no button, hence NoButton, while LeftButton is listed as held. The local
    // position stays that of the press, so only the screen position carries the offset of (57,
    // 33).
    QMouseEvent move(QEvent::MouseMove, QPointF(local), QPointF(local), QPointF(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&box, &move);
    EXPECT_EQ(box.pos(), start + QPoint(57, 33));
    EXPECT_TRUE(box.isVisible());
    // The message has no timeout, so the test closes the box itself.
    box.slotOK();
}

namespace {

// A 300 x 200 top-level window with a grip in its bottom right corner. The grip is a child of
// window, which deletes it, so grip is only a borrowed pointer.
struct GripWindow {
    explicit GripWindow(UCSizeGrip::GRIP_TYPE type)
    {
        window.setGeometry(100, 100, 300, 200);
        grip = new UCSizeGrip(&window, type);
        // No layout manages the grip. It is sized first because its position is computed from its
        // width and height.
        grip->resize(grip->sizeHint());
        grip->move(window.width() - grip->width(), window.height() - grip->height());
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Press in the grip, then move with the given buttons held.
    void drag(QPoint by, Qt::MouseButton pressButton, Qt::MouseButtons held)
    {
        const QPoint centre = grip->rect().center();
        sendMouse(grip, QEvent::MouseButtonPress, centre, pressButton, pressButton);
        sendMouse(grip, QEvent::MouseMove, centre + by, Qt::NoButton, held);
        // This maps the local point again after any resize, so its screen position can differ from
        // the move's. Callers check the size afterwards, so a release must not resize.
        sendMouse(grip, QEvent::MouseButtonRelease, centre + by, pressButton, Qt::NoButton);
    }
    QWidget window;
    UCSizeGrip* grip = nullptr;
};

} // namespace

TEST(SizeGrip, ResizesOnlyAcrossItsDirection)
{
    // Every case drags by (30, 40) from 300 x 200. Vertical adds only the 40 to the height,
    // horizontal only the 30 to the width, and type 0 takes both. The right button changes
    // nothing.
    const struct {
        const char* name;
        UCSizeGrip::GRIP_TYPE type;
        Qt::MouseButton press;
        Qt::MouseButtons held;
        QSize expected;
    } cases[] = {
        {"vertical", UCSizeGrip::GRIP_VERTICAL, Qt::LeftButton, Qt::LeftButton, QSize(300, 240)},
        {"horizontal", UCSizeGrip::GRIP_HORIZONTAL, Qt::LeftButton, Qt::LeftButton, QSize(330, 200)},
        {"plain", static_cast<UCSizeGrip::GRIP_TYPE>(0), Qt::LeftButton, Qt::LeftButton, QSize(330, 240)},
        {"right button", UCSizeGrip::GRIP_VERTICAL, Qt::RightButton, Qt::RightButton, QSize(300, 200)},
    };
    for (const auto& c : cases) {
        GripWindow w(c.type);
        EXPECT_EQ(w.grip->gripType(), int(c.type));
        w.drag(QPoint(30, 40), c.press, c.held);
        EXPECT_EQ(w.window.size(), c.expected) << c.name;
    }
}

TEST(SizeGrip, SuccessiveMovesFollowThePointer)
{
    GripWindow w(UCSizeGrip::GRIP_HORIZONTAL);
    const QPoint centre = w.grip->rect().center();
    const QPoint pressed = w.grip->mapToGlobal(centre);
    sendMouse(w.grip, QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
    // Each position is measured from the press, giving widths of 310, 320 and 330. Adding each
    // offset to the already resized width would give 310, 330 and 360 instead. The vertical part,
    // up to 75, must be ignored.
    for (int step = 1; step <= 3; ++step) {
        // Positions are given on the screen: the grip itself moves with the window's edge.
        const QPoint to = pressed + QPoint(10 * step, 25 * step);
        // The local and window positions are mapped anew at every step, because the previous
        // resize has moved the grip.
        QMouseEvent move(QEvent::MouseMove, QPointF(w.grip->mapFromGlobal(to)), QPointF(w.window.mapFromGlobal(to)),
                         QPointF(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.grip, &move);
        EXPECT_EQ(w.window.size(), QSize(300 + 10 * step, 200)) << step;
    }
}

namespace {

// What a label draws of its text: each line within the label, all lines within its height.
void expectWholeText(QLabel* label)
{
    const QRect room = label->contentsRect();
    // The measurement needs the label's own alignment and wrapping; without the wrap flag a long
    // sentence would be measured as one line.
    const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
    const QRect drawn = label->fontMetrics().boundingRect(room, flags, label->text());
    EXPECT_LE(drawn.width(), room.width()) << label->text().toStdString();
    EXPECT_LE(drawn.height(), room.height()) << label->text().toStdString();
    // A text can be narrow enough and still start outside the label, so its left edge is checked
    // as well.
    EXPECT_GE(drawn.left(), room.left());
}

// Contains no space, so wrapping at spaces alone cannot break it.
const QString LONG_PATH = QStringLiteral(
    "/media/backup-disk/recordings/Head_office_entrance_camera_group_192.168.100.200/20261205/"
    "23000012S.ssf.part-00000000000000000000000000000042");

// Three shapes: words only, a path inside a sentence, and a path on its own line after a newline.
// LONG_PATH must stay above, since these texts are built from it during static initialization.
const QStringList LONG_TEXTS = {
    QStringLiteral("The connection to the recorder was lost. The backup is not complete: 12 of 240 files were copied."),
    QStringLiteral("The file %1 could not be written.").arg(LONG_PATH),
    QStringLiteral("The disk is full. Please delete old files or choose another folder.\n%1").arg(LONG_PATH),
};

} // namespace

TEST(MessageBox, LongTextsAndPathsWrapWithinTheBox)
{
    for (const QString& text : LONG_TEXTS) {
        SCOPED_TRACE(text.toStdString());
        UCMsgBox box;
        box.move(400, 300);
        // Taken before showMessage, which may enlarge the box; growth must spread evenly around
        // this point.
        const QPoint centre = box.geometry().center();
        box.showMessage("Schedule Backup", text, -1, QString());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        EXPECT_LE(box.width(), box.maximumWidth());
        expectWholeText(box.lbMsg);
        EXPECT_EQ(box.message(), text); // the text itself is kept as given
        // Integer centres round when a size changes between odd and even, so one pixel per axis is
        // allowed.
        EXPECT_LE((box.geometry().center() - centre).manhattanLength(), 2);
    }
    // A short message keeps the box's own size.
    UCMsgBox box;
    const QSize size = box.size();
    box.showMessage("Schedule Backup", "Backup completed", -1, QString());
    EXPECT_EQ(box.size(), size);
    EXPECT_EQ(box.lbMsg->text(), "Backup completed");
}

TEST(MessageBox, ModalDialogWrapsLongPaths)
{
    for (const QString& text : LONG_TEXTS) {
        SCOPED_TRACE(text.toStdString());
        bool checked = false;
        // Queued before showDialog, because the checks must run while the dialog is open. The zero
        // timer fires once the dialog's event loop runs.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            // This is the object name Qt gives the informative text label inside QMessageBox.
            auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
            ASSERT_NE(label, nullptr);
            expectWholeText(label);
            EXPECT_LE(label->geometry().right(), box->contentsRect().right());
            // The assertions above leave only the lambda when they fail, so this flag tells the
            // outer test that the checks were reached.
            checked = true;
            // Ends the modal loop so that showDialog can return.
            box->done(QMessageBox::Ok);
        });
        UCWidgetUtility::showDialog("Schedule Backup", text, 1);
        EXPECT_TRUE(checked);
    }
}

// Helpers of the dialog tests: a closer for the modal warning boxes a dialog raises, and
// button-held mouse events for dragging frameless dialogs.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace playertest {

// While alive, answers every message box that comes up and records its title and text, so that
// no test waits on a modal box.
class MessageBoxCloser {
public:
    MessageBoxCloser()
    {
        m_poll.setInterval(5);
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (!box || !box->isVisible())
                    continue;
                titles << box->windowTitle();
                // Without the invisible break chances that long words get.
                texts << box->informativeText().remove(QChar(0x200B));
                box->done(QMessageBox::Ok);
            }
        });
        m_poll.start();
    }

    QStringList titles;
    QStringList texts;

private:
    QTimer m_poll;
};

// Runs run() once the event loop it starts is spinning; if the loop is still running after five
// seconds, kill() ends it and the test fails.
inline void whileRunning(std::function<void()> run, std::function<void()> start, std::function<void()> kill)
{
    QTimer::singleShot(0, run);
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        ADD_FAILURE() << "dialog left running";
        kill();
    });
    watchdog.start(5000);
    start();
}

inline void pressAt(QWidget* w, QPoint local, QPoint global)
{
    QMouseEvent e(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Qt's test helpers carry no button state on moves: build the held-button move by hand.
inline void dragTo(QWidget* w, QPoint local, QPoint global)
{
    QMouseEvent e(QEvent::MouseMove, local, global, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

inline void releaseAt(QWidget* w, QPoint local, QPoint global)
{
    QMouseEvent e(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace playertest

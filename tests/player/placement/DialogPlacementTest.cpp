// The player's windows on a window manager that tells each new window it stands at the screen's
// corner before mapping it (CornerWindowManager), on an X server of the program's own: once shown,
// every window's own idea of its place is the server's, so the settings' drop-down lists open at
// their boxes, on the first open and on later ones, and the dialogs they open know their place too.
#include "CornerScreen.h"
#include "UCDlgCaptureMasking.h"
#include "Vantor.h"
#include "WaitFor.h"
#include "ui_Vantor.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cstdlib>

namespace {

[[maybe_unused]] ::testing::Environment* const g_screen =
    ::testing::AddGlobalTestEnvironment(new CornerScreen("1920x1080"));

bool exposed(QWidget* w)
{
    return w && w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed();
}

void expectPlaceKnown(QWidget* window, const char* name)
{
    const QRect real = CornerWindowManager::onServer(window);
    ASSERT_TRUE(real.isValid()) << name << ": the server does not say where it is";
    const QPoint believed = window->mapToGlobal(QPoint());
    EXPECT_EQ(believed, real.topLeft()) << name << " is at " << real.x() << "," << real.y() << ", Qt believes "
                                        << believed.x() << "," << believed.y();
}

// A modal dialog opened by `open`, closed once `inspect` has seen it.
template <typename Open, typename Inspect>
void whileOpen(Open open, Inspect inspect)
{
    QTimer::singleShot(0, [inspect] {
        QWidget* modal = nullptr;
        waitFor([&] { return exposed(modal = QApplication::activeModalWidget()); }, 20000);
        inspect(modal);
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    open();
}

void inspectSettings(QWidget* dialog)
{
    ASSERT_TRUE(exposed(dialog)) << "no settings dialog came up";
    expectPlaceKnown(dialog, "the settings");
    auto* language = dialog->findChild<QComboBox*>("cbLanguage");
    auto* tabs = dialog->findChild<QTabWidget*>("tabWidget");
    auto* masking = dialog->findChild<QPushButton*>("pbMaskingTool");
    ASSERT_TRUE(language && tabs && masking);
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->widget(i)->isAncestorOf(language))
            tabs->setCurrentIndex(i);
    ASSERT_TRUE(waitFor([&] { return language->isVisible(); }, 10000));

    QTest::mouseClick(language, Qt::LeftButton);
    QWidget* list = language->view()->window();
    ASSERT_TRUE(waitFor([&] { return exposed(list); }, 10000));
    const QRect box = CornerWindowManager::onServer(language);
    const QRect shown = CornerWindowManager::onServer(list);
    EXPECT_LE(std::abs(shown.left() - box.left()), 2) << "list at " << shown.x() << "," << shown.y() << ", box at "
                                                      << box.x() << "," << box.y();
    EXPECT_TRUE(shown.adjusted(-2, -2, 2, 2).intersects(box))
        << "list at " << shown.x() << "," << shown.y() << ", box at " << box.x() << "," << box.y();
    language->hidePopup();

    whileOpen([&] { QTest::mouseClick(masking, Qt::LeftButton); },
              [](QWidget* editor) {
                  ASSERT_TRUE(qobject_cast<UCDlgCaptureMasking*>(editor)) << "no masking editor came up";
                  expectPlaceKnown(editor, "the masking editor");
              });
}

} // namespace

TEST(DialogPlacement, SettingsListsOpenAtTheirBoxesOnTheFirstOpenAndLaterOnes)
{
    if (!CornerScreen::ready())
        return;
    Vantor window;
    window.move(160, 90);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    expectPlaceKnown(&window, "the main window");

    for (const char* open : {"first open", "later open"}) {
        SCOPED_TRACE(open);
        whileOpen([&] { QTest::mouseClick(window.form()->pbConfig, Qt::LeftButton); }, inspectSettings);
    }
    window.close();
}

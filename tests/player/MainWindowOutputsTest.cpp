// Captures, prints and the masking editor from the main window: grabbed captures named by the
// play time and never replacing an earlier one, no broken picture on a full disk, a view printed
// to a PDF page as large as the page allows, and the road from a saved capture to its editor.
#include "FileSizeLimit.h"
#include "OutputsFixture.h"
#include "PlayerRecording.h"
#include "UCDlgCaptureMasking.h"
#include "CTimeoutMsg.h"
#include "UCMsgBox.h"
#include "UCScreenMenu.h"
#include "UCScreenMenuSub.h"

#include <QElapsedTimer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

using namespace playertest;

namespace {

class MainWindowOutputsTest : public OutputsTest
{
protected:
    // A view of no site, not in any grid, at the given size.
    IDPWidget* emptyView(const QSize& size)
    {
        IDPWidget* view = nullptr;
        EXPECT_TRUE(CreateDPWidget(&view, IDPWidget::DISPLAY_PAINTER, window.get(), IDPWidget::WIDGET_VIDEO,
                                   window->currentDisplay(), false, IDPWidget::PANORAMA_HORIZONTAL, 1));
        if (view)
            dynamic_cast<QWidget*>(view)->resize(size);
        return view;
    }

    struct Printed {
        bool requested = false; // the preview asked for its pages
        QString pdf;
        QRect paint;            // the printable area of the page, in its pixels
        int dpi = 0;
    };
    // Prints the view through the window's preview, the pages going to a PDF file instead of a
    // printer; before it draws, the preview runs whatever the test gives.
    Printed printToPdf(IDPWidget* view, const std::function<void()>& beforeDrawing = {})
    {
        Printed out;
        out.pdf = TestEnvironment::makeTempDir(QStringLiteral("print")) + "/view.pdf";
        window->setDialogRunner([&](QDialog* dialog) {
            auto* preview = qobject_cast<QPrintPreviewDialog*>(dialog);
            EXPECT_NE(preview, nullptr);
            if (!preview)
                return 0;
            if (beforeDrawing)
                beforeDrawing();
            // The resolution of the preview's own printer: the screen's.
            QPrinter printer(QPrinter::ScreenResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(out.pdf);
            printer.setPageSize(QPageSize(QPageSize::A4));
            out.dpi = printer.resolution();
            EXPECT_EQ(preview->printer()->resolution(), out.dpi);
            out.paint = printer.pageLayout().paintRectPixels(out.dpi);
            emit preview->paintRequested(&printer);
            out.requested = true;
            return 0;
        });
        window->slotPrintClicked(nullptr, view);
        return out;
    }
    // Prints a playing view whose controls show.
    void printWithoutControls();

    // The first view of the recording in the shown window, grown into its cell (the grid gives
    // its views their size once the window is on screen and animates them there), paused.
    IDPWidget* pausedGridView()
    {
        IDPWidget* view = playingGridView();
        if (view)
            view->getISitePtr(0)->requestPBPause();
        return view;
    }
    // The same, playing.
    IDPWidget* playingGridView()
    {
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return nullptr;
        const QList<IDPWidget*> views = playertest::openRecording(window->currentDisplay());
        if (views.isEmpty())
            return nullptr;
        auto* widget = dynamic_cast<QWidget*>(views[0]);
        QSize size;
        const bool settled = waitFor([&] {
            const QSize now = widget->size();
            const bool same = now == size && now.width() > 100 && now.height() > 60;
            size = now;
            return same && !window->waitDialog()->isVisible();
        });
        return settled ? views[0] : nullptr;
    }
    // What the widget shows once its paused picture stands still; null when it does not. Two
    // equal grabs a few milliseconds apart prove nothing on a loaded machine, where pictures
    // decoded before the pause can still be on their way: the picture must stay for a while.
    static QImage stillGrab(QWidget* widget)
    {
        QImage shown;
        QElapsedTimer since;
        const bool still = waitFor([&] {
            const QImage now = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
            if (now != shown || !since.isValid()) {
                shown = now;
                since.start();
                return false;
            }
            return since.elapsed() >= 400;
        });
        return still ? shown : QImage();
    }
};

void skipWithoutPdfTools()
{
    if (!pdfToolsPresent()) {
        if (TestEnvironment::strict())
            FAIL() << "pdftoppm and pdfinfo (poppler-utils, scripts/setup) are missing";
        GTEST_SKIP() << "pdftoppm and pdfinfo are missing";
    }
}

} // namespace

// A grab is named by the play time of the focused view (the time without leading zero, right
// after the date), and a second grab of the same second is numbered instead of replacing it.
TEST_F(MainWindowOutputsTest, GrabsAreNamedByThePlayTimeAndNeverReplaceOneAnother)
{
    const OutputRecording& rec = oneSecondRecording();
    ASSERT_FALSE(rec.folder.isEmpty());
    IDPWidget* view = openOutputRecording(window->currentDisplay(), rec);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(window->captureScreen(view));
    ASSERT_TRUE(window->captureScreen(view));
    EXPECT_EQ(outputs(), QStringList({"2024030593005_ch01(2).png", "2024030593005_ch01.png"}));
    const QImage saved(output("2024030593005_ch01.png"));
    EXPECT_EQ(saved.size(), dynamic_cast<QWidget*>(view)->size());
}

// A full disk: neither the window's grab nor the tab's capture leaves a part of a picture.
TEST_F(MainWindowOutputsTest, AFullDiskLeavesNoPartOfAPicture)
{
    struct Case {
        const char* name;
        bool playing;             // a view of a playing recording (the engine's picture)
        const char* title;
        QString text;             // the start of the message
    };
    const Case cases[] = {
        {"grab of a view without site", false, "Player Capture", "Error capture image"},
        {"engine capture", true, "Capture", "Capture image failed.\r\n" + configuration.CAPTUREPATH},
    };
    ASSERT_FALSE(playertest::recording().isEmpty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IDPWidget* view = nullptr;
        if (c.playing) {
            const QList<IDPWidget*> views = playertest::openRecording(window->currentDisplay());
            ASSERT_FALSE(views.isEmpty());
            view = views[0];
        } else {
            view = emptyView(QSize(320, 200));
        }
        QSignalSpy messages(window.get(), &Vantor::signalAutoCloseMessage);
        {
            FileSizeLimit limit(100);
            ASSERT_TRUE(limit.ok());
            window->slotCaptureClicked(nullptr, view);
            EXPECT_TRUE(waitFor([&] { return !messages.isEmpty(); }));
        }
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages[0][0].toString(), c.title);
        EXPECT_TRUE(messages[0][1].toString().startsWith(c.text)) << messages[0][1].toString().toStdString();
        EXPECT_EQ(outputs(), QStringList()) << "a part of a picture, or the file it was written in, is left";
        if (!c.playing)
            DestroyDPWidget(&view);
    }
}

// The view is drawn on one page, as large as the page allows with its proportions kept: a view of
// the window's grid (its picture), and one far wider than the page (scaled down to the width).
TEST_F(MainWindowOutputsTest, PrintingAViewPutsItsPictureOnOnePage)
{
    skipWithoutPdfTools();
    ASSERT_FALSE(playertest::recording().isEmpty());
    IDPWidget* gridView = pausedGridView();
    ASSERT_NE(gridView, nullptr);
    IDPWidget* wide = emptyView(QSize(2400, 300));

    for (IDPWidget* view : {gridView, wide}) {
        auto* widget = dynamic_cast<QWidget*>(view);
        SCOPED_TRACE(widget->width());
        // The paused picture stands still: what is printed is what the view shows.
        const QImage shown = stillGrab(widget);
        ASSERT_FALSE(shown.isNull());
        const Printed printed = printToPdf(view);
        ASSERT_TRUE(printed.requested);
        const PdfFile pdf = readPdf(printed.pdf, printed.dpi);
        ASSERT_TRUE(pdf.error.isEmpty()) << pdf.error.toStdString();
        EXPECT_EQ(pdf.pages, 1);

        const double scale = std::min(double(printed.paint.width()) / widget->width(),
                                      double(printed.paint.height()) / widget->height());
        const QRect expected(printed.paint.topLeft(),
                             QSize(int(std::lround(widget->width() * scale)), int(std::lround(widget->height() * scale))));
        const QRect ink = inkBounds(pdf.firstPage);
        EXPECT_NEAR(ink.left(), expected.left(), 2);
        EXPECT_NEAR(ink.top(), expected.top(), 2);
        EXPECT_NEAR(ink.right(), expected.right(), 2);
        EXPECT_NEAR(ink.bottom(), expected.bottom(), 2);
        if (widget->width() > printed.paint.width()) {
            EXPECT_NEAR(ink.width(), printed.paint.width(), 2) << "a wide view fills the page's width";
        }
        // The view's picture, not only its size.
        const QImage onPage = pdf.firstPage.copy(ink);
        EXPECT_LT(meanDifference(onPage, shown.scaled(ink.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)), 12.0);
    }
    DestroyDPWidget(&wide);
}

// A playing view: the preview shows the picture of the moment Print was pressed, and the printout
// made from the preview later, while the view has gone on to other pictures, is that picture.
TEST_F(MainWindowOutputsTest, ThePrintoutIsThePictureThePreviewShowed)
{
    skipWithoutPdfTools();
    ASSERT_FALSE(playertest::recording().isEmpty());
    IDPWidget* view = playingGridView();
    ASSERT_NE(view, nullptr);
    auto* widget = dynamic_cast<QWidget*>(view);

    // The preview's own drawing, then the print from it once the view shows another picture.
    QString pdfs[2];
    int dpi = 0;
    bool moved = false;
    window->setDialogRunner([&](QDialog* dialog) {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(dialog);
        EXPECT_NE(preview, nullptr);
        if (!preview)
            return 0;
        QImage previewed;
        for (int i = 0; i < 2; ++i) {
            if (i == 0) {
                previewed = widget->grab().toImage();
            } else {
                moved = waitFor([&] { return widget->grab().toImage() != previewed; });
            }
            pdfs[i] = TestEnvironment::makeTempDir(QStringLiteral("print")) + "/view.pdf";
            QPrinter printer(QPrinter::ScreenResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdfs[i]);
            printer.setPageSize(QPageSize(QPageSize::A4));
            dpi = printer.resolution();
            emit preview->paintRequested(&printer);
        }
        return 0;
    });
    window->slotPrintClicked(nullptr, view);
    ASSERT_TRUE(moved) << "the view stood still";
    const PdfFile previewed = readPdf(pdfs[0], dpi);
    const PdfFile printed = readPdf(pdfs[1], dpi);
    ASSERT_TRUE(previewed.error.isEmpty() && printed.error.isEmpty())
        << previewed.error.toStdString() << printed.error.toStdString();
    ASSERT_EQ(printed.firstPage.size(), previewed.firstPage.size());
    const QRect ink = inkBounds(previewed.firstPage);
    ASSERT_GT(ink.width(), 100);
    EXPECT_EQ(inkBounds(printed.firstPage), ink);
    EXPECT_LT(meanDifference(printed.firstPage, previewed.firstPage), 0.5);
}

// The print command is on the tile's own strip, so the pointer is over the tile and its controls
// show when it runs: the page carries the picture with its texts (title, time stamp), none of the
// controls, and the time stamp is not hidden under the playback bar.
TEST_F(MainWindowOutputsTest, ThePrintoutShowsThePictureAndItsTextsWithoutTheControls)
{
    skipWithoutPdfTools();
    ASSERT_FALSE(playertest::recording().isEmpty());
    // Both kinds of tile: the painting one and the OpenGL one that capable machines get.
    for (bool openGL : {false, true}) {
        SCOPED_TRACE(openGL);
        configuration.SPEC_HIGH = openGL;
        build();
        window->resize(1300, 877);
        printWithoutControls();
    }
}

void MainWindowOutputsTest::printWithoutControls()
{
    IDPWidget* view = pausedGridView();
    ASSERT_NE(view, nullptr);
    auto* widget = dynamic_cast<QWidget*>(view);
    EXPECT_FALSE(view->getBottomText(UCScreenBottomMenu::DATETIME).isEmpty());

    // The pointer over the tile: its icon strip, and its playback bar over the lower half.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(widget, &enter);
    const QPoint low(widget->width() / 2, widget->height() - 5);
    QMouseEvent move(QEvent::MouseMove, low, widget->mapToGlobal(low), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
    ASSERT_NE(widget->findChild<UCScreenMenuSub*>(), nullptr);
    for (auto* bar : widget->findChildren<UCScreenMenuSub*>())
        bar->setMenuVisible(true, true);
    QList<QWidget*> controls;
    for (QWidget* child : widget->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (child->isVisible() && !child->geometry().isEmpty())
            controls << child;
    ASSERT_FALSE(controls.isEmpty());

    // What the tile shows with and without its controls, once the paused picture stands still.
    const QImage withControls = stillGrab(widget);
    ASSERT_FALSE(withControls.isNull());
    for (QWidget* c : controls)
        c->hide();
    const QImage bare = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (QWidget* c : controls)
        c->show();
    ASSERT_NE(bare, withControls);

    const Printed printed = printToPdf(view);
    ASSERT_TRUE(printed.requested);
    const PdfFile pdf = readPdf(printed.pdf, printed.dpi);
    ASSERT_TRUE(pdf.error.isEmpty()) << pdf.error.toStdString();
    const QImage page = pdf.firstPage.copy(inkBounds(pdf.firstPage))
                            .scaled(widget->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_LT(meanDifference(page, bare), 12.0);
    for (QWidget* c : controls) {
        SCOPED_TRACE(c->metaObject()->className());
        const QRect r = c->geometry() & widget->rect();
        const double toBare = meanDifference(page.copy(r), bare.copy(r));
        const double toControls = meanDifference(page.copy(r), withControls.copy(r));
        EXPECT_LT(toBare, toControls) << "the page shows the control";
    }
}

// Without a view, or with a view that went while the preview was open, nothing is printed.
TEST_F(MainWindowOutputsTest, NoViewPrintsNothing)
{
    const Printed none = printToPdf(nullptr);
    EXPECT_TRUE(none.requested);
    EXPECT_FALSE(QFileInfo::exists(none.pdf));

    IDPWidget* view = emptyView(QSize(320, 200));
    const Printed gone = printToPdf(view, [&] { DestroyDPWidget(&view); });
    EXPECT_TRUE(gone.requested);
    EXPECT_FALSE(QFileInfo::exists(gone.pdf));
}

// A saved capture offers its masking editor: the editor opens on that picture, and a masked
// picture saved is told to the user.
TEST_F(MainWindowOutputsTest, TheSavedCaptureOpensInTheMaskingEditor)
{
    struct Case {
        int answer;
        bool told;
    };
    const Case cases[] = {{QDialog::Accepted, true}, {QDialog::Rejected, false}};
    ASSERT_FALSE(playertest::recording().isEmpty());
    const QList<IDPWidget*> views = playertest::openRecording(window->currentDisplay());
    ASSERT_FALSE(views.isEmpty());
    IDPWidget* view = views[0];

    // No capture yet: no editor.
    window->slotMaskingDialogOpen();
    EXPECT_TRUE(dialogs.empty());

    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        QSignalSpy messages(window.get(), &Vantor::signalAutoCloseMessage);
        window->slotCaptureClicked(nullptr, view);
        ASSERT_TRUE(waitFor([&] { return messages.size() == 1; }));
        EXPECT_EQ(messages[0][3].toString(), "Image Masking");
        const QString saved = window->maskingPath();
        ASSERT_TRUE(QFileInfo::exists(saved)) << saved.toStdString();

        QString opened;
        QSize picture;
        Qt::WindowFlags flags;
        window->setDialogRunner([&](QDialog* dialog) {
            auto* editor = qobject_cast<UCDlgCaptureMasking*>(dialog);
            EXPECT_NE(editor, nullptr);
            if (editor) {
                opened = editor->imagePath();
                picture = editor->loadedImage().size();
                flags = editor->windowFlags();
            }
            return c.answer;
        });
        UCMsgBox* box = window->messageBox();
        ASSERT_TRUE(waitFor([&] { return box->isVisible(); }));
        box->pbMsgFunction->click();
        ASSERT_TRUE(waitFor([&] { return !opened.isEmpty(); }));
        EXPECT_EQ(opened, saved);
        EXPECT_EQ(picture, QImage(saved).size());
        EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
        EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
        ASSERT_EQ(messages.size(), c.told ? 2 : 1);
        if (c.told) {
            EXPECT_EQ(messages[1][0].toString(), "Player Capture Masking");
            EXPECT_EQ(messages[1][1].toString(), "Masking image success");
        }
        // The pressed button closes the box it belongs to; the success must stay in sight.
        QCoreApplication::processEvents();
        EXPECT_EQ(box->isVisible(), c.told);
        if (c.told) {
            EXPECT_EQ(box->lbMsg->text(), "Masking image success");
        }
    }
}

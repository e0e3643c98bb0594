// The capture masking editor: the blur, selecting with the mouse, undo, import, saving and its
// failures, branding and the frameless window's handling.
#include "FileBytes.h"
#include "DialogTestSupport.h"

#include "CConfiguration.h"
#include "FileSizeLimit.h"
#include "SettingsGuard.h"
#include "TestEnvironment.h"
#include "UCDlgCaptureMasking.h"
#include "Unprivileged.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPainter>
#include <QStandardPaths>

#include <memory>
#include <vector>

namespace {

// A picture of 7-pixel blocks of differing colours, so a blur across a block's edge changes it.
QImage pattern(QSize size, int seed = 0)
{
    // The seed shifts the colours, which lets a test tell two pictures apart. Neighbouring blocks
    // in a row differ by 49 in red, modulo 256.
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    for (int y = 0; y < size.height(); y += 7)
        for (int x = 0; x < size.width(); x += 7)
            p.fillRect(x, y, 7, 7, QColor((x * 7 + seed) % 256, (y * 13 + seed) % 256, (x + y + 3 * seed) % 256));
    return image;
}

// Grey picture from rows of byte values; every byte of a pixel carries the value.
QImage grey(const std::vector<std::vector<int>>& rows)
{
    // The first row sets the width, so there must be at least one row and the others must be no
    // shorter than it.
    QImage image(int(rows[0].size()), int(rows.size()), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int v = rows[size_t(y)][size_t(x)];
            // A premultiplied colour may not exceed its alpha; giving all four bytes the same
            // value keeps the pixel valid for every grey.
            image.setPixel(x, y, qRgba(v, v, v, v));
        }
    return image;
}

// The reverse of grey(): one number stands for a pixel once its four bytes are seen to be equal,
// so a blur that treats one channel differently is reported here.
std::vector<std::vector<int>> bytesOf(const QImage& image)
{
    std::vector<std::vector<int>> rows;
    for (int y = 0; y < image.height(); ++y) {
        rows.emplace_back();
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            EXPECT_TRUE(qRed(c) == qGreen(c) && qGreen(c) == qBlue(c) && qBlue(c) == qAlpha(c)) << x << "," << y;
            rows.back().push_back(qAlpha(c));
        }
    }
    return rows;
}

// Loaded, blurred and reverted pictures can be in different formats; bringing both sides to one
// format makes a comparison depend on the pixels.
QImage premultiplied(const QImage& image)
{
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// True when a and b differ only inside rect (and do differ there).
::testing::AssertionResult changedOnlyInside(const QImage& before, const QImage& after, const QRect& rect)
{
    const QImage a = premultiplied(before), b = premultiplied(after);
    if (a.size() != b.size())
        return ::testing::AssertionFailure() << "size changed";
    bool changedInside = false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const bool same = a.pixel(x, y) == b.pixel(x, y);
            if (!same && !rect.contains(x, y))
                return ::testing::AssertionFailure() << "pixel " << x << "," << y << " changed outside";
            // Differences are gathered over the whole picture, because a blur that did nothing
            // would otherwise pass as having left the outside alone.
            changedInside |= !same;
        }
    if (!changedInside)
        return ::testing::AssertionFailure() << "nothing changed inside";
    return ::testing::AssertionSuccess();
}

using FileBytes::readAll;

// Gives the tests a temporary folder and puts the global branding code back afterwards. The usual
// path is save(), open() and then drag(), which works from the position and size of the picture
// currently shown.
class MaskingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_settings.keep(configuration.oemCode);
        dir = TestEnvironment::makeTempDir();
    }
    void TearDown() override { m_settings.restore(); }

    QString save(const QImage& image, const QString& name)
    {
        // The suffix of the name selects the file format, so callers have to include one.
        const QString path = dir + "/" + name;
        EXPECT_TRUE(image.save(path));
        return path;
    }

    // An editor on screen with the picture at path loaded, as the main window opens it.
    std::unique_ptr<UCDlgCaptureMasking> open(const QString& path)
    {
        auto dlg = std::make_unique<UCDlgCaptureMasking>(nullptr, Qt::FramelessWindowHint);
        // Away from the screen's origin, dialog and global coordinates differ, so mixing them up
        // shows in the results.
        dlg->move(40, 30);
        dlg->show();
        dlg->setImageSetting(path);
        return dlg;
    }

    // Top-left of the shown picture in dialog coordinates.
    static QPoint pictureOrigin(const UCDlgCaptureMasking& dlg)
    {
        // The label centres its pixmap, leaving half the spare room on each side: a 640 x 240
        // picture in a 640 x 480 label would start at (0, 120).
        const QRect l = dlg.lbCaptureImage->geometry();
        const QSize p = dlg.shownPixmap().size();
        return l.topLeft() + QPoint((l.width() - p.width()) / 2, (l.height() - p.height()) / 2);
    }

    // Drags between two points given relative to the shown picture's top-left.
    static void drag(UCDlgCaptureMasking& dlg, QPoint from, QPoint to)
    {
        const QPoint a = pictureOrigin(dlg) + from, b = pictureOrigin(dlg) + to;
        playertest::pressAt(&dlg, a, dlg.mapToGlobal(a));
        // With equal points no move is sent, which makes this a plain click.
        if (a != b)
            playertest::dragTo(&dlg, b, dlg.mapToGlobal(b));
        playertest::releaseAt(&dlg, b, dlg.mapToGlobal(b));
    }

    QString dir;

private:
    SettingsGuard m_settings;
};

} // namespace

TEST_F(MaskingTest, BlurStrengthFollowsTheChoiceAndItsSmoothingTable)
{
    // Values below the table take its first factor and values above it the last: -3 gives 16 like
    // 0, and 50 gives 1 like 18.
    const struct {
        int radius;
        int factor;
    } factors[] = {{-3, 16}, {0, 16}, {1, 14}, {2, 10}, {3, 8},  {4, 6},  {5, 5},  {6, 5},
                   {7, 4},   {8, 3},  {11, 3}, {12, 2}, {17, 2}, {18, 1}, {50, 1}};
    for (const auto& f : factors)
        EXPECT_EQ(UCDlgCaptureMasking::smoothingFactor(f.radius), f.factor) << f.radius;

    UCDlgCaptureMasking dlg(nullptr, Qt::FramelessWindowHint);
    // A new editor starts with radius 50 although its list already stands on the first entry;
    // choosing that entry later gives 17. The loop therefore takes index 0 last, when it is a real
    // change.
    EXPECT_EQ(dlg.blurRadius(), 50);
    EXPECT_EQ(dlg.cbMaskingBlur->currentIndex(), 0);
    const struct {
        int index;
        const char* text;
        int radius;
    } choices[] = {{1, "50%", 10}, {2, "30%", 6}, {3, "20%", 5}, {4, "10%", 3}, {0, "100%", 17}};
    for (const auto& c : choices) {
        dlg.cbMaskingBlur->setCurrentIndex(c.index);
        EXPECT_EQ(dlg.cbMaskingBlur->currentText(), c.text);
        EXPECT_EQ(dlg.blurRadius(), c.radius) << c.index;
    }
    // Indexes outside the list keep the radius.
    dlg.slotMaskingBlurChanged(-1);
    // The list has five entries, so 5 is the first index past its end. The radius must remain 17
    // from the last choice.
    dlg.slotMaskingBlurChanged(5);
    EXPECT_EQ(dlg.blurRadius(), 17);
}

TEST_F(MaskingTest, BlurSmoothsTheRectangleDownRightUpAndLeft)
{
    const std::vector<std::vector<int>> square = {
        {200, 200, 200, 200}, {200, 0, 255, 200}, {200, 255, 0, 200}, {200, 200, 200, 200}};
    // The expected bytes fit a running value, held at 16 times the byte, that moves by factor/16
    // of the gap to the next pixel. For 255, 0, 0 with factor 14 it goes 4080, 510, 64 to the
    // right, giving 255, 31, 4. Going back left it becomes 442 and 3625, giving 226, 27, 4.
    const struct {
        const char* name;
        std::vector<std::vector<int>> in;
        QRect rect;
        int radius;
        std::vector<std::vector<int>> out;
    } cases[] = {
        {"one row", {{0, 255, 0}}, QRect(0, 0, 3, 1), 17, {{24, 27, 27}}},
        // Steps toward a smaller byte truncate toward zero; rounding down would end in 3.
        {"falling row", {{255, 0, 0}}, QRect(0, 0, 3, 1), 1, {{226, 27, 4}}},
        {"one column", {{0}, {255}, {0}}, QRect(0, 0, 1, 3), 17, {{24}, {27}, {27}}},
        {"weak, part of the picture", square, QRect(1, 0, 3, 3), 17,
         {{200, 186, 186, 187}, {200, 184, 184, 185}, {200, 185, 185, 186}, {200, 200, 200, 200}}},
        {"light, part of the picture", square, QRect(1, 0, 3, 3), 1,
         {{200, 183, 199, 199}, {200, 68, 199, 199}, {200, 206, 70, 181}, {200, 200, 200, 200}}},
        {"one pixel", square, QRect(1, 1, 1, 1), 50, square},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage out = UCDlgCaptureMasking::blurred(grey(c.in), c.rect, c.radius);
        EXPECT_EQ(out.format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(bytesOf(out), c.out);
    }
    // An opaque capture stays opaque and comes back premultiplied.
    const QImage rgb = pattern({16, 16});
    // Every alpha byte is 255 at the start, so the gap between neighbours is zero and smoothing
    // has to leave alpha alone.
    const QImage out = UCDlgCaptureMasking::blurred(rgb, QRect(2, 2, 10, 10), 17);
    EXPECT_TRUE(changedOnlyInside(rgb, out, QRect(2, 2, 10, 10)));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(qAlpha(out.pixel(x, y)), 255);
}

TEST_F(MaskingTest, DraggingBlursTheMatchingRegionOfTheCapture)
{
    // The selection covers every capture pixel under the first and last shown pixel. At twice the
    // shown size, 10 starts at 20 and 60 ends at 60 * 2 + 1 = 121. At half the size, 61 falls on
    // pixel 30. In the 4K case one shown pixel covers six, so 639 ends at 3839.
    const struct {
        const char* name;
        QSize image;
        QSize shown;
        QPoint from, to; // relative to the shown picture
        QRect selection; // in the capture
    } cases[] = {
        {"same size", {640, 480}, {640, 480}, {10, 20}, {60, 50}, QRect(QPoint(10, 20), QPoint(60, 50))},
        {"backwards drag", {640, 480}, {640, 480}, {60, 50}, {10, 20}, QRect(QPoint(10, 20), QPoint(60, 50))},
        {"twice the shown size", {1280, 480}, {640, 240}, {10, 20}, {60, 50}, QRect(QPoint(20, 40), QPoint(121, 101))},
        {"click on a shown pixel", {1280, 480}, {640, 240}, {31, 31}, {31, 31}, QRect(62, 62, 2, 2)},
        {"past the bottom right", {1280, 480}, {640, 240}, {600, 200}, {5000, 5000},
         QRect(QPoint(1200, 400), QPoint(1279, 479))},
        {"past the top left", {1280, 480}, {640, 240}, {20, 10}, {-900, -900}, QRect(QPoint(0, 0), QPoint(41, 21))},
        {"half the shown size", {320, 240}, {640, 480}, {10, 20}, {61, 51}, QRect(QPoint(5, 10), QPoint(30, 25))},
        {"whole 4K capture", {3840, 2160}, {640, 360}, {0, 0}, {639, 359}, QRect(0, 0, 3840, 2160)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage capture = pattern(c.image);
        auto dlg = open(save(capture, "capture.png"));
        // The positions below are derived from the shown size, so a wrong size ends the test here.
        ASSERT_EQ(dlg->shownPixmap().size(), c.shown);
        EXPECT_TRUE(dlg->pbMaskingSave->isEnabled());
        EXPECT_FALSE(dlg->pbPreMasking->isEnabled());

        // The yellow frame follows the drag over the picture, clamped to it.
        const QPoint a = pictureOrigin(*dlg) + c.from, b = pictureOrigin(*dlg) + c.to;
        playertest::pressAt(dlg.get(), a, dlg->mapToGlobal(a));
        playertest::dragTo(dlg.get(), b, dlg->mapToGlobal(b));
        const QRect area(pictureOrigin(*dlg), c.shown);
        // QRect::right() and bottom() name the last pixel inside, so a drag far outside is held on
        // the picture's edge pixel.
        const QPoint bc(qBound(area.left(), b.x(), area.right()), qBound(area.top(), b.y(), area.bottom()));
        EXPECT_TRUE(dlg->selectionFrame()->isVisible());
        // normalized() swaps the corners of a backwards drag, so both directions expect the same
        // kind of frame.
        EXPECT_EQ(dlg->selectionFrame()->geometry(), QRect(a, bc).normalized());
        EXPECT_TRUE(dlg->selectionFrame()->styleSheet().contains("yellow"));
        // The blur is made on release; while the button is down there is no working image yet.
        EXPECT_TRUE(dlg->workingImage().isNull());
        playertest::releaseAt(dlg.get(), b, dlg->mapToGlobal(b));
        EXPECT_FALSE(dlg->selectionFrame()->styleSheet().contains("yellow"));

        EXPECT_EQ(dlg->selection(), c.selection);
        EXPECT_EQ(dlg->historyCount(), 1);
        EXPECT_TRUE(dlg->pbPreMasking->isEnabled());
        EXPECT_TRUE(changedOnlyInside(capture, dlg->workingImage(), c.selection));
        EXPECT_EQ(dlg->shownPixmap().size(), c.shown);
        // Equal cache keys show that the label holds the very pixmap the editor reports, not just
        // one of the same size.
        EXPECT_EQ(dlg->lbCaptureImage->pixmap(Qt::ReturnByValue).cacheKey(), dlg->shownPixmap().cacheKey());
    }

    // A click on a picture shown at its own size: one pixel, which a blur leaves as it is, but
    // it still counts as a step to revert.
    const QImage capture = pattern({640, 480});
    auto dlg = open(save(capture, "capture.png"));
    drag(*dlg, {31, 31}, {31, 31});
    EXPECT_EQ(dlg->selection(), QRect(31, 31, 1, 1));
    EXPECT_EQ(dlg->workingImage(), premultiplied(capture));
    EXPECT_EQ(dlg->historyCount(), 1);
}

TEST_F(MaskingTest, WithoutAReadablePictureNothingReactsAndSaveStaysOff)
{
    QFile bad(dir + "/broken.png");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The signature is that of a genuine PNG, so a look at the first bytes would accept the file;
    // only decoding it fails.
    bad.write("\x89PNG\r\n\x1a\n but nothing else");
    bad.close();
    // No path, a path without a file, a file that cannot be decoded, and a folder.
    const QString paths[] = {QString(), dir + "/missing.png", bad.fileName(), dir};
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        int asked = 0;
        auto dlg = open(path);
        dlg->setSaveFileNameAsk([&](QWidget*, const QString&, const QString&, const QString&) {
            ++asked;
            return dir + "/out.png";
        });
        EXPECT_TRUE(dlg->shownPixmap().isNull());
        EXPECT_FALSE(dlg->pbMaskingSave->isEnabled());
        EXPECT_FALSE(dlg->pbPreMasking->isEnabled());
        EXPECT_TRUE(dlg->sbMaskingWidth->isHidden());
        drag(*dlg, {10, 10}, {100, 100});
        EXPECT_TRUE(dlg->selectionFrame()->isHidden());
        // This rectangle has width and height -1, unlike a default QRect, whose width and height
        // are 0, so the two do not compare equal.
        EXPECT_EQ(dlg->selection(), QRect(0, 0, -1, -1));
        EXPECT_EQ(dlg->historyCount(), 0);
        // Save cannot be reached by a key either.
        dlg->accept();
        // accept() is called directly, past the disabled button, and must return before it asks
        // for a file name.
        EXPECT_EQ(asked, 0);
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_FALSE(QFile::exists(dir + "/out.png"));
    }
}

TEST_F(MaskingTest, RevertStepsBackThroughTheLastTenBlurs)
{
    const QImage capture = pattern({640, 480});
    auto dlg = open(save(capture, "capture.png"));
    // Holds the capture followed by the picture after each blur, twelve entries in the end:
    // states[i] is the picture after i blurs.
    std::vector<QImage> states{capture};
    for (int i = 0; i < 11; ++i) {
        // The strips are 40 pixels apart and 31 wide, so they do not overlap and each blur works
        // on untouched pixels.
        drag(*dlg, {10 + 40 * i, 10}, {40 + 40 * i, 200});
        states.push_back(dlg->workingImage());
        EXPECT_EQ(dlg->historyCount(), qMin(i + 1, 10));
    }
    // The screen shows states[11], so the first Revert must bring back states[10]. Ten steps lead
    // down to states[1]; the eleventh blur pushed the capture itself out of the history.
    for (int i = 10; i >= 1; --i) {
        ASSERT_TRUE(dlg->pbPreMasking->isEnabled()) << i;
        dlg->pbPreMasking->click();
        EXPECT_EQ(premultiplied(dlg->workingImage()), premultiplied(states[size_t(i)])) << i;
        EXPECT_EQ(dlg->historyCount(), i - 1);
    }
    // The tenth Revert disabled it; the picture before the first blur is gone.
    EXPECT_FALSE(dlg->pbPreMasking->isEnabled());
    EXPECT_NE(premultiplied(dlg->workingImage()), premultiplied(capture));
    // The direct call gets past the disabled button; with an empty history it must leave the
    // picture as it is.
    dlg->slotPreMaskingClicked();
    EXPECT_EQ(dlg->historyCount(), 0);
    EXPECT_EQ(premultiplied(dlg->workingImage()), premultiplied(states[1]));

    // A blur after running out of history starts it afresh.
    drag(*dlg, {300, 300}, {350, 350});
    // The new blur stores the picture it started from, which is states[1], and one Revert returns
    // to it.
    EXPECT_EQ(dlg->historyCount(), 1);
    dlg->pbPreMasking->click();
    EXPECT_EQ(premultiplied(dlg->workingImage()), premultiplied(states[1]));
}

TEST_F(MaskingTest, ClearReloadsTheFileAndForgetsTheBlurs)
{
    const QString path = save(pattern({640, 480}), "capture.png");
    auto dlg = open(path);
    drag(*dlg, {10, 10}, {100, 100});
    drag(*dlg, {200, 10}, {300, 100});
    // Clear reads the file again, as it is now.
    const QImage changed = pattern({320, 240}, 77);
    // The new content has another size and other colours under the same path, so a picture kept in
    // memory would be noticed.
    ASSERT_TRUE(changed.save(path));
    dlg->pbMaskingClear->click();
    // A null working image means that no blur applies and the loaded picture is what is shown.
    EXPECT_TRUE(dlg->workingImage().isNull());
    EXPECT_EQ(dlg->historyCount(), 0);
    EXPECT_FALSE(dlg->pbPreMasking->isEnabled());
    EXPECT_EQ(premultiplied(dlg->loadedImage()), premultiplied(changed));
    EXPECT_EQ(dlg->shownPixmap().size(), QSize(640, 480));
    EXPECT_TRUE(dlg->pbMaskingSave->isEnabled());
    EXPECT_EQ(dlg->imagePath(), path);
}

TEST_F(MaskingTest, ImportLoadsAnotherPictureAndKeepsTheHistory)
{
    const QImage first = pattern({1280, 480});
    const QImage second = pattern({320, 240}, 40);
    auto dlg = open(save(first, "first.png"));
    const QString secondPath = save(second, "second.png");
    // The callback reads this variable when it is called: empty stands for a cancelled dialog, and
    // setting it later makes the next import succeed.
    QString answer;
    QStringList asked;
    dlg->setOpenFileNameAsk([&](QWidget* parent, const QString& caption, const QString& path, const QString& filter) {
        EXPECT_EQ(parent, dlg.get());
        asked << caption << path << filter;
        return answer;
    });

    drag(*dlg, {10, 10}, {100, 100});
    const QImage firstBlurred = dlg->workingImage();
    // Cancelled: nothing changes.
    dlg->pbImportImage->click();
    // The list grows with each question, so this exact comparison has to come before the second
    // import.
    EXPECT_EQ(asked, QStringList({"Import Image", QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
                                  "All files (*.*)"}));
    EXPECT_TRUE(asked[1].startsWith(TestEnvironment::homeDir()));
    EXPECT_EQ(dlg->workingImage(), firstBlurred);

    answer = secondPath;
    dlg->pbImportImage->click();
    EXPECT_TRUE(dlg->workingImage().isNull());
    EXPECT_EQ(dlg->imagePath(), secondPath);
    EXPECT_EQ(dlg->shownPixmap().size(), QSize(640, 480));
    // The one step left belongs to the first picture, so Revert can cross from the imported file
    // back to it.
    EXPECT_EQ(dlg->historyCount(), 1);
    EXPECT_TRUE(dlg->pbPreMasking->isEnabled());

    drag(*dlg, {10, 10}, {100, 100});
    // The 320 x 240 picture is shown at twice its size, so shown pixels 10 and 100 fall on capture
    // pixels 5 and 50.
    EXPECT_EQ(dlg->selection(), QRect(QPoint(5, 5), QPoint(50, 50)));
    EXPECT_EQ(dlg->historyCount(), 2);
    // The first Revert removes the blur on the second picture. The next one restores the first
    // picture as it was before its own blur.
    dlg->pbPreMasking->click();
    EXPECT_EQ(premultiplied(dlg->workingImage()), premultiplied(second));
    // The previous file's picture comes back, and a blur on it lands where it is shown.
    dlg->pbPreMasking->click();
    EXPECT_EQ(premultiplied(dlg->workingImage()), premultiplied(first));
    EXPECT_EQ(dlg->shownPixmap().size(), QSize(640, 240));
    drag(*dlg, {10, 10}, {20, 20});
    // The scale has to follow the restored picture: at half size, 10 starts at 20 and 20 ends at
    // 41. The imported picture's scale would give 5 to 10.
    EXPECT_EQ(dlg->selection(), QRect(QPoint(20, 20), QPoint(41, 41)));
    EXPECT_TRUE(changedOnlyInside(first, dlg->workingImage(), dlg->selection()));
}

TEST_F(MaskingTest, SaveWritesWhatIsShownInTheFormatOfTheChosenName)
{
    // Format names are compared with their case: out.jpg gives JPG while out.bmp gives bmp. An
    // unknown suffix falls back to PNG, as a missing one does.
    const struct {
        const char* name;
        QByteArray format;
        QByteArray magic;
    } cases[] = {
        {"out.png", "PNG", "\x89PNG"},
        {"out.jpg", "JPG", "\xff\xd8\xff"},
        // No suffix to go by: the format the dialog offers.
        {"out", "PNG", "\x89PNG"},
        {"out.PNG", "png", "\x89PNG"},
        {"out.bmp", "bmp", "BM"},
        {"out.unknown", "PNG", "\x89PNG"},
    };
    const QString source = save(pattern({640, 480}), "capture.png");
    const QByteArray sourceBytes = readAll(source);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UCDlgCaptureMasking::saveFormat(dir + "/" + c.name), c.format);
        auto dlg = open(source);
        QStringList asked;
        dlg->setSaveFileNameAsk([&](QWidget*, const QString& caption, const QString& path, const QString& filter) {
            asked << caption << path << filter;
            return dir + "/" + c.name;
        });
        drag(*dlg, {10, 10}, {200, 200});
        dlg->pbMaskingSave->click();
        // The dialog is offered the source path as its starting point, so the answer has to differ
        // from it to spare the capture.
        EXPECT_EQ(asked, QStringList({"Save Image", source, "Image Files(*.png)"}));
        EXPECT_EQ(dlg->result(), QDialog::Accepted);
        EXPECT_FALSE(dlg->isVisible());
        const QByteArray bytes = readAll(dir + "/" + c.name);
        EXPECT_TRUE(bytes.startsWith(c.magic));
        // JPEG is lossy, so its pixels cannot be compared with the working image; the other
        // formats must give them back exactly.
        if (c.magic != "\xff\xd8\xff") {
            QImage back;
            ASSERT_TRUE(back.loadFromData(bytes));
            EXPECT_EQ(premultiplied(back), dlg->workingImage());
        }
        // With the outputs removed, the listing at the end also reveals a temporary file left
        // behind by a save.
        QFile::remove(dir + "/" + c.name);
    }
    // The capture itself was never touched.
    EXPECT_EQ(readAll(source), sourceBytes);
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList({"capture.png"}));
}

TEST_F(MaskingTest, SaveWithoutBlursWritesTheLoadedPictureAndCancelKeepsTheEditorOpen)
{
    const QImage capture = pattern({320, 240});
    const QString source = save(capture, "capture.png");
    auto dlg = open(source);
    // An empty answer stands for Cancel and must leave the editor open, ready for a second
    // attempt.
    QString answer;
    dlg->setSaveFileNameAsk([&](QWidget*, const QString&, const QString&, const QString&) { return answer; });
    dlg->pbMaskingSave->click();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), 0);

    answer = dir + "/plain.png";
    dlg->pbMaskingSave->click();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    QImage back(answer);
    // Nothing was blurred, so there is no working image and the save has to use the loaded one.
    EXPECT_EQ(premultiplied(back), premultiplied(capture));
}

TEST_F(MaskingTest, FailedSaveReportsAndLeavesTheExistingFileIntact)
{
    // File modes do not hold back a root user, so the read-only case needs an ordinary one.
    REQUIRE_UNPRIVILEGED();
    // The cases fail at different stages: creating a file in the folder, encoding, and writing
    // out. JPEG stores its width in 16 bits, so 70000 cannot be represented, and 64 bytes are too
    // few for the 40 x 30 PNG.
    const struct {
        const char* name;
        QSize picture;
        const char* target;
        mode_t targetMode;
        bool readOnlyFolder;
        rlim_t sizeLimit; // bytes a file may grow to while saving (a full disk), 0 for none
    } cases[] = {
        {"read-only folder", {320, 240}, "masked.png", 0644, true, 0},
        // The file itself could be written, but the writer fails on the way: the earlier file
        // must survive that too.
        {"picture too wide for JPEG", {70000, 10}, "masked.jpg", 0666, false, 0},
        // A picture small enough to be written only when the file is finished.
        {"full disk", {40, 30}, "masked.png", 0644, false, 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The widths differ between the cases, so each gets a source file of its own.
        const QString source = save(pattern(c.picture), QStringLiteral("capture%1.png").arg(c.picture.width()));
        const QString folder = TestEnvironment::makeTempDir();
        const QString target = folder + "/" + c.target;
        {
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("earlier masked picture");
        }
        Unprivileged::openUp(folder);
        Unprivileged::chmodPath(target, c.targetMode);
        if (c.readOnlyFolder) {
            ASSERT_TRUE(Unprivileged::chmodPath(folder, 0555));
        }
        // Only the size limit stands in the way.
        if (c.sizeLimit) {
            ASSERT_TRUE(Unprivileged::chmodPath(folder, 0777));
        }

        // The picture is loaded before the rights are reduced, so only the save runs under the
        // restrictions.
        auto dlg = open(source);
        ASSERT_FALSE(dlg->shownPixmap().isNull());
        // The drag stays on row 0 because the 70000 x 10 picture is extremely flat: scaled to a
        // width of 640 it would be less than one pixel high.
        drag(*dlg, {10, 0}, {200, 0});
        QString answer = target;
        dlg->setSaveFileNameAsk([&](QWidget*, const QString&, const QString&, const QString&) { return answer; });
        // Must exist before the click, since a modal message box would otherwise hold up the test.
        playertest::MessageBoxCloser closer;
        {
            // The block limits the restrictions to the click. Locals are destroyed in reverse
            // order, so the size limit is lifted before the user is switched back.
            Unprivileged user;
            std::unique_ptr<FileSizeLimit> limit;
            if (c.sizeLimit)
                limit = std::make_unique<FileSizeLimit>(c.sizeLimit);
            dlg->pbMaskingSave->click();
        }
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_NE(dlg->result(), QDialog::Accepted);
        ASSERT_EQ(closer.texts.size(), 1);
        EXPECT_EQ(closer.titles[0], "Player Capture Masking");
        EXPECT_TRUE(closer.texts[0].contains("could not be saved")) << closer.texts[0].toStdString();
        EXPECT_TRUE(closer.texts[0].contains(target));
        EXPECT_EQ(readAll(target), QByteArray("earlier masked picture"));
        // Hidden files are listed too, so a partly written file with a leading dot would not go
        // unnoticed.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList({c.target}));
        // Entries of a folder without write permission cannot be deleted, so the mode is put back
        // for the cleanup.
        Unprivileged::chmodPath(folder, 0755);

        // Another place still works after the failure.
        answer = dir + "/masked.png";
        dlg->pbMaskingSave->click();
        EXPECT_EQ(dlg->result(), QDialog::Accepted);
        // The count still includes the first failure's message; a successful save must not add
        // another.
        EXPECT_EQ(closer.texts.size(), 1);
        EXPECT_TRUE(readAll(answer).startsWith("\x89PNG"));
    }
}

TEST_F(MaskingTest, PictureBackgroundFollowsTheBrandingProfile)
{
    // Matching respects case, so the capitalised name gets the plain background. Where a profile
    // joins two names, the second and fourth rows show which of them decides the folder.
    const struct {
        const char* profile;
        const char* folder;
    } cases[] = {
        {"tarn", "tarnow/"},  {"vorn_tarn", "tarnow/"}, {"vorn", "vorn/"},     {"vorn_lumis", "vorn/"},
        {"solvane", "solvane/"}, {"zelt", "zelt/"},     {"ferrox", "ferrox/"}, {"lumis", ""},
        {"Tarn", ""},         {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UCDlgCaptureMasking::backgroundStyle(c.profile),
                  QStringLiteral("image: url(:/OSTREL/images/%1blank_720.png); background-color:black;").arg(c.folder))
            << c.profile;
    // The background is chosen while the dialog is built, so the code has to be set first.
    configuration.oemCode = 850;
    UCDlgCaptureMasking dlg(nullptr, Qt::FramelessWindowHint);
    EXPECT_EQ(dlg.lbCaptureImage->styleSheet(), UCDlgCaptureMasking::backgroundStyle("zelt"));
}

TEST_F(MaskingTest, TitleStripMovesTheWindowAndEscapeDoesNotCloseIt)
{
    auto dlg = open(save(pattern({640, 480}), "capture.png"));
    QWidget* strip = dlg->wgMaskingLogo;
    const QPoint grab(30, 5);
    playertest::pressAt(strip, grab, strip->mapToGlobal(grab));
    // The strip has its own coordinates; adding its position gives the grabbed point relative to
    // the dialog, which is what must stay under the cursor.
    const QPoint inDialog = strip->pos() + grab;
    playertest::dragTo(strip, grab, {500, 400});
    EXPECT_EQ(dlg->pos(), QPoint(500, 400) - inDialog);
    playertest::releaseAt(strip, grab, {500, 400});
    // This move comes after the release, so the window has to stay where the first drag left it.
    playertest::dragTo(strip, grab, {700, 600});
    EXPECT_EQ(dlg->pos(), QPoint(500, 400) - inDialog);
    // Presses on the strip start no selection.
    EXPECT_TRUE(dlg->selectionFrame()->isHidden());

    // QDialog normally rejects on Escape, which hides it. The event goes straight to the dialog,
    // so no focused child can take it first.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(dlg.get(), &escape);
    EXPECT_TRUE(dlg->isVisible());
    // Rejected is also 0, so the visibility check above is what tells an open editor from a
    // cancelled one.
    EXPECT_EQ(dlg->result(), 0);
}

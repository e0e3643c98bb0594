// The style sheets the build fills in for every look: each parses without a word from Qt, names
// only pictures that exist, keeps the player's sections, and leaves every page of the backup tool
// and the player's dialogs readable: text against its ground, coloured legends that match the
// schedule cells they explain.
#include "Brellin.h"
#include "CConfiguration.h"
#include "Contrast.h"
#include "Grab.h"
#include "Readable.h"
#include "SettingsGuard.h"
#include "SheetFiles.h"
#include "StyleWarnings.h"
#include "UCDlgClose.h"
#include "UCDlgConfig.h"
#include "UScheduleBackup.h"
#include "VantorResources.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

#include <memory>

namespace {

using namespace Readable;
using SheetFiles::kLooks;
using SheetFiles::kSeparator;

// A widget of every kind the forms use, so that every rule of a sheet is matched and parsed.
std::unique_ptr<QWidget> sampler()
{
    // Each child is given root as its parent, so the returned pointer frees them all at once.
    auto root = std::make_unique<QWidget>();
    new QPushButton("Button", root.get());
    new QCheckBox("Check", root.get());
    new QLineEdit(root.get());
    new QComboBox(root.get());
    new QProgressBar(root.get());
    new QLabel("Label", root.get());
    new QGroupBox("Group", root.get());
    new QCalendarWidget(root.get());
    new QTreeWidget(root.get());
    auto* table = new QTableWidget(3, 3, root.get());
    // A sheet can pick this table out by object name; a table without the name would leave such a
    // rule unmatched. The backup page's schedule table goes by the same name.
    table->setObjectName("twServerSchedule");
    auto* tabs = new QTabWidget(root.get());
    // The page is made without a parent because addTab hands it to the tab widget.
    tabs->addTab(new QWidget, "Tab");
    return root;
}

// The parameter is the path of one sheet, not a look as in the window tests below.
class StyleSheets : public ::testing::TestWithParam<QString>
{
protected:
    static void SetUpTestSuite() { VantorResources::init(); }
};

TEST_P(StyleSheets, ParseAndNameOnlyPicturesThatExist)
{
    const QString path = GetParam();
    const QString sheet = SheetFiles::read(path);
    // A file that does not open is only a non-fatal failure in read, which then gives an empty
    // text. Stopping here keeps the checks below from passing on nothing.
    ASSERT_GT(sheet.size(), 1000) << path.toStdString();
    // A colour the build did not fill in would leave a rule without its value.
    EXPECT_FALSE(sheet.contains(QRegularExpression("@[A-Z_]+@"))) << path.toStdString();
    // Finds a property with only white space between its colon and semicolon: "color: ;" is
    // caught, "color: red;" is not.
    EXPECT_FALSE(sheet.contains(QRegularExpression(":\\s*;"))) << path.toStdString();

    // The separator is dropped by the split, and a sheet without one comes back as a single
    // section.
    QStringList sections = sheet.split(QLatin1String(kSeparator));
    if (!path.contains("schedule_backup")) {
        // The main window takes the first section; its rules must be there.
        ASSERT_GE(sections.size(), 2) << path.toStdString();
        EXPECT_TRUE(sections.first().contains("#wgTopBar")) << path.toStdString();
        EXPECT_TRUE(sections.first().contains("#wgBgPlayControl")) << path.toStdString();
    }
    // The whole text goes first, then each section alone: a rule cut in two by a separator would
    // parse in the whole sheet and fail only in its parts.
    sections.prepend(sheet);
    for (const QString& text : sections) {
        // Made before the widget, so that it hears all the widget says, and anew for each text, so
        // that a message counts against the text that caused it. Only one may live at a time,
        // since the handler finds it through a single static pointer.
        StyleWarnings warnings;
        auto widget = sampler();
        widget->setStyleSheet(text);
        widget->ensurePolished();
        widget->resize(800, 600);
        // Drawing happens without showing the widget. It is needed because some messages, such as
        // a picture that cannot be loaded, may come only when a rule is put to use.
        widget->grab();
        EXPECT_TRUE(warnings.taken().isEmpty()) << path.toStdString() << ":\n"
                                                << warnings.taken().join('\n').toStdString();
    }
    // Captures what stands between the brackets, so "url(a.png)" gives "a.png". Quotes would be
    // captured too and looked up as part of the name, so sheets must write names without them.
    static const QRegularExpression url(QStringLiteral("url\\(([^)]*)\\)"));
    for (auto m = url.globalMatch(sheet); m.hasNext();) {
        const QString name = m.next().captured(1);
        EXPECT_TRUE(QFile::exists(name)) << path.toStdString() << " names " << name.toStdString();
    }
}

// Two sheets for each look: "_light" gives "style_light.css" and
// "style_schedule_backup_light.css".
QStringList allSheets()
{
    QStringList out;
    for (const QString& look : kLooks)
        out << SheetFiles::path("style", look) << SheetFiles::path("style_schedule_backup", look);
    return out;
}

INSTANTIATE_TEST_SUITE_P(EveryLook, StyleSheets, ::testing::ValuesIn(allSheets()),
                         [](const ::testing::TestParamInfo<QString>& info) {
                             // The base name ends at the first dot, so "style_light.css" becomes
                             // "style_light". Test names must be unique and hold only letters,
                             // digits and underscores.
                             return QFileInfo(info.param).baseName().toStdString();
                         });

// ---- Readable windows ----

struct HeaderCase {
    Qt::Orientation orientation;
    // A column for a horizontal header, a row for a vertical one.
    int section;
    // Only named in the failure message; the header's own text is not compared with it.
    const char* text;
    double need;
};

class BackupWindow : public ::testing::TestWithParam<QString>
{
protected:
    // Declared first, so the settings are put back once everything else of the test is gone.
    SettingsGuard settings;

    static void SetUpTestSuite() { VantorResources::init(); }
    void SetUp() override
    {
        // Kept before loadSettings and the lines after it change them.
        settings.keep(configuration.AUTO_START, configuration.styleSheetText);
        configuration.loadSettings();
        // This and the sheet are set after loadSettings, so that a loaded value cannot replace
        // them, and before the window is built, so that its constructor already finds them.
        configuration.AUTO_START = false;
        configuration.styleSheetText = SheetFiles::read(SheetFiles::path("style_schedule_backup", GetParam()));
        window = std::make_unique<Brellin>();
        // The null slot cuts every connection from this signal to qApp, so that the window cannot
        // act on the application the tests run in.
        QObject::disconnect(window.get(), &Brellin::signalFinished, qApp, nullptr);
        window->setStyleSheet(configuration.styleSheetText);
        window->resize(1100, 780);
        // unreadableTexts skips what is not visible, so a window left hidden would pass without a
        // text being read.
        window->show();
    }
    void TearDown() override
    {
        // The window goes while the sheet text is still in place; the guard follows later, when
        // the fixture itself is destroyed.
        window.reset();
        configuration.styleSheetText.clear();
    }
    std::unique_ptr<Brellin> window;
};

TEST_P(BackupWindow, EveryPageReads)
{
    QStringList faults;
    QTabWidget* tabs = window->form().tabWidget;
    for (int i = 0; i < tabs->count(); ++i) {
        // Widgets on the other pages are hidden and skipped, so a page's texts are read only while
        // it is current.
        tabs->setCurrentIndex(i);
        const QImage shot = grabOf(window.get(), "backup" + GetParam() + " " + tabs->tabText(i));
        faults << unreadableTexts(window.get(), shot, tabs->tabText(i));
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

TEST_P(BackupWindow, ScheduleHeadersReadAndLegendsMatchTheCells)
{
    window->form().tabWidget->setCurrentIndex(Brellin::TAB_SCHEDULE_BACKUP);
    Ui_UScheduleBackup& page = window->scheduleBackupPage()->form();
    QTableWidget* days = page.twServerSchedule;
    QTableWidget* run = page.twRuntime;
    days->clearSelection();
    // Selecting is how an hour is set. Select adds the cell without clearing others, and it must
    // come before the grab, from which all colours below are read.
    days->selectionModel()->select(days->model()->index(0, 0), QItemSelectionModel::Select);
    run->selectionModel()->select(run->model()->index(0, 3), QItemSelectionModel::Select);
    const QImage shot = grabOf(window.get(), "backup" + GetParam() + " schedule selected");

    // The pages write hours and weekdays white, Sunday red, the run row green; Saturday's pure
    // blue cannot reach more than 2.4 to 1 on any ground that white also reads on.
    const HeaderCase headers[] = {
        {Qt::Horizontal, 0, "0", 4.5}, {Qt::Horizontal, 10, "10", 4.5}, {Qt::Vertical, 0, "Mon", 4.5},
        {Qt::Vertical, 4, "Fri", 4.5}, {Qt::Vertical, 6, "Sun", 4.5},   {Qt::Vertical, 5, "Sat", 2.3},
    };
    for (const HeaderCase& c : headers) {
        QHeaderView* header = c.orientation == Qt::Horizontal ? days->horizontalHeader() : days->verticalHeader();
        const int at = header->sectionViewportPosition(c.section);
        const int size = header->sectionSize(c.section);
        // One pixel is left off each side to keep the section's border out of the measured ink: a
        // column at 60, 30 wide, is read from 61 to 88.
        const QRect local = c.orientation == Qt::Horizontal ? QRect(at + 1, 1, size - 2, header->height() - 2)
                                                            : QRect(1, at + 1, header->width() - 2, size - 2);
        // Section positions count from the header's viewport, so that is the widget to map from,
        // not the header.
        const Contrast::Ink ink = Contrast::inkIn(shot, areaIn(window.get(), header->viewport(), local));
        EXPECT_GE(ink.contrast, c.need) << c.text << ": " << ink.ink.name().toStdString() << " on "
                                        << ink.background.name().toStdString();
    }
    QHeaderView* runHeader = run->verticalHeader();
    const Contrast::Ink runInk = Contrast::inkIn(
        shot, areaIn(window.get(), runHeader->viewport(), runHeader->viewport()->rect().adjusted(1, 1, -1, -1)));
    EXPECT_GE(runInk.contrast, 4.5) << "Run: " << runInk.ink.name().toStdString();

    // Legends: coloured swatches, told apart from each other and from the page.
    const QColor backup = centreColour(window.get(), shot, page.lbBackup, page.lbBackup->rect());
    const QColor none = centreColour(window.get(), shot, page.lbNone, page.lbNone->rect());
    const QColor runs = centreColour(window.get(), shot, page.lbRuntime, page.lbRuntime->rect());
    // The centre of this 2 by 2 corner rounds down to the label's top left pixel, which shows the
    // page's ground away from the text.
    const QColor ground = centreColour(window.get(), shot, page.label_13, QRect(0, 0, 2, 2));
    // The "None" swatch is not held to this: it may be grey, and only has to differ from the
    // backup swatch and the ground.
    EXPECT_GE(Contrast::chroma(backup), 40) << backup.name().toStdString();
    EXPECT_GE(Contrast::chroma(runs), 40) << runs.name().toStdString();
    EXPECT_GE(Contrast::ratio(backup, none), 1.4) << backup.name().toStdString() << " / " << none.name().toStdString();
    EXPECT_NE(none, ground);

    // A set hour shows the legend's colour, an empty one the "None" colour.
    auto cell = [&](QTableWidget* table, int row, int column) {
        // visualRect answers in viewport coordinates, hence the viewport and not the table.
        return centreColour(window.get(), shot, table->viewport(), table->visualRect(table->model()->index(row, column)));
    };
    // Each channel may differ by at most 9: red 40 and 49 are near, 40 and 50 are not.
    auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) < 10 && std::abs(a.green() - b.green()) < 10
               && std::abs(a.blue() - b.blue()) < 10;
    };
    EXPECT_TRUE(near(cell(days, 0, 0), backup)) << cell(days, 0, 0).name().toStdString() << " vs " << backup.name().toStdString();
    // Wednesday at 5 was left unselected by clearSelection above, so it stands for the empty
    // hours.
    EXPECT_TRUE(near(cell(days, 2, 5), none)) << cell(days, 2, 5).name().toStdString() << " vs " << none.name().toStdString();
    EXPECT_TRUE(near(cell(run, 0, 3), runs)) << cell(run, 0, 3).name().toStdString() << " vs " << runs.name().toStdString();
}

// "_light" is named "light"; the look without a suffix needs a word, as a test name may not be
// empty.
INSTANTIATE_TEST_SUITE_P(EveryLook, BackupWindow, ::testing::ValuesIn(kLooks),
                         [](const ::testing::TestParamInfo<QString>& info) { return SheetFiles::lookName(info.param); });

// The player's dialogs apply the whole sheet.
class PlayerDialogs : public ::testing::TestWithParam<QString>
{
protected:
    static void SetUpTestSuite() { VantorResources::init(); }
};

TEST_P(PlayerDialogs, Read)
{
    // Declared first, so it outlives both dialogs and also covers the early return of the
    // assertion below.
    SettingsGuard settings(configuration.styleSheetText);
    configuration.loadSettings();
    configuration.styleSheetText = SheetFiles::read(SheetFiles::path("style", GetParam()));
    QStringList faults;
    {
        UCDlgConfig dialog(&configuration);
        // The separators are comments to the style sheet parser, so the unsplit text works as one
        // sheet.
        dialog.setStyleSheet(configuration.styleSheetText);
        dialog.show();
        auto* tabs = dialog.findChild<QTabWidget*>("tabWidget");
        // The tabs are found by object name, so renaming them in the form stops the test here.
        ASSERT_NE(tabs, nullptr);
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            faults << unreadableTexts(&dialog, grabOf(&dialog, "settings" + GetParam() + " " + tabs->tabText(i)),
                                      "settings " + tabs->tabText(i));
        }
    }
    {
        // The settings dialog is already gone, as each dialog lives in a block of its own.
        UCDlgClose dialog(&configuration);
        dialog.setStyleSheet(configuration.styleSheetText);
        dialog.show();
        faults << unreadableTexts(&dialog, grabOf(&dialog, "close" + GetParam()), "close");
    }
    // Cleared once no dialog is left that was given the configuration.
    configuration.styleSheetText.clear();
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryLook, PlayerDialogs, ::testing::ValuesIn(kLooks),
                         [](const ::testing::TestParamInfo<QString>& info) { return SheetFiles::lookName(info.param); });

} // namespace

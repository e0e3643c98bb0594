// The file password page as the user works it: folder listing, the selected list, the three
// buttons, and the message boxes (answered by the test through the page's dialog function).
#include "CConfiguration.h"
#include "PasswordFixtures.h"
#include "SettingsGuard.h"
#include "SSFPassword.h"
#include "UFilePassword.h"

#include <gtest/gtest.h>

#include <QFileSystemModel>
#include <QTest>

#include <memory>

using namespace PasswordFixtures;

namespace {

const QString kOld = QStringLiteral("Old!pass9");
const QString kNew = QStringLiteral("New#word7");

// One message box as the page asked for it. The tests read these entries instead of having a real
// box block them.
struct Shown {
    QString title, text;
    int type;
};

// Holds the page and what it reported. A test first puts files into dir and then calls makePage,
// because the page lists its start folder while it is being built.
class FilePasswordPage : public ::testing::Test
{
protected:
    QString dir = TestEnvironment::makeTempDir("pwpage");
    // Set up with the fixture, before makePage or a test changes FASTPATH or oemCode, so it holds
    // the values from before the test.
    SettingsGuard settings{configuration.FASTPATH, configuration.oemCode};
    std::unique_ptr<UFilePassword> page;
    std::vector<Shown> shown;

    void TearDown() override
    {
        // The page goes first, while the settings it was built with are still in force. That also
        // drops the dialog function, which points back to this fixture, before shown is destroyed.
        page.reset();
        settings.restore();
    }

    void makePage(const QString& fastPath)
    {
        // The constructor reads FASTPATH for its first listing, so a later assignment would not
        // change which folder the page starts with.
        configuration.FASTPATH = fastPath;
        page = std::make_unique<UFilePassword>();
        // Stands in for the message box: it notes the call and returns 0 at once, so a click in a
        // test runs through without waiting for a user.
        page->setDialogFunction([this](QString title, QString text, int type) {
            shown.push_back({title, text, type});
            return 0;
        });
    }

    Ui_UFilePassword& ui() { return page->form(); }

    // Returns one column from top to bottom. The order counts in the comparisons, so they check
    // the sorting of a list as well as its content.
    QStringList names(QTreeWidget* list, int column = 0)
    {
        QStringList out;
        for (int row = 0; row < list->topLevelItemCount(); ++row)
            out << list->topLevelItem(row)->text(column);
        return out;
    }
    // The second column holds the status text, in the same row order as the file names.
    QStringList statuses() { return names(ui().twSelectedList, 1); }

    void setTexts(QLineEdit* a, const QString& x, QLineEdit* b, const QString& y)
    {
        a->setText(x);
        b->setText(y);
    }
};

} // namespace

TEST_F(FilePasswordPage, ListsTheSsfFilesOfAFolder)
{
    const QString other = TestEnvironment::makeTempDir("pwother");
    // The pattern has to match in any letter case, as A.SSF shows, and at the end of the name, so
    // d.ssf.bak stays out.
    for (const char* name : {"b.ssf", "A.SSF", "c.ssf", "notes.txt", "d.ssf.bak"})
        ASSERT_TRUE(writeAll(dir + "/" + QString(name), "x"));
    // A folder whose name fits the pattern is the trap here: neither the folder nor the file
    // inside it may appear in the list.
    ASSERT_TRUE(QDir(dir).mkdir("sub.ssf"));
    ASSERT_TRUE(writeAll(dir + "/sub.ssf/e.ssf", "x"));
    ASSERT_TRUE(writeAll(other + "/z.ssf", "x"));

    makePage(dir);
    EXPECT_EQ(page->listingFolder(), dir);
    EXPECT_EQ(names(ui().trFileList), (QStringList{"A.SSF", "b.ssf", "c.ssf"}));
    // The row shows the bare name and keeps the full path as user data, which is what tells files
    // of the same name in different folders apart.
    EXPECT_EQ(ui().trFileList->topLevelItem(1)->data(0, Qt::UserRole).toString(), dir + "/b.ssf");

    // The drive tree shows folders by name only; a double-click lists that folder instead.
    QFileSystemModel* model = page->driveModel();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->filter(), QDir::AllDirs | QDir::NoDotAndDotDot);
    // Column 0 holds the name and stays visible, so the check starts at 1.
    for (int column = 1; column < model->columnCount(); ++column)
        EXPECT_TRUE(ui().trDriveList->isColumnHidden(column)) << column;
    // The slot is called directly with the index of the folder, which spares the test from
    // scrolling the tree to it and clicking.
    page->slotFolderListClicked(model->index(other));
    EXPECT_EQ(page->listingFolder(), other);
    EXPECT_EQ(names(ui().trFileList), QStringList{"z.ssf"});
    EXPECT_EQ(ui().trFileList->topLevelItem(0)->data(0, Qt::UserRole).toString(), other + "/z.ssf");

    // A folder that is gone, or no folder, lists nothing.
    page->slotFillFileList(dir + "/gone", {"*.ssf"});
    EXPECT_EQ(ui().trFileList->topLevelItemCount(), 0);
    // An empty path must not be taken for the current directory, which QDir would otherwise do.
    page->slotFillFileList(QString(), {"*.ssf"});
    EXPECT_EQ(ui().trFileList->topLevelItemCount(), 0);
}

TEST_F(FilePasswordPage, SelectedListTakesEachNameOnce)
{
    const QString other = TestEnvironment::makeTempDir("pwother");
    for (const char* name : {"a.ssf", "b.ssf"})
        ASSERT_TRUE(writeAll(dir + "/" + QString(name), "x"));
    ASSERT_TRUE(writeAll(other + "/A.ssf", "x"));
    ASSERT_TRUE(writeAll(other + "/c.ssf", "x"));
    // The page starts in an empty folder, so the first clicks below meet two empty lists.
    makePage(TestEnvironment::makeTempDir("pwempty"));

    // Nothing to take and nothing to delete: both do nothing.
    ui().pbFileListSelect->click();
    ui().pbDelete->click();
    EXPECT_EQ(ui().twSelectedList->topLevelItemCount(), 0);

    page->slotFillFileList(dir, {"*.ssf"});
    ui().trFileList->topLevelItem(1)->setSelected(true);
    // The index passed is invalid, yet b.ssf is taken: the slot goes by the selection in the list
    // and not by its argument.
    page->slotFileListClicked(QModelIndex());
    EXPECT_EQ(names(ui().twSelectedList), QStringList{"b.ssf"});
    // The placeholder shown until a scan or an edit has given the file a status.
    EXPECT_EQ(statuses(), QStringList{" - "});
    EXPECT_EQ(ui().twSelectedList->topLevelItem(0)->data(0, Qt::UserRole).toString(), dir + "/b.ssf");

    // The button takes the whole listing, whatever is selected. b.ssf is already there and is
    // skipped, so a.ssf lands behind it although it comes first in the folder.
    ui().pbFileListSelect->click();
    EXPECT_EQ(names(ui().twSelectedList), (QStringList{"b.ssf", "a.ssf"}));
    // A file of the same name in another folder, in any letter case, is not taken.
    page->slotFillFileList(other, {"*.ssf"});
    ui().pbFileListSelect->click();
    // The listing was A.ssf and c.ssf. A.ssf counts as the a.ssf from the first folder, so one row
    // is added.
    EXPECT_EQ(names(ui().twSelectedList), (QStringList{"b.ssf", "a.ssf", "c.ssf"}));

    ui().pbDelete->click(); // nothing selected
    EXPECT_EQ(ui().twSelectedList->topLevelItemCount(), 3);
    // Rows 0 and 2 with one left between them: removing the first moves the last up to row 1, so a
    // deletion that goes by the old row numbers would miss it.
    ui().twSelectedList->topLevelItem(0)->setSelected(true);
    ui().twSelectedList->topLevelItem(2)->setSelected(true);
    ui().pbDelete->click();
    EXPECT_EQ(names(ui().twSelectedList), QStringList{"a.ssf"});
}

TEST_F(FilePasswordPage, SetChangeAndClearThroughTheButtons)
{
    const QString locked = dir + "/locked.ssf", bare = dir + "/bare.ssf", cleared = dir + "/cleared.ssf";
    // One file for each state a header can be in: a password set, no AUTH record at all, and a
    // record without a password.
    write(locked, header([](SsfHeaderFields& h) { h.setPassword(kOld); }));
    write(bare, header(withoutAuth));
    write(cleared, header());
    const QByteArray lockedBytes = readAll(locked);
    makePage(dir);
    ui().pbFileListSelect->click();
    // The status lists below follow this order, so the last entry belongs to the file with its own
    // password.
    ASSERT_EQ(names(ui().twSelectedList), (QStringList{"bare.ssf", "cleared.ssf", "locked.ssf"}));

    ui().pbStatusScan->click();
    // A missing record and a cleared one look the same to the user: both are Open.
    EXPECT_EQ(statuses(), (QStringList{"Open", "Open", "Encrypted"}));

    setTexts(ui().editNewPw1, kNew, ui().editNewPw2, kNew);
    ui().pbFileEncryption->click();
    EXPECT_TRUE(shown.empty());
    // The status of locked.ssf means that it has a password, not that it got the new one. The
    // editor answers Protected for it, and the byte comparison below shows that it was left alone.
    EXPECT_EQ(statuses(), (QStringList{"Encrypted", "Encrypted", "Encrypted"}));
    EXPECT_EQ(readAll(locked), lockedBytes); // keeps its own password
    EXPECT_TRUE(SSFPassword::matches(Header(readAll(bare)).unit.authProperties.password, kNew));
    EXPECT_TRUE(SSFPassword::matches(Header(readAll(cleared)).unit.authProperties.password, kNew));
    // After the run the bar is back at its resting state, 0 of 1, and does not stay full.
    EXPECT_EQ(ui().progressBar->maximum(), 1);
    EXPECT_EQ(ui().progressBar->value(), 0);

    // Change with the password of two of them: the third reports the mismatch.
    const QString third = QStringLiteral("Thr3e@pwd");
    // Two files now have kNew while locked.ssf still has kOld, so a single current password cannot
    // fit all three. The mismatch shows up as that row's status, without a message box, and does
    // not stop the others.
    ui().editChangePw1->setText(kNew);
    setTexts(ui().editChangePw2, third, ui().editChangePw3, third);
    ui().pbFilePwSave->click();
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(statuses(), (QStringList{"New password", "New password", "Current password does not match."}));
    EXPECT_EQ(readAll(locked), lockedBytes);
    EXPECT_TRUE(SSFPassword::matches(Header(readAll(bare)).unit.authProperties.password, third));
    EXPECT_EQ(ui().progressBar2->maximum(), 1);
    EXPECT_EQ(ui().progressBar2->value(), 0);

    // "No password" disables the new fields; Save then clears the password.
    ui().chNoPassword->click();
    // click() toggles the box, so the state is confirmed first: with it unchecked, Save would set
    // a password instead of clearing it.
    ASSERT_TRUE(ui().chNoPassword->isChecked());
    EXPECT_FALSE(ui().editChangePw2->isEnabled());
    EXPECT_FALSE(ui().editChangePw3->isEnabled());
    // Clearing needs the current password as well, so locked.ssf, which has another one, stays
    // encrypted.
    ui().editChangePw1->setText(third);
    ui().pbFilePwSave->click();
    EXPECT_EQ(statuses(), (QStringList{"Open", "Open", "Current password does not match."}));
    ui().pbStatusScan->click();
    EXPECT_EQ(statuses(), (QStringList{"Open", "Open", "Encrypted"}));
    const Header now(readAll(bare));
    // The record stays in the file at its full 53 bytes and only its flag says that there is no
    // password. bare.ssf had no record at first, so it does not go back to its earlier size.
    EXPECT_EQ(now.unit.authProperties.length, 53u);
    EXPECT_EQ(now.unit.authProperties.kind, 40);
    EXPECT_EQ(now.unit.authProperties.passwordFlag, 0u);

    ui().chNoPassword->click();
    EXPECT_TRUE(ui().editChangePw2->isEnabled());
    EXPECT_TRUE(ui().editChangePw3->isEnabled());
}

TEST_F(FilePasswordPage, RefusedPasswordsShowOneMessageAndChangeNothing)
{
    const QString locked = dir + "/locked.ssf", bare = dir + "/bare.ssf";
    write(locked, header([](SsfHeaderFields& h) { h.setPassword(kOld); }));
    write(bare, header(withoutAuth));
    // Taken before the page exists. Each case is compared with these bytes, so a change made by an
    // earlier case could not go unnoticed.
    const QByteArray a = readAll(locked), b = readAll(bare);
    makePage(dir);
    ui().pbFileListSelect->click();

    const QString korean = QString::fromUtf8("\xea\xb0\x80\xeb\x82\x98\xeb\x8b\xa4\xeb\x9d\xbc\xeb\xa7\x88\xeb\xb0\x94"
                                             "\xec\x82\xac\xec\x95\x84\xec\x9e\x90\xec\xb0\xa8\xec\xb9\xb4\xed\x83\x80");
    // size() counts UTF-16 units, and each of these syllables takes one. Twelve is still within
    // the limit of 8 to 12, so the length rule does not reject the text before its byte length
    // matters.
    ASSERT_EQ(korean.size(), 12);
    // Each entry breaks the rule it is meant for and passes those that would answer first:
    // admin!12Zq has ten characters, so its length is fine and the ID in it decides. The
    // confirmation cases use kNew, which meets all the rules.
    const struct {
        const char* name;
        bool change;
        bool noPassword;
        int oem;
        QString p1, p2;
        QString text;
    } cases[] = {
        {"too short", false, false, 0, "Ab1!", "Ab1!", "Passwords can be from 8 to 12 digits."},
        {"holds the id", false, false, 0, "admin!12Zq", "admin!12Zq",
         "The password can not contain the same string as the ID."},
        {"empty", false, false, 0, "", "", "Please enter your password."},
        {"confirmation differs", false, false, 0, kNew, "New#word8", "The new password does not match."},
        // 12 characters, 36 bytes: cut to the field's 32 it could never be entered again.
        {"too long for the field", false, false, 200, korean, korean, "The password is too long."},
        {"change: too short", true, false, 0, "Ab1!", "Ab1!", "Passwords can be from 8 to 12 digits."},
        {"change: confirmation differs", true, false, 0, kNew, "x", "The new password does not match."},
        // With "No password" the rules are skipped, the confirmation is still compared.
        {"clear: fields differ", true, true, 0, "a", "b", "The new password does not match."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so the count of one below means this click and not an earlier
        // one.
        shown.clear();
        configuration.oemCode = c.oem;
        // Set in each case, since the box keeps its state on the page and the clearing case would
        // otherwise affect whatever follows it.
        ui().chNoPassword->setChecked(c.noPassword);
        if (c.change) {
            ui().editChangePw1->setText(kOld);
            setTexts(ui().editChangePw2, c.p1, ui().editChangePw3, c.p2);
            ui().pbFilePwSave->click();
        } else {
            setTexts(ui().editNewPw1, c.p1, ui().editNewPw2, c.p2);
            ui().pbFileEncryption->click();
        }
        // Stops before shown[0] is read, which would be out of range if no message came. More than
        // one would mean that the page went on checking after the first refusal.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].title, "Password");
        EXPECT_EQ(shown[0].text, c.text);
        EXPECT_EQ(shown[0].type, 1);
        // The password is checked before the first file is opened, so no row gets a status, not
        // even an error.
        EXPECT_EQ(statuses(), (QStringList{" - ", " - "}));
        EXPECT_EQ(readAll(locked), a);
        EXPECT_EQ(readAll(bare), b);
    }
    // The same long password under the rules of the other brandings is refused by them first.
    configuration.oemCode = 0;
    shown.clear();
    ui().chNoPassword->setChecked(false);
    setTexts(ui().editNewPw1, korean, ui().editNewPw2, korean);
    ui().pbFileEncryption->click();
    // The text is left open here, because which of the other rules answers first does not matter
    // for this check.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(readAll(bare), b);
}

TEST_F(FilePasswordPage, ABrokenFileGetsAnErrorAndTheOthersGoOn)
{
    const QString good1 = dir + "/a.ssf", broken = dir + "/b.ssf", good2 = dir + "/c.ssf";
    write(good1, header(withoutAuth));
    // Thirty bytes end inside the 40-byte prefix, so the header cannot even give its own length.
    ASSERT_TRUE(writeAll(broken, readAll(good1).left(30)));
    write(good2, header(withoutAuth));
    makePage(dir);
    // All three files are taken while they still exist. The page keeps their paths, so it meets
    // the missing one only when it works on it.
    ui().pbFileListSelect->click();
    ASSERT_TRUE(QFile::remove(good2)); // gone after it was listed

    setTexts(ui().editNewPw1, kNew, ui().editNewPw2, kNew);
    ui().pbFileEncryption->click();
    // A copy of the texts from this run, needed again after the scan has written new ones.
    const QStringList after = statuses();
    EXPECT_EQ(after[0], "Encrypted");
    EXPECT_EQ(after[1], UFilePassword::statusText(CFilePasswordEditor::Result::ShortHeader));
    EXPECT_EQ(after[2], UFilePassword::statusText(CFilePasswordEditor::Result::OpenFailed));
    // Both sides of the comparisons above come from statusText, so an empty text would have passed
    // there. The user must see something for a failed file.
    EXPECT_FALSE(after[1].isEmpty());
    EXPECT_FALSE(after[2].isEmpty());
    EXPECT_EQ(readAll(broken).size(), 30);
    // A missing file has to stay missing: opening it for writing in a mode that creates files
    // would leave an empty one here.
    EXPECT_FALSE(QFile::exists(good2));

    ui().pbStatusScan->click();
    EXPECT_EQ(statuses()[0], "Encrypted");
    // Scanning fails on the same short header and has to report it in the same words as the
    // attempt to set a password.
    EXPECT_EQ(statuses()[1], after[1]);
}

TEST_F(FilePasswordPage, ReadPropertiesGivesTheHeaderAndItsBytes)
{
    const QString path = dir + "/a.ssf";
    write(path, header([](SsfHeaderFields& h) { h.setPassword(kOld); }));
    const QByteArray bytes = readAll(path);
    makePage(dir);
    QFile file(path);
    // The caller opens the file and keeps it open. readProperties works on the device it is given.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    KESWIN_STRUCTURE::HEADERUNIT unit;
    char raw[1024];
    const int size = page->readProperties(&file, &unit, raw);
    // The returned size is the whole header, the 40-byte prefix plus the stored length, and tells
    // how many bytes of raw are filled.
    EXPECT_EQ(size, 40 + int(headerLength(bytes)));
    EXPECT_EQ(QByteArray(raw, size), bytes.left(size));
    // The position is back at the start afterwards, so the caller can read the file from the
    // beginning without a seek of its own.
    EXPECT_EQ(file.pos(), 0);
    EXPECT_TRUE(SSFPassword::matches(unit.authProperties.password, kOld));
    // Without a file the answer is 0 bytes, so a caller can tell from the size that nothing was
    // read.
    EXPECT_EQ(page->readProperties(nullptr, &unit, raw), 0);
    // The page must encode a password just as the password code does, or a file written through
    // one would not open through the other.
    EXPECT_EQ(page->setEncodeKeswinType(kOld), SSFPassword::encodeField(kOld));
}

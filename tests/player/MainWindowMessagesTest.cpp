// Self-closing messages and the wait dialog of the main window, driven by its signals and by
// those of its display tabs; what the window says about recordings it cannot read, in English
// and in Korean.
#include "BrowserFolders.h"
#include "MainWindowFixture.h"

#include "BackupFileStatus_Keswin.h"
#include "CPlayerStartUp.h"
#include "CTimeoutMsg.h"
#include "DamagedRecordings.h"
#include "FileBytes.h"
#include "KESWIN_STRUCTURE.h"
#include "TextWalker.h"
#include "UCDisplayFrame.h"
#include "UCMsgBox.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>

#include <algorithm>
#include <memory>

using playertest::MainWindowTest;

namespace {

// The player's Korean texts, installed; null when they cannot be loaded.
std::unique_ptr<QTranslator> installKorean()
{
    auto korean = std::make_unique<QTranslator>();
    const QString file = QStringLiteral("vantor_len_ko.qm");
    if (!korean->load(file, CPlayerStartUp::translationFolder(QStringLiteral(VANTOR_PLAYER_DIR), file)))
        return nullptr;
    QCoreApplication::installTranslator(korean.get());
    return korean;
}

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
    ASSERT_TRUE(waitFor([&] { return !dialogs.empty(); }));
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0], "UCDlgCaptureMasking");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0][0].toString(), "Player Capture Masking");
    EXPECT_EQ(messages[0][1].toString(), "Masking image success");
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->lbMsg->text(), "Masking image success");
    EXPECT_EQ(window->maskingPath(), "/captures/1_2_ch01.png");
}

// The skin changed in the settings after a capture's message was closed: the box tells the user
// to start the player again, in either language, with no "Image Masking" button left from the
// capture.
TEST_F(MainWindowTest, TheSkinMessageSaysToStartAgainAndKeepsNoEarlierButton)
{
    UCMsgBox* box = window->messageBox();
    for (const bool inKorean : {false, true}) {
        SCOPED_TRACE(inKorean ? "Korean" : "English");
        std::unique_ptr<QTranslator> korean;
        if (inKorean) {
            korean = installKorean();
            ASSERT_NE(korean, nullptr);
        }
        emit window->currentDisplay()->signalAutoCloseMessage("Capture", "Capture image success", 5, "Image Masking");
        ASSERT_FALSE(box->pbMsgFunction->isHidden());
        QTest::mouseClick(box->pbOk, Qt::LeftButton);

        // (The settings run reads the stored settings first.)
        window->setDialogRunner([&](QDialog*) {
            configuration.SKIN = configuration.SKIN == 1 ? 2 : 1;
            return int(QDialog::Accepted);
        });
        window->slotConfig();
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(box->labelTopLogo->text(), QCoreApplication::translate("Vantor", "Skin changed."));
        const QString text = box->message();
        EXPECT_EQ(text, QCoreApplication::translate("Vantor", "The new skin is used when the player is started again."));
        EXPECT_TRUE(box->pbMsgFunction->isHidden()) << box->pbMsgFunction->text().toStdString();
        if (inKorean) {
            EXPECT_FALSE(TextWalker::isEnglish(text)) << text.toStdString();
            QCoreApplication::removeTranslator(korean.get());
        }
        box->slotOK();
    }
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
    ASSERT_TRUE(waitFor([&] { return !window->waitDialog()->isVisible(); }, 10000));
    EXPECT_EQ(window->messageCount(), 1);
}

namespace {

// The damaged data files of DamagedRecordings, written beside the good one.
std::vector<DamagedRecordings::Damaged> addDamaged(const QString& folder, const QString& goodPath)
{
    const std::vector<DamagedRecordings::Damaged> made = DamagedRecordings::from(FileBytes::readAll(goodPath));
    for (const auto& m : made) {
        EXPECT_EQ(DamagedRecordings::statusOf(m.bytes), m.status) << m.name;
        playertest::writeFile(folder + "/" + m.name, m.bytes);
    }
    return made;
}

class UnreadableFilesTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        browser = playertest::Browser{window.get(), f};
    }
    void TearDown() override
    {
        if (korean) {
            QCoreApplication::removeTranslator(korean.get());
            korean.reset();
        }
        MainWindowTest::TearDown();
    }
    void speak(bool inKorean)
    {
        if (!inKorean)
            return;
        korean = installKorean();
        ASSERT_NE(korean, nullptr);
    }
    bool showsTheRecording() const { return playertest::showsFolderDay(window->currentDisplay()); }
    // Lists the folder and waits until the build and the listing after it are over.
    bool listed(const QString& folder, int items)
    {
        browser.list(folder);
        return waitFor([&] { return browser.count() >= items && !window->isBuilding(); });
    }
    static QString translated(const char* context, const char* text)
    {
        return QCoreApplication::translate(context, text);
    }

    playertest::Browser browser{};
    std::unique_ptr<QTranslator> korean;
};

} // namespace

// Damaged recordings beside good ones or alone: one message per listing names each of them with
// the builder's reason, in the user's language; the good ones still list.
TEST_F(UnreadableFilesTest, EachListingNamesTheFilesThatCouldNotBeRead)
{
    const struct {
        const char* name;
        bool goodBeside;
        bool inKorean;
    } cases[] = {
        {"damaged files alone", false, false},
        {"damaged files beside a good one", true, false},
        {"damaged files beside a good one, in Korean", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        speak(c.inKorean);
        playertest::BrowserFolder b;
        b.channels = 1;
        b.seconds = 10;
        const QString folder = playertest::writeFolder(b);
        ASSERT_FALSE(folder.isEmpty());
        const QString good = folder + "/" + QDir(folder).entryList({"*.ssf"}).value(0);
        const std::vector<DamagedRecordings::Damaged> damaged = addDamaged(folder, good);
        if (!c.goodBeside) {
            QFile::remove(good);
            QFile::remove(BackupFileStatus_Keswin::indexPathFor(good));
        }
        QSignalSpy messages(window.get(), &Vantor::signalAutoCloseMessage);
        for (int listing = 1; listing <= 2; ++listing) {
            browser.list(folder);
            ASSERT_TRUE(waitFor([&] {
                return messages.size() >= listing && browser.count() >= (c.goodBeside ? 1 : 0) && !window->isBuilding();
            }));
            QCoreApplication::processEvents();
            EXPECT_EQ(browser.count(), c.goodBeside ? 1 : 0);
            ASSERT_EQ(messages.size(), listing);
        }
        EXPECT_EQ(messages[0][0].toString(), translated("Vantor", "Invalid file"));
        const QString text = messages[0][1].toString();
        const QStringList lines = text.split('\n');
        for (const DamagedRecordings::Damaged& d : damaged) {
            const QString reason = translated("BackupFileStatus_Keswin", BackupFileStatus_Keswin::statusText(d.status));
            EXPECT_EQ(lines.filter(d.name).size(), 1) << text.toStdString();
            EXPECT_TRUE(lines.filter(d.name).value(0).endsWith(reason)) << text.toStdString();
        }
        EXPECT_EQ(lines.filter(".ssf").size(), static_cast<int>(damaged.size()));
        if (c.inKorean) {
            for (const QString& line : lines)
                EXPECT_FALSE(TextWalker::isEnglish(line)) << line.toStdString();
            QCoreApplication::removeTranslator(korean.get());
            korean.reset();
        }
    }
}

// With one unreadable file beside good ones, a good one opens without a word, in either mode and
// either language: the bad one was named by the listing, once.
TEST_F(UnreadableFilesTest, AGoodRecordingBesideADamagedOnePlaysWithoutAMessage)
{
    for (const bool inKorean : {false, true}) {
        SCOPED_TRACE(inKorean ? "Korean" : "English");
        speak(inKorean);
        playertest::BrowserFolder b;
        b.channels = 2;
        b.seconds = 10;
        const QString folder = playertest::writeFolder(b);
        ASSERT_FALSE(folder.isEmpty());
        QByteArray spoilt = FileBytes::readAll(folder + "/" + QDir(folder).entryList({"*.ssf"}).value(0));
        spoilt[32] = 0x01;
        playertest::writeFile(folder + "/spoilt.ssf", spoilt);
        QSignalSpy messages(window.get(), &Vantor::signalAutoCloseMessage);
        ASSERT_TRUE(listed(folder, 2));
        QCoreApplication::processEvents();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0][1].toString().contains("spoilt.ssf"));
        for (const bool whole : {false, true}) {
            SCOPED_TRACE(whole ? "Multi" : "One");
            messages.clear();
            browser.mode(whole);
            browser.open(0);
            EXPECT_TRUE(waitFor([&] { return showsTheRecording(); }));
            // The site's notices come before its first picture.
            QCoreApplication::processEvents();
            for (const QList<QVariant>& m : messages)
                ADD_FAILURE() << m[0].toString().toStdString() << ": " << m[1].toString().toStdString();
            window->currentDisplay()->closeAll();
        }
        if (inKorean) {
            QCoreApplication::removeTranslator(korean.get());
            korean.reset();
        }
    }
}

// An index that cannot be read beside its data file: a good recording gets a new one and is
// listed without a word; a damaged recording beside it is named, as one without an index is.
TEST_F(UnreadableFilesTest, AnIndexThatCannotBeReadIsBuiltAgainOrItsDataFileNamed)
{
    QByteArray noise(3000, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<char>((i * 104729 + 7) % 253);
    enum Spoilt { Random, CutShort, Empty };
    const struct {
        const char* name;
        bool goodData;
        Spoilt index;
    } cases[] = {
        {"good data, index of random bytes", true, Random},
        {"good data, index cut short", true, CutShort},
        {"good data, empty index", true, Empty},
        {"random data, index of random bytes", false, Random},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        playertest::BrowserFolder b;
        b.channels = 1;
        b.seconds = 10;
        const QString folder = playertest::writeFolder(b);
        ASSERT_FALSE(folder.isEmpty());
        QString data = folder + "/" + QDir(folder).entryList({"*.ssf"}).value(0);
        QString indexPath = BackupFileStatus_Keswin::indexPathFor(data);
        const QByteArray goodIndex = FileBytes::readAll(indexPath);
        const QByteArray spoilt = c.index == Random ? noise : c.index == CutShort ? goodIndex.left(goodIndex.size() / 2) : QByteArray();
        if (!c.goodData) {
            const auto damaged = DamagedRecordings::from(FileBytes::readAll(data));
            const auto noisy = std::find_if(damaged.begin(), damaged.end(),
                                            [](const auto& d) { return QByteArray(d.name) == "noise.ssf"; });
            ASSERT_NE(noisy, damaged.end());
            QFile::remove(data);
            QFile::remove(indexPath);
            data = folder + "/noise.ssf";
            indexPath = BackupFileStatus_Keswin::indexPathFor(data);
            playertest::writeFile(data, noisy->bytes);
        }
        // Written after its data file: newer, so only its bytes are wrong.
        playertest::writeFile(indexPath, spoilt);
        ASSERT_FALSE(KESWIN_STRUCTURE::OSTREL_TTXFILE::hasEntries(indexPath));

        QSignalSpy messages(window.get(), &Vantor::signalAutoCloseMessage);
        browser.list(folder);
        if (c.goodData) {
            ASSERT_TRUE(listed(folder, 1));
            QCoreApplication::processEvents();
            EXPECT_EQ(browser.count(), 1);
            EXPECT_EQ(browser.text(0), "[CH:1] CAM 1 (09:30:00)");
            EXPECT_EQ(FileBytes::readAll(indexPath), goodIndex);
            for (const QList<QVariant>& m : messages)
                ADD_FAILURE() << m[0].toString().toStdString() << ": " << m[1].toString().toStdString();
        } else {
            ASSERT_TRUE(waitFor([&] { return !messages.isEmpty() && !window->isBuilding(); }));
            QCoreApplication::processEvents();
            EXPECT_EQ(browser.count(), 0);
            ASSERT_EQ(messages.size(), 1);
            EXPECT_EQ(messages[0][0].toString(), "Invalid file");
            const auto status = DamagedRecordings::statusOf(FileBytes::readAll(data));
            const QString reason = translated("BackupFileStatus_Keswin", BackupFileStatus_Keswin::statusText(status));
            const QString text = messages[0][1].toString();
            EXPECT_TRUE(text.contains("noise.ssf: " + reason)) << text.toStdString();
        }
    }
}

// The site's own notice of a recording without its index is shown whole in the user's language.
TEST_F(UnreadableFilesTest, TheNoticeOfAMissingIndexIsTranslated)
{
    speak(true);
    playertest::BrowserFolder b;
    b.channels = 1;
    const QString folder = playertest::writeFolder(b);
    ASSERT_FALSE(folder.isEmpty());
    ASSERT_TRUE(listed(folder, 2));
    browser.open(0);
    ASSERT_TRUE(waitFor([&] { return showsTheRecording(); }));
    for (const QString& name : QDir(folder).entryList({"*.ttx"}, QDir::Files))
        QFile::remove(folder + "/" + name);
    QSignalSpy messages(window.get(), &Vantor::signalAutoCloseMessage);
    browser.mode(true);
    browser.open(0);
    ASSERT_TRUE(waitFor([&] { return !messages.isEmpty(); }));
    const QString text = messages[0][1].toString();
    EXPECT_EQ(messages[0][0].toString(), translated("UCDisplayFrame", "Invalid file"));
    for (const QString& line : text.split(QRegularExpression("[\r\n]+"), Qt::SkipEmptyParts))
        EXPECT_FALSE(TextWalker::isEnglish(line)) << line.toStdString();
}

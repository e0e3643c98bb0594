/*
 * Copies the settings into the form when the dialog is built and back into the same settings
 * object when it is accepted. Edits stay in the widgets until then, so cancelling discards them,
 * and accept writes nothing before the sequence interval has passed its range check. It changes
 * the object in memory and does not save it to a file. The folder chooser and the masking editor
 * are called through replaceable functions.
 */
#include "UCDlgConfig.h"

#include "ui_UCDlgConfig.h"

#include "CConfiguration.h"
#include "UCDlgCaptureMasking.h"
#include "UCWidgetUtility.h"
#include "VantorResources.h"

#include <QFileDialog>
#include <QIcon>
#include <QIntValidator>
#include <QMouseEvent>

namespace {

constexpr int SPACE_MIN = 1;
constexpr int SPACE_MAX = 128;

// Button ids in the path group; pathEdit and pathSetting must cover the same ids, so that a
// button's field and setting belong together.
enum PathId { PATH_EXPORT = 0, PATH_STREAMING = 1, PATH_SCHEDULE = 2, PATH_FILE = 3 };

// Writes to chosen only when the user confirms, so a cancelled dialog leaves the caller's value
// alone.
bool openFolderDialog(QWidget* parent, const QString& start, QString* chosen)
{
    QFileDialog dialog(parent, QCoreApplication::translate("UCDlgConfig", "Path"), start);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *chosen = dialog.selectedFiles().value(0);
    return true;
}

bool openMaskingEditor(QWidget* parent)
{
    UCDlgCaptureMasking editor(parent, Qt::CustomizeWindowHint | Qt::FramelessWindowHint);
    // Starts without a picture; the user imports one in the editor. The result is true only once
    // an image has been saved.
    editor.setImageSetting(QString());
    return editor.exec() == QDialog::Accepted;
}

// Qt's own validator lets numbers above the top through while they have no more digits than the
// top (200 for 1 to 128), and such a number would be stored as typed.
class CappedIntValidator : public QIntValidator
{
public:
    using QIntValidator::QIntValidator;

    State validate(QString& input, int& pos) const override
    {
        const State state = QIntValidator::validate(input, pos);
        // Only Intermediate needs a second look. Too small or empty input has to stay Intermediate
        // so that typing can go on: with a bottom of 5, the 3 of 30 must be let through.
        if (state != Intermediate)
            return state;
        bool ok = false;
        const int value = locale().toInt(input, &ok);
        // For 1 to 128, typing 200 is refused at the last digit. Text that does not parse keeps
        // the state Qt gave it.
        return ok && value > top() ? Invalid : state;
    }
};

// A stored index the combo box has no item for shows no item; OK then keeps the stored value
// instead of writing -1.
int comboValue(const QComboBox* box, int stored)
{
    return box->currentIndex() >= 0 ? box->currentIndex() : stored;
}

} // namespace

UCDlgConfig::UCDlgConfig(CConfiguration* settings, QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
    , ui(std::make_unique<Ui::UCDlgConfig>())
    , m_settings(settings ? settings : &configuration)
    , m_folderChooser(openFolderDialog)
    , m_maskingEditor(openMaskingEditor)
{
    VantorResources::init();
    ui->setupUi(this);

    connect(ui->pbMaskingTool, &QPushButton::clicked, this, &UCDlgConfig::slotMaskingToolClicked);
    connect(ui->groupPath, QOverload<QAbstractButton*>::of(&QButtonGroup::buttonClicked), this,
            &UCDlgConfig::slotExportPath);
    connect(ui->cbChangeAllPath, &QCheckBox::toggled, this, &UCDlgConfig::slotChangeAllPath);
    // Connected before the field is filled, so the slot already runs during the next line. The
    // other three fields are filled after it and therefore end up with their own stored paths.
    connect(ui->leExportPath, &QLineEdit::textChanged, this, &UCDlgConfig::slotPathChage);

    ui->leExportPath->setText(m_settings->CAPTUREPATH);
    ui->leStreamingPath->setText(m_settings->STREAMINGPATH);
    ui->leSchedulePath->setText(m_settings->SCHEDULEPATH);
    ui->leFilePath->setText(m_settings->FASTPATH);
    const QIcon pathIcon(QStringLiteral(":/OSTREL/images/bt_path.png"));
    const struct {
        QPushButton* button;
        int id;
    } pathButtons[] = {
        {ui->pbExportPath, PATH_EXPORT},
        {ui->pbStreamingPath, PATH_STREAMING},
        {ui->pbSchedulePath, PATH_SCHEDULE},
        {ui->pbFilePath, PATH_FILE},
    };
    for (const auto& p : pathButtons) {
        ui->groupPath->setId(p.button, p.id);
        p.button->setIcon(pathIcon);
    }

    // Each item carries its index as data, which accept reads back as the ratio.
    for (int i = 0; i < ui->cbScreenRatio->count(); ++i)
        ui->cbScreenRatio->setItemData(i, i);
    // A stored ratio other than 0 or 1 selects the third item, so a stored 5 shows index 2 and OK
    // then writes 2.
    ui->cbScreenRatio->setCurrentIndex(m_settings->SCREEN_RATIO == 0 ? 0 : m_settings->SCREEN_RATIO == 1 ? 1 : 2);

    // These brandings ship the dark skin only.
    const QString profile = m_settings->getOEMString(-1);
    if (profile.contains(QLatin1String("vorn")) || profile.contains(QLatin1String("solvane"))) {
        // Set in the settings object right away, not on OK, and before the skin box is filled from
        // it.
        m_settings->SKIN = 0;
        ui->gbConfiguSkin->hide();
    }
    ui->cbSkin->setCurrentIndex(m_settings->SKIN);
    ui->cbLanguage->setCurrentIndex(m_settings->LANGUAGE);
    ui->cbFontSize->setCurrentIndex(m_settings->FONTSIZE);

    setWindowTitle(tr("Configuration"));
    ui->tabWidget->setCurrentIndex(0);

    ui->cbShowTextSiteName->setChecked(m_settings->SHOW_TEXT_SITENAME);
    ui->cbShowTextChannelTitle->setChecked(m_settings->SHOW_TEXT_CHANNEL_TITLE);
    ui->cbShowTextMode->setChecked(m_settings->SHOW_TEXT_MODE);
    ui->cbShowTextDateTime->setChecked(m_settings->SHOW_TEXT_DATETIME);
    ui->cbShowTextResolution->setChecked(m_settings->SHOW_TEXT_RESOLUTION);
    ui->cbShowTextFps->setChecked(m_settings->SHOW_TEXT_FPS);
    ui->cbShowTextDZoom->setChecked(m_settings->SHOW_TEXT_DZOOM);
    ui->cbShowTextPtz->setChecked(m_settings->SHOW_TEXT_PTZ);
    ui->cbAutoLogin->setChecked(m_settings->AUTO_LOGIN);
    ui->cbAutoClose->setChecked(m_settings->CLOSE_ASK);
    ui->cbFillImg->setChecked(m_settings->FILL_THE_IMAGE);
    if (m_settings->SPEC_HIGH)
        ui->rbSpecHigh->setChecked(true);
    else
        ui->rbSpecDefault->setChecked(true);
    // The hidden boxes still hold their stored values, so accept writes those back unchanged.
    ui->cbShowTextPtz->hide();
    ui->cbShowTextDZoom->hide();

    const struct {
        QLineEdit* edit;
        int value;
    } spaces[] = {
        {ui->leTopSpace, m_settings->TOP_SPACE},
        {ui->leBottomSpace, m_settings->BOTTOM_SPACE},
        {ui->leLeftSpace, m_settings->LEFT_SPACE},
        {ui->leRightSpace, m_settings->RIGHT_SPACE},
        {ui->leCellSpace, m_settings->CELL_SPACE},
    };
    for (const auto& s : spaces) {
        // The edit owns its validator and deletes it. Setting text from code is not filtered, so a
        // stored number outside the range still appears as it is.
        s.edit->setValidator(new CappedIntValidator(SPACE_MIN, SPACE_MAX, s.edit));
        s.edit->setText(QString::number(s.value));
    }
    ui->leSequence->setValidator(new CappedIntValidator(SEQUENCE_MIN, SEQUENCE_MAX, ui->leSequence));
    ui->leSequence->setText(QString::number(m_settings->SEQUENCE));
}

UCDlgConfig::~UCDlgConfig() = default;

void UCDlgConfig::refuseSequence(const QString& text, int bound)
{
    // The page comes to the front first, so that the field named in the message is visible and can
    // take the focus. The field then gets the nearest allowed value as a starting point.
    ui->tabWidget->setCurrentWidget(ui->tabVideo);
    UCWidgetUtility::showDialog(tr("Information"), text, 3);
    ui->leSequence->setText(QString::number(bound));
    ui->leSequence->setFocus();
}

void UCDlgConfig::accept()
{
    // The validator filters typing but does not stop OK, so a half-typed number can arrive here.
    // Empty text reads as 0 and is refused as too small.
    const int sequence = ui->leSequence->text().toInt();
    if (sequence < SEQUENCE_MIN) {
        refuseSequence(tr("Please enter a value greater than to 5."), SEQUENCE_MIN);
        return;
    }
    if (sequence > SEQUENCE_MAX) {
        refuseSequence(tr("Please enter an interval number of 3600 or less."), SEQUENCE_MAX);
        return;
    }

    CConfiguration& s = *m_settings;
    // Both range checks are behind this point, so a refused interval leaves the whole settings
    // object untouched.
    s.SEQUENCE = sequence;
    s.CAPTUREPATH = ui->leExportPath->text();
    s.STREAMINGPATH = ui->leStreamingPath->text();
    s.SCHEDULEPATH = ui->leSchedulePath->text();
    s.FASTPATH = ui->leFilePath->text();
    s.SCREEN_RATIO = ui->cbScreenRatio->currentData().toInt();
    s.SKIN = comboValue(ui->cbSkin, s.SKIN);
    s.LANGUAGE = comboValue(ui->cbLanguage, s.LANGUAGE);
    s.FONTSIZE = comboValue(ui->cbFontSize, s.FONTSIZE);
    s.SHOW_TEXT_SITENAME = ui->cbShowTextSiteName->isChecked();
    s.SHOW_TEXT_CHANNEL_TITLE = ui->cbShowTextChannelTitle->isChecked();
    s.SHOW_TEXT_MODE = ui->cbShowTextMode->isChecked();
    s.SHOW_TEXT_DATETIME = ui->cbShowTextDateTime->isChecked();
    s.SHOW_TEXT_RESOLUTION = ui->cbShowTextResolution->isChecked();
    s.SHOW_TEXT_FPS = ui->cbShowTextFps->isChecked();
    s.SHOW_TEXT_DZOOM = ui->cbShowTextDZoom->isChecked();
    s.SHOW_TEXT_PTZ = ui->cbShowTextPtz->isChecked();
    s.AUTO_LOGIN = ui->cbAutoLogin->isChecked();
    s.CLOSE_ASK = ui->cbAutoClose->isChecked();
    s.SPEC_HIGH = ui->rbSpecHigh->isChecked();
    s.FILL_THE_IMAGE = ui->cbFillImg->isChecked();
    s.TOP_SPACE = ui->leTopSpace->text().toInt();
    s.BOTTOM_SPACE = ui->leBottomSpace->text().toInt();
    s.RIGHT_SPACE = ui->leRightSpace->text().toInt();
    s.LEFT_SPACE = ui->leLeftSpace->text().toInt();
    s.CELL_SPACE = ui->leCellSpace->text().toInt();
    QDialog::accept();
}

QLineEdit* UCDlgConfig::pathEdit(int id) const
{
    switch (id) {
    case PATH_EXPORT: return ui->leExportPath;
    case PATH_STREAMING: return ui->leStreamingPath;
    case PATH_SCHEDULE: return ui->leSchedulePath;
    case PATH_FILE: return ui->leFilePath;
    default: return nullptr;
    }
}

QString* UCDlgConfig::pathSetting(int id) const
{
    switch (id) {
    case PATH_EXPORT: return &m_settings->CAPTUREPATH;
    case PATH_STREAMING: return &m_settings->STREAMINGPATH;
    case PATH_SCHEDULE: return &m_settings->SCHEDULEPATH;
    case PATH_FILE: return &m_settings->FASTPATH;
    default: return nullptr;
    }
}

// The button's id picks both the field and the setting; a button outside the group has id -1, for
// which both lookups return null. The chooser opens at the stored folder, not at text edited
// since.
void UCDlgConfig::slotExportPath(QAbstractButton* _button)
{
    const int id = ui->groupPath->id(_button);
    QLineEdit* edit = pathEdit(id);
    const QString* stored = pathSetting(id);
    if (!edit || !stored || !m_folderChooser)
        return;
    QString chosen;
    // Only the field changes; the setting follows on OK. For the export path this also triggers
    // slotPathChage, which passes the folder on to the other fields while they are tied to it.
    if (m_folderChooser(this, *stored, &chosen))
        edit->setText(chosen);
}

// Ticking remembers the three other paths and replaces them with the export path; unticking brings
// them back. If streaming was D:/a and export is D:/x, the field shows D:/x while ticked and D:/a
// afterwards. The toggled signal comes only when the state changes, so the remembered texts are
// not overwritten with copies.
void UCDlgConfig::slotChangeAllPath(bool _clicked)
{
    QLineEdit* others[] = {ui->leStreamingPath, ui->leSchedulePath, ui->leFilePath};
    if (_clicked) {
        m_savedStreamingPath = ui->leStreamingPath->text();
        m_savedSchedulePath = ui->leSchedulePath->text();
        m_savedFilePath = ui->leFilePath->text();
        for (QLineEdit* edit : others)
            edit->setText(ui->leExportPath->text());
    } else {
        ui->leStreamingPath->setText(m_savedStreamingPath);
        ui->leSchedulePath->setText(m_savedSchedulePath);
        ui->leFilePath->setText(m_savedFilePath);
    }
    // While the paths are tied together, only the export path can be chosen with its button.
    for (QPushButton* button : {ui->pbStreamingPath, ui->pbSchedulePath, ui->pbFilePath})
        button->setEnabled(!_clicked);
}

void UCDlgConfig::slotPathChage(QString _text)
{
    if (!ui->cbChangeAllPath->isChecked())
        return;
    // Only the export field is connected to this slot, so setting the others does not call it
    // again.
    for (QLineEdit* edit : {ui->leStreamingPath, ui->leSchedulePath, ui->leFilePath})
        edit->setText(_text);
}

void UCDlgConfig::slotSequenceOpen(int _tab)
{
    ui->tabWidget->setCurrentIndex(_tab);
}

void UCDlgConfig::slotMaskingToolClicked()
{
    if (!m_maskingEditor)
        return;
    // Reported only when the editor was accepted; leaving it without saving stays silent.
    if (m_maskingEditor(this))
        emit signalAutoCloseMessage(tr("Player Capture Masking"), tr("Masking image success"), 3, QString());
}

void UCDlgConfig::mousePressEvent(QMouseEvent* event)
{
    // A press taken by a child widget does not arrive here, so the flag keeps moves that began
    // there from dragging the dialog.
    m_dragging = true;
    m_pressX = qRound(event->localPos().x());
    m_pressY = qRound(event->localPos().y());
}

void UCDlgConfig::mouseReleaseEvent(QMouseEvent*)
{
    m_dragging = false;
}

void UCDlgConfig::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging)
        move(qRound(event->screenPos().x()) - m_pressX, qRound(event->screenPos().y()) - m_pressY);
}

void UCDlgConfig::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Brings the dialog above its sibling windows each time it is shown.
    raise();
}

// Playback bar of a tile: the form's buttons wired to the tile, and the play button's look.
#include "UCScreenMenuSub.h"

#include "ui_UCScreenMenuSub.h"

#include "CConfiguration.h"
#include "TileImages.h"

#include <QEvent>
#include <QIcon>
#include <QLayout>
#include <QPushButton>


namespace {

const QString kButtonImages = QStringLiteral(":/OSTREL/images/vorn/btn_play/");
// Below this an icon is no longer worth its button.
const int kSmallestIcon = 12;

// The buttons' pictures: set here from the shared icons rather than by the form, which would
// read every picture again for each of the tiles opened together.
const struct {
    QPushButton* Ui::UCScreenMenuSub::*button;
    const char* picture;
} kButtonPictures[] = {
    {&Ui::UCScreenMenuSub::pbSubBack10s, "bt_rewind10s_nor_128.png"},
    {&Ui::UCScreenMenuSub::pbSubBackFast, "bt_rewind_nor_128.png"},
    {&Ui::UCScreenMenuSub::pbSubBackFrame, "bt_backframe_nor_128.png"},
    {&Ui::UCScreenMenuSub::pbSubPlay, "bt_play_nor_128.png"},
    {&Ui::UCScreenMenuSub::pbSubFwdFrame, "bt_forwordframe_nor_128.png"},
    {&Ui::UCScreenMenuSub::pbSubFwdFast, "bt_fast_nor_128.png"},
    {&Ui::UCScreenMenuSub::pbSubFwd10s, "bt_fast10s_nor_128.png"},
    {&Ui::UCScreenMenuSub::pbSubZoom, "bt_zoom_128.png"},
    {&Ui::UCScreenMenuSub::pbSubExportImage, "ic_camera_gray_128.png"},
    {&Ui::UCScreenMenuSub::pbSubExportVideo, "ic_camera_nor_128.png"},
};

} // namespace

UCScreenMenuSub::UCScreenMenuSub(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::UCScreenMenuSub>())
{
    ui->setupUi(this);
    for (const auto& b : kButtonPictures)
        (ui.get()->*b.button)->setIcon(TileImages::icon(kButtonImages + QLatin1String(b.picture)));
    setStyleSheet(configuration.styleSheetText);

    // The tile connects these to its own signals and slots.
    connect(ui->pbSubBack10s, &QPushButton::clicked, this, &UCScreenMenuSub::signalBack10Sec);
    connect(ui->pbSubBackFast, &QPushButton::clicked, this, &UCScreenMenuSub::signalRW);
    connect(ui->pbSubBackFrame, &QPushButton::clicked, this, &UCScreenMenuSub::signalBFrame);
    connect(ui->pbSubPlay, &QPushButton::clicked, this, &UCScreenMenuSub::signalPlayClicked);
    connect(ui->pbSubFwdFrame, &QPushButton::clicked, this, &UCScreenMenuSub::signalFFrame);
    connect(ui->pbSubFwdFast, &QPushButton::clicked, this, &UCScreenMenuSub::signalFF);
    connect(ui->pbSubFwd10s, &QPushButton::clicked, this, &UCScreenMenuSub::signalFwd10Sec);
    connect(ui->pbSubExportImage, &QPushButton::clicked, this, &UCScreenMenuSub::signalCaptureClicked);
    connect(ui->pbSubZoom, &QPushButton::clicked, this, &UCScreenMenuSub::signalZoomClicked);
    connect(ui->pbSubExportVideo, &QPushButton::clicked, this, &UCScreenMenuSub::signalVideoRec);
    installEventFilter(this);
}

UCScreenMenuSub::~UCScreenMenuSub() = default;

QPushButton* UCScreenMenuSub::button(const QString& name) const
{
    return ui->wgMenuSubBK->findChild<QPushButton*>(name, Qt::FindDirectChildrenOnly);
}

QPushButton* UCScreenMenuSub::playButton() const
{
    return ui->pbSubPlay;
}

void UCScreenMenuSub::setPlayback(bool playing)
{
    ui->pbSubPlay->setIcon(
        TileImages::icon(kButtonImages + QLatin1String(playing ? "bt_pause_nor_128.png" : "bt_play_nor_128.png")));
    ui->pbSubPlay->setToolTip(playing ? tr("Pause") : tr("Play"));
    const QString images = QStringLiteral(":/OSTREL/images/") + TileImages::lookFolder();
    ui->pbSubPlay->setStyleSheet(
        QStringLiteral("QPushButton:hover{background-color: transparent; background-image: url(%1bt_hover_100_50.png); "
                       "border : none;}QPushButton:pressed{background-color: transparent; background-image: "
                       "url(%1bt_press_100_50.png); border : none;}")
            .arg(images));
    // The button is not checkable, so this keeps it unchecked and its clicks carry false.
    ui->pbSubPlay->setChecked(playing);
}

void UCScreenMenuSub::setMenuVisible(bool a, bool b)
{
    QWidget::setVisible(a && b);
}

void UCScreenMenuSub::setIconSize(QSize size)
{
    const QList<QPushButton*> buttons = ui->wgMenuSubBK->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly);
    if (size.width() == 0 && size.height() == 0) {
        // The buttons share the bar's width: icons as high as the bar would overlap and push the
        // last buttons off a narrow tile. What the strip lays around the icons (the style's frame
        // of each button, the gaps between the groups) keeps its room; where even the smallest
        // icons do not fit, the buttons a user needs least give way, play and pause last.
        QLayout* strip = ui->wgMenuSubBK->layout();
        const QMargins margins = strip->contentsMargins();
        const int fixed = margins.left() + margins.right() + qMax(0, strip->spacing()) * qMax(0, strip->count() - 1);
        int gaps = 0;
        for (int i = 0; i < strip->count(); ++i)
            if (QSpacerItem* gap = strip->itemAt(i)->spacerItem())
                gaps += gap->sizeHint().width();
        auto frame = [](QPushButton* b) { return qMax(0, b->sizeHint().width() - b->iconSize().width()); };
        auto need = [&](QPushButton* b) { return qMax(b->minimumWidth(), frame(b) + kSmallestIcon); };
        QPushButton* const giveWay[] = {ui->pbSubExportVideo, ui->pbSubExportImage, ui->pbSubZoom,
                                        ui->pbSubBack10s,     ui->pbSubFwd10s,      ui->pbSubBackFrame,
                                        ui->pbSubFwdFrame,    ui->pbSubBackFast,    ui->pbSubFwdFast};
        QList<QPushButton*> shown = buttons;
        auto needed = [&] {
            int sum = fixed;
            for (QPushButton* b : qAsConst(shown))
                sum += need(b);
            return sum;
        };
        for (QPushButton* b : giveWay)
            if (needed() > width())
                shown.removeAll(b);
        for (QPushButton* b : buttons)
            b->setHidden(!shown.contains(b));
        int frames = 0;
        for (QPushButton* b : qAsConst(shown))
            frames += frame(b);
        const int count = qMax(1, int(shown.size()));
        int share = (width() - fixed - gaps - frames) / count;
        if (share < kSmallestIcon) // the gaps between the groups shrink first
            share = (width() - fixed - frames) / count;
        const int side = qMax(1, qMin(share, height()));
        size = QSize(side, side);
    }
    for (QPushButton* b : buttons)
        b->setIconSize(size);
}

void UCScreenMenuSub::setZoomChecked(bool checked)
{
    ui->pbSubZoom->setChecked(checked);
}

void UCScreenMenuSub::setRecordingChecked(bool checked)
{
    ui->pbSubExportVideo->setChecked(checked);
}

// Empty by design: the sub-menu has buttons only, no texts to place or size.
void UCScreenMenuSub::setText(UCScreenMenuSub::POSITION, QString) {}

QString UCScreenMenuSub::getText(UCScreenMenuSub::POSITION)
{
    return QString();
}

void UCScreenMenuSub::setVisible(UCScreenMenuSub::POSITION, bool) {}

void UCScreenMenuSub::setFontSize(int) {}

void UCScreenMenuSub::changeEvent(QEvent* event)
{
    // The form's tips and the play button's, which tells what a click does now.
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        ui->pbSubPlay->setToolTip(ui->pbSubPlay->isChecked() ? tr("Pause") : tr("Play"));
    }
    QWidget::changeEvent(event);
}

bool UCScreenMenuSub::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove)
        setCursor(Qt::ArrowCursor);
    return QWidget::eventFilter(watched, event);
}

void UCScreenMenuSub::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
}

void UCScreenMenuSub::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The tile's layout gives the bar its width after the tile's own resize: the icons follow
    // the width the bar really has.
    setIconSize(QSize(0, 0));
}

// Top bar of a tile: its button row and the four overlay texts it keeps for the tile to paint.
#include "UCScreenMenu.h"

#include "BUILD_CONFIGURATION.h"
#include "CConfiguration.h"
#include "TileImages.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPushButton>

namespace {

// Runs a tile's top bar: a button row that setMenuVisible builds or removes, and four overlay
// texts whose rectangles, colours and visibility are kept here until the tile calls drawText.
// setText, setVisible, setFontSize and setMenuVisible end in resetTextRect, which places the texts
// from the tile's width and the row's. The drop-down menu lives as long as the bar, so its actions
// hold checked states that each new row copies. Clicks on buttons and menu entries leave as
// signals for the tile.
const int kFontSizes[] = {11, 13, 18, 22, 36, 48};
// Six buttons of 24 pixels, 6 * 24 = 144: the full row without the drop-down button. It is also
// the tile width from which applyRowWidth shows that full row.
const int kWideRowWidth = 144;

} // namespace

UCScreenMenu::UCScreenMenu(QWidget* parent)
    : QWidget(parent), mParentTile(parent)
{
    setObjectName(QStringLiteral("UCScreenMenu"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // 16777215 is Qt's largest widget size, so only the height is limited.
    setMaximumSize(16777215, 70);
    setFont(QFont(QStringLiteral("Tahoma"), 10));
    setMouseTracking(true);
    setLayoutDirection(Qt::LeftToRight);

    const QString folder = QStringLiteral(":/OSTREL/images/screenmenu/");
    // Owned by the bar, not by the button row, so it survives each deleteGuiPannel and the next
    // row can use it again.
    mMenu = new QMenu(this);
    mActPTZ = mMenu->addAction(TileImages::icon(folder + "bt_vod_ptz_nor_16.png"), QStringLiteral("PTZ"));
    mActZoom = mMenu->addAction(TileImages::icon(folder + "bt_vod_zoom_nor_16.png"), QStringLiteral("D-Zoom"));
    mActCapture = mMenu->addAction(TileImages::icon(folder + "bt_vod_capt_nor_16.png"), QStringLiteral("Capture"));
    mActPrint = mMenu->addAction(TileImages::icon(folder + "bt_vod_print_nor_16.png"), QStringLiteral("Print"));
    mActInfo = mMenu->addAction(TileImages::icon(folder + "bt_info_nor_16.png"), QStringLiteral("Information"));
    // Without this option both action pointers stay null, hence the tests before their connects
    // below.
    if (BUILD_CONFIGURATION::mIsAI_EX_OPT) {
        mActAnalysis = mMenu->addAction(TileImages::icon(folder + "bt_analysis_nor_16.png"), tr("Analysis"));
        mActSelectionArea = mMenu->addAction(TileImages::icon(folder + "bt_analysis_nor_16.png"), tr("Area Selection"));
    }
    for (QAction* action : mMenu->actions())
        action->setCheckable(true);
    mMenu->setStyleSheet(QStringLiteral("QMenu::item{padding-left:40px;}"));

    // The tile that owns the bar connects these signals to its slots.
    connect(mActPTZ, &QAction::triggered, this, &UCScreenMenu::signalPTZClicked);
    connect(mActZoom, &QAction::triggered, this, &UCScreenMenu::signalZoomClicked);
    connect(mActCapture, &QAction::triggered, this, &UCScreenMenu::signalCaptureClicked);
    connect(mActPrint, &QAction::triggered, this, &UCScreenMenu::signalPrintClicked);
    connect(mActInfo, &QAction::triggered, this, &UCScreenMenu::signalInfoClicked);
    if (mActAnalysis)
        connect(mActAnalysis, &QAction::triggered, this, &UCScreenMenu::signalAnalysisClicked);
    if (mActSelectionArea)
        connect(mActSelectionArea, &QAction::triggered, this, &UCScreenMenu::signalSelectionAreaClicked);

    setStyleSheet(configuration.styleSheetText);

    mShow[SITE_NAME] = configuration.SHOW_TEXT_SITENAME;
    mShow[CHANNEL_TITLE] = configuration.SHOW_TEXT_CHANNEL_TITLE;
    mTextFont = QFont(QStringLiteral("Arial"), 13, QFont::DemiBold, false);
    // Must come before setHeightSize(-1), which copies the height that applyFont measures.
    applyFont();
    setHeightSize(-1);
    setText(SITE_NAME, QString());
    setText(CHANNEL_TITLE, QString());

    installEventFilter(this);
}

UCScreenMenu::~UCScreenMenu()
{
    deleteGuiPannel();
}

// Index 0 and values outside the table give yellow. Live events use 1 for motion and 2 for sensor;
// record modes use the place of their tag in setText, 0 to 5.
QColor UCScreenMenu::tableColor(int index)
{
    switch (index) {
    case 1: return QColor(50, 255, 50, 255);
    case 2: return QColor(255, 150, 0, 255);
    case 3: return QColor(0, 150, 255, 255);
    case 4: return QColor(150, 50, 0, 255);
    case 5: return QColor(255, 0, 255, 255);
    default: return QColor(255, 255, 0, 255);
    }
}

void UCScreenMenu::setText(POSITION pos, const QString& text)
{
    // The range test stands before the array access: SITE_AND_TITLE is -1 and must not reach
    // mText.
    const bool changed = pos >= SITE_NAME && pos <= RECORD_MODE && text != mText[pos].text();
    if (changed)
        mText[pos].setText(text);
    if (changed && pos == LIVE_EVENT) {
        // Starts from the last index, so a text that is neither word keeps its colour. The words
        // are compared in translated form, so callers must pass the text in the current language.
        int index = mLiveEventIndex;
        if (text == tr("Motion"))
            index = 1;
        else if (text == tr("Sensor"))
            index = 2;
        setLiveEventFont(index);
    } else if (changed && pos == RECORD_MODE) {
        // The position of a tag is its colour index. The brackets keep the matches apart: "[C+M]"
        // does not contain "[C]", so it gives 3, blue. A text without a tag keeps the previous
        // colour.
        static const char* const tags[] = {"[C]", "[M]", "[S]", "[C+M]", "[C+S]", "[M+S]"};
        int index = mRecordModeIndex;
        for (int i = 0; i < 6; ++i) {
            if (text.contains(QLatin1String(tags[i]), Qt::CaseSensitive)) {
                index = i;
                break;
            }
        }
        setRecordModeFont(index);
    }
    resetTextRect();
}

// The joined form puts no separator between site name and title; a position outside the enum gives
// an empty string.
QString UCScreenMenu::getText(POSITION pos) const
{
    if (pos == SITE_AND_TITLE)
        return mText[SITE_NAME].text() + mText[CHANNEL_TITLE].text();
    if (pos >= SITE_NAME && pos <= RECORD_MODE)
        return mText[pos].text();
    return QString();
}

void UCScreenMenu::setVisible(POSITION pos, bool visible)
{
    switch (pos) {
    case SITE_NAME:
        mShow[SITE_NAME] = visible;
        break;
    case CHANNEL_TITLE:
        // The title takes the event text and record tag with it, so the order of calls matters:
        // hiding LIVE_EVENT and then showing CHANNEL_TITLE brings the event text back.
        mShow[CHANNEL_TITLE] = mShow[LIVE_EVENT] = mShow[RECORD_MODE] = visible;
        break;
    case LIVE_EVENT:
    case RECORD_MODE:
        mShow[pos] = visible;
        break;
    default:
        break;
    }
    resetTextRect();
}

// Tells the flag of one overlay text, not whether the widget itself is shown.
bool UCScreenMenu::isVisible(POSITION pos) const
{
    return pos >= SITE_NAME && pos <= RECORD_MODE && mShow[pos];
}

void UCScreenMenu::setPlaybackMode(bool playback)
{
    mShow[LIVE_EVENT] = !playback;
    mShow[RECORD_MODE] = !playback;
}

// Changes the colour only, not the font. The index is remembered so that setText can fall back on
// it.
void UCScreenMenu::setLiveEventFont(int index)
{
    mLiveEventIndex = index;
    mLiveEventColor = tableColor(index);
    resetTextRect();
}

void UCScreenMenu::setRecordModeFont(int index)
{
    mRecordModeIndex = index;
    mRecordModeColor = tableColor(index);
    resetTextRect();
}

void UCScreenMenu::setFontSize(int size)
{
    // size is an index into kFontSizes, not a point size: 3 gives 22, while -1 or 6 gives 11.
    mFontSize = size >= 0 && size < 6 ? kFontSizes[size] : 11;
    QFont font(QStringLiteral("Arial"), mFontSize, QFont::DemiBold);
    if (configuration.getOEMString(-1).contains(QLatin1String("plovar"), Qt::CaseSensitive)) {
        font = QFont(QStringLiteral("Arial"), mFontSize, QFont::Bold);
        if (configuration.SHOW_TEXT_BACKGROUND)
            mBkColor = QColor(0, 0, 0, 50);
    }
    // The room fit asks for the size it already has at every change of a text.
    if (font != mTextFont) {
        mTextFont = font;
        applyFont();
    }
    resetTextRect();
}

// Measures the bar height once per font, text height plus padding (20 would give 27), so that
// setHeightSize(-1) in every layout only copies a number.
void UCScreenMenu::applyFont()
{
    mFontBarHeight = BarText::heightOf(mTextFont) + mPadding;
    for (BarText& text : mText)
        text.setFont(mTextFont);
}

void UCScreenMenu::setBkColor(const QColor& color)
{
    mBkColor = color;
}

// -1 means the height that fits the font. Another height holds until the next resetTextRect, which
// asks for -1 again.
void UCScreenMenu::setHeightSize(int height)
{
    mBarHeight = height == -1 ? mFontBarHeight : height;
}

void UCScreenMenu::setMenuVisible(bool visible)
{
    // Print and capture are single acts, but their menu entries are checkable like the rest;
    // clearing them here drops the tick a click left.
    mActPrint->setChecked(false);
    mActCapture->setChecked(false);
    if (visible)
        createGuiPannel();
    else
        deleteGuiPannel();
    resetTextRect();
}

void UCScreenMenu::createGuiPannel()
{
    // A widget can hold only one layout, so the old one must be gone before the next is made. A
    // repeated call thus replaces the row.
    deleteGuiPannel();

    mThisHLayout = new QHBoxLayout(this);
    mThisHLayout->setObjectName(QStringLiteral("thisHLayout"));
    mThisHLayout->setSpacing(0);
    mThisHLayout->setContentsMargins(0, 0, 0, 0);

    mButtonMenu = new QWidget(this);
    mButtonMenu->setObjectName(QStringLiteral("wgButtonMenu"));
    mButtonMenu->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // Two buttons of 24 pixels, the drop-down and close buttons that remain on a narrow tile.
    mButtonMenu->setMinimumSize(48, 0);
    mButtonMenu->setMaximumSize(kWideRowWidth, 16777215);
    mButtonMenu->setMouseTracking(false);
    mButtonMenu->setLayoutDirection(Qt::LeftToRight);
    // Gives the row a width before any layout pass has run, because resetTextRect reads it right
    // after the row is made.
    mButtonMenu->resize(kWideRowWidth, 24);
    mHLayout = new QHBoxLayout(mButtonMenu);
    mHLayout->setObjectName(QStringLiteral("hLayout"));
    mHLayout->setSpacing(0);
    mHLayout->setContentsMargins(0, 0, 0, 0);

    // The buttons are children of mButtonMenu and go with it. The fixed 24 pixels must agree with
    // kWideRowWidth and the minimum width above.
    auto makeButton = [this](const char* name, const QString& icon, bool checkable, Qt::Alignment align) {
        auto* button = new QPushButton(mButtonMenu);
        button->setObjectName(QLatin1String(name));
        button->setFlat(true);
        button->setFixedSize(24, 24);
        button->setIconSize(QSize(24, 24));
        if (!icon.isEmpty())
            button->setIcon(TileImages::icon(icon));
        button->setCheckable(checkable);
        mHLayout->addWidget(button, 0, align);
        return button;
    };
    const QString folder = QStringLiteral(":/OSTREL/images/");
    mPbInformation = makeButton("pbInformation", QString(), true, Qt::Alignment());
    // The actions outlive the row, and setInfoChecked, setPtzChecked and setZoomChecked update
    // them even while there is no row, so a new row starts with the right marks.
    mPbInformation->setChecked(mActInfo->isChecked());
    mPbPTZ = makeButton("pbMenuPTZ", folder + "bt_vod_ptz_nor_16.png", true, Qt::Alignment());
    mPbPTZ->setChecked(mActPTZ->isChecked());
    mPbZoom = makeButton("pbMenuZoom", folder + "bt_vod_zoom_nor_16.png", true, Qt::AlignRight);
    mPbZoom->setChecked(mActZoom->isChecked());
    mPbPrint = makeButton("pbMenuPrint", folder + "bt_vod_print_nor_16.png", false, Qt::AlignRight);
    mPbCapture = makeButton("pbMenuCapture", folder + "bt_vod_capt_nor_16.png", false, Qt::AlignRight);
    mPbDropDown = makeButton("pbMenuDropDown", folder + "arrow_down.png", false, Qt::Alignment());
    // The button does not take ownership of the menu, so deleting the row leaves it intact.
    mPbDropDown->setMenu(mMenu);
    mPbDropDown->hide();
    mPbClose = makeButton("pbMenuClose", folder + "bt_vod_close_nor_16.png", false, Qt::AlignRight);
    setButtonTips();

    connect(mPbInformation, &QPushButton::clicked, this, &UCScreenMenu::signalInfoClicked);
    connect(mPbPTZ, &QPushButton::clicked, this, &UCScreenMenu::signalPTZClicked);
    connect(mPbZoom, &QPushButton::clicked, this, &UCScreenMenu::signalZoomClicked);
    connect(mPbPrint, &QPushButton::clicked, this, &UCScreenMenu::signalPrintClicked);
    connect(mPbCapture, &QPushButton::clicked, this, &UCScreenMenu::signalCaptureClicked);
    connect(mPbDropDown, &QPushButton::released, this, &UCScreenMenu::signalDropDownClicked);
    connect(mPbClose, &QPushButton::clicked, this, &UCScreenMenu::signalCloseClicked);

    mThisHLayout->addWidget(mButtonMenu);
    // Set before applyRowWidth, which returns at once while this is false.
    mPanelPresent = true;
    applyRowWidth();
}

// Clears every pointer into the row immediately, though the widgets go later; the null tests
// elsewhere then treat the row as gone. With no row it has no effect.
void UCScreenMenu::deleteGuiPannel()
{
    mPanelPresent = false;
    // Deleted at once, since createGuiPannel installs a new layout straight after. Deleting a
    // layout leaves its widgets alive.
    delete mThisHLayout;
    mThisHLayout = nullptr;
    // Belongs to mButtonMenu and is deleted with it, so only the pointer is dropped.
    mHLayout = nullptr;
    if (mButtonMenu) {
        // Hidden at once so that it takes no room and no clicks until it goes.
        mButtonMenu->hide();
        // The call may come from a click on one of the row's own buttons, which must outlive its
        // signal.
        mButtonMenu->deleteLater();
    }
    mButtonMenu = nullptr;
    mPbInformation = mPbPTZ = mPbZoom = mPbPrint = mPbCapture = mPbDropDown = mPbClose = nullptr;
}

// setChecked emits neither clicked nor triggered, so marking the state here does not send
// signalPTZClicked back to the tile.
void UCScreenMenu::setPtzChecked(bool checked)
{
    if (mPbPTZ)
        mPbPTZ->setChecked(checked);
    mActPTZ->setChecked(checked);
}

void UCScreenMenu::setZoomChecked(bool checked)
{
    if (mPbZoom)
        mPbZoom->setChecked(checked);
    mActZoom->setChecked(checked);
}

void UCScreenMenu::setInfoChecked(bool checked)
{
    if (mPbInformation)
        mPbInformation->setChecked(checked);
    mActInfo->setChecked(checked);
}

// Empty by design: the bar does not mark these two states.
void UCScreenMenu::setAnalysisChecked(bool) {}

void UCScreenMenu::setSelectionAreaChecked(bool) {}

// Reads the buttons, not the menu actions: without a row the answer is false, as it is for
// FUNC_ANALYSIS.
bool UCScreenMenu::isFunctionSelected(FUNCTION function) const
{
    switch (function) {
    case FUNC_DZOOM: return mPbZoom && mPbZoom->isChecked();
    case FUNC_PTZ: return mPbPTZ && mPbPTZ->isChecked();
    default: return false;
    }
}

// Emits the change signal on each call for a known function, even with no row or an unchanged
// state. It leaves the menu action alone; setPtzChecked and setZoomChecked update both.
void UCScreenMenu::setFunctionStatus(FUNCTION function, bool on)
{
    switch (function) {
    case FUNC_DZOOM:
        if (mPbZoom)
            mPbZoom->setChecked(on);
        emit signalZoomFunctionChange(on);
        break;
    case FUNC_PTZ:
        if (mPbPTZ)
            mPbPTZ->setChecked(on);
        emit signalPTZFunctionChange(on);
        break;
    case FUNC_ANALYSIS:
        emit signalAnalysisFunctionChange(on);
        break;
    default:
        break;
    }
}

void UCScreenMenu::drawText(QPainter* painter)
{
    const int flags[4] = {Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignCenter,
                          Qt::AlignCenter};
    // All shadows, one pixel right and down, are drawn before any coloured text, so that no shadow
    // covers a neighbour's letters.
    painter->setPen(QColor(0, 0, 0, 255));
    for (int i = 0; i < 4; ++i) {
        if (mShow[i])
            mText[i].draw(painter, mRect[i].translated(1, 1), flags[i]);
    }
    // Same order as POSITION, like flags above.
    const QColor colors[4] = {mTextColor, mTextColor, mLiveEventColor, mRecordModeColor};
    for (int i = 0; i < 4; ++i) {
        if (!mShow[i])
            continue;
        painter->setPen(colors[i]);
        mText[i].draw(painter, mRect[i], flags[i]);
    }
}

void UCScreenMenu::resetTextRect()
{
    // First, because every rectangle below takes its height from mBarHeight.
    setHeightSize(-1);
    // The tile paints these rectangles with its own painter, so its width counts rather than the
    // bar's.
    const int W = mParentTile ? mParentTile->width() : width();
    const int P = mPadding;
    const int H = mBarHeight;
    // QRect built from two points includes both, hence the -1 on right and bottom edges.
    auto span = [H](int x1, int x2) { return QRect(QPoint(x1, 0), QPoint(x2, H - 1)); };

    int next = 0;
    mRect[SITE_NAME] = QRect();
    if (mShow[SITE_NAME]) {
        const int w = mText[SITE_NAME].width();
        // With padding 7 and a text 50 wide this spans 7 to 63, and the title starts at 64; a
        // title 80 wide then ends at 150.
        mRect[SITE_NAME] = span(P, 2 * P + w - 1);
        next = 2 * P + w;
    }
    mRect[CHANNEL_TITLE] = QRect();
    if (mShow[CHANNEL_TITLE]) {
        const int w = mText[CHANNEL_TITLE].width();
        mRect[CHANNEL_TITLE] = span(next, next + P + w - 1);
    }
    // R is the first column the right-hand texts may not use: a tile 400 wide with a full row
    // gives 400 - 144 - 7 = 249, without a row 400.
    const int R = mPanelPresent && mButtonMenu ? W - mButtonMenu->width() - P : W;
    int eventRight = R - 1;
    mRect[RECORD_MODE] = QRect();
    if (mShow[RECORD_MODE]) {
        const int w = mText[RECORD_MODE].width();
        // With R = 400 and a tag 30 wide this spans 363 to 399 and leaves 362 as the event's last
        // column. An event text 40 wide then spans 316 to 362. With the tag hidden, the event
        // moves to the right edge.
        mRect[RECORD_MODE] = span(R - P - w, R - 1);
        eventRight = R - P - w - 1;
    }
    mRect[LIVE_EVENT] = QRect();
    if (mShow[LIVE_EVENT]) {
        const int w = mText[LIVE_EVENT].width();
        mRect[LIVE_EVENT] = span(eventRight - P - w + 1, eventRight);
    }
}

QRect UCScreenMenu::textRect(POSITION pos) const
{
    return pos >= SITE_NAME && pos <= RECORD_MODE ? mRect[pos] : QRect();
}

void UCScreenMenu::applyRowWidth()
{
    if (!mPanelPresent || !mPbClose)
        return;
    // Exactly 144 still counts as wide. Below that the drop-down button stands in for the five
    // function buttons; close stays, as the menu has no entry for it.
    const bool wide = (mParentTile ? mParentTile->width() : width()) >= kWideRowWidth;
    mPbInformation->setVisible(wide);
    mPbPTZ->setVisible(wide);
    mPbZoom->setVisible(wide);
    mPbPrint->setVisible(wide);
    mPbCapture->setVisible(wide);
    mPbDropDown->setVisible(!wide);
    mPbClose->setVisible(true);
}

bool UCScreenMenu::eventFilter(QObject* watched, QEvent* event)
{
    // The bar is installed as its own filter, so this sees its moves before its handlers do; mouse
    // tracking delivers them without a pressed button. The event is passed on, not consumed.
    if (event->type() == QEvent::MouseMove)
        setCursor(Qt::ArrowCursor);
    return QWidget::eventFilter(watched, event);
}

void UCScreenMenu::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
}

// Runs only when the bar itself is resized, while the sizes used come from the tile: a tile that
// changes width without its bar must call resetTextRect itself.
void UCScreenMenu::resizeEvent(QResizeEvent* event)
{
    applyRowWidth();
    if (mThisHLayout)
        mThisHLayout->update();
    resetTextRect();
    QWidget::resizeEvent(event);
}

void UCScreenMenu::setButtonTips()
{
    // The row's buttons are created and cleared together, so the close button stands for them all.
    if (!mPbClose)
        return;
    mPbInformation->setToolTip(tr("Information"));
    mPbPTZ->setToolTip(tr("PTZ"));
    mPbZoom->setToolTip(tr("D-Zoom"));
    mPbPrint->setToolTip(tr("Print"));
    mPbCapture->setToolTip(tr("Capture"));
    mPbClose->setToolTip(tr("Close"));
}

// Tips made in one language follow a switch to the other.
void UCScreenMenu::changeEvent(QEvent* event)
{
    // With no row there is nothing to do: createGuiPannel sets the tips of the next one in the
    // language then in use.
    if (event->type() == QEvent::LanguageChange)
        setButtonTips();
    QWidget::changeEvent(event);
}

// PTZ pad: button images follow the pointer, presses and releases go out as direction codes.
#include "UCPTZPanel.h"

#include "ui_UCPTZPanel.h"

#include "TileImages.h"

#include "CConfiguration.h"
#include "VantorResources.h"

#include <QEvent>
#include <QIcon>
#include <QMouseEvent>

namespace {

// Image names by direction code - 1.
const char* const kImageNames[UCPTZPanel::BUTTON_COUNT] = {
    "up", "right_up", "right", "right_down", "down", "left_down", "left", "left_up", "zoom_in", "zoom_out",
};

// Zoom buttons have no hover zone; eventFilter chooses their pictures by event type alone.
bool isZoom(int code)
{
    return code == UCPTZPanel::PTZ_ZOOM_IN || code == UCPTZPanel::PTZ_ZOOM_OUT;
}

} // namespace

UCPTZPanel::UCPTZPanel(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::UCPTZPanel>())
{
    VantorResources::init();
    ui->setupUi(this);
    setStyleSheet(configuration.styleSheetText);
    // Without tracking, mouseMoveEvent would run only while a mouse button is held, and
    // mInHoverZone would not follow a plain hover.
    setMouseTracking(true);

    // The order must match DIRECTION and kImageNames, since a button's code is its index here plus
    // one. PTZ_RIGHT, code 3, is index 2.
    QPushButton* const buttons[BUTTON_COUNT] = {
        ui->pbPtzUp,   ui->pbPtzRightUp,  ui->pbPtzRight, ui->pbPtzRightDown,   ui->pbPtzDown,
        ui->pbPtzLeftDown, ui->pbPtzLeft, ui->pbPtzLeftUp, ui->pbPtzPanelZoomIn, ui->pbPtzPanelZoomOut,
    };
    for (int i = 0; i < BUTTON_COUNT; ++i) {
        mButtons[i] = buttons[i];
        buttons[i]->installEventFilter(this);
        connect(buttons[i], &QPushButton::pressed, this, &UCPTZPanel::slotPtzPressed);
        connect(buttons[i], &QPushButton::released, this, &UCPTZPanel::slotPtzReleased);
    }
    // The form starts the zoom buttons with the default look's pictures.
    mImages[PTZ_ZOOM_IN - 1] = QStringLiteral(":/OSTREL/images/ptz/ptz_zoom_in.png");
    mImages[PTZ_ZOOM_OUT - 1] = QStringLiteral(":/OSTREL/images/ptz/ptz_zoom_out.png");
}

UCPTZPanel::~UCPTZPanel() = default;

QPushButton* UCPTZPanel::button(int code) const
{
    return code >= 1 && code <= BUTTON_COUNT ? mButtons[code - 1] : nullptr;
}

QString UCPTZPanel::buttonImage(int code) const
{
    return code >= 1 && code <= BUTTON_COUNT ? mImages[code - 1] : QString();
}

QRect UCPTZPanel::hoverZone() const
{
    return QRect(QPoint(mHoverLeft, mHoverTop), QPoint(mHoverRight, mHoverBottom));
}

// Finds a button's code by its address. 0 stands for null or an object that is not one of the ten,
// and callers then do nothing of their own.
int UCPTZPanel::codeOf(const QObject* object) const
{
    for (int i = 0; i < BUTTON_COUNT; ++i) {
        if (object && mButtons[i] == object)
            return i + 1;
    }
    return 0;
}

void UCPTZPanel::setIconSize(QSize size)
{
    // A size with either side at 0 or less counts as empty. A panel of 240 by 180 then gives 180 /
    // 6, so icons of 30 by 30.
    if (size.isEmpty()) {
        const int side = qMin(width(), height()) / 6;
        size = QSize(side, side);
    }
    for (QPushButton* b : mButtons)
        b->setIconSize(size);
}

// Empty by design: the panel sends directions; it shows none.
void UCPTZPanel::setPtzDirection(int, int) {}

// One slot serves all ten buttons because sender() names the button being delivered. A direct call
// has no sender, gets code 0 and emits nothing.
void UCPTZPanel::slotPtzPressed()
{
    const int code = codeOf(sender());
    if (code)
        emit signalPtzSignal(code, 1, true);
}

void UCPTZPanel::slotPtzReleased()
{
    const int code = codeOf(sender());
    if (code)
        emit signalPtzSignal(code, 1, false);
}

// The code must be 1 to 10, because neither the array index nor the button pointer is checked
// here; eventFilter returns early for code 0.
void UCPTZPanel::setButtonImage(int code, const QString& name)
{
    QPushButton* b = button(code);
    if (name.isEmpty()) {
        mImages[code - 1].clear();
        b->setIcon(QIcon());
        return;
    }
    // Records the path in the current look's folder, while the icon may come from the plain folder
    // if TileImages::path falls back.
    mImages[code - 1] = QStringLiteral(":/OSTREL/images/") + TileImages::lookFolder() + name;
    b->setIcon(QIcon(TileImages::path(name)));
}

// Watches the ten buttons ahead of their own handling. An enter sets the zone, mouseMoveEvent
// later tests the pointer against it, and the next event here reads the flag, so a picture
// reflects the last move the panel handled rather than the position of the current event.
bool UCPTZPanel::eventFilter(QObject* watched, QEvent* event)
{
    const int code = codeOf(watched);
    if (!code)
        return QWidget::eventFilter(watched, event);

    const QEvent::Type type = event->type();
    // For a right-up button at 100,50 that is 40 wide and 30 high, left becomes 120 and bottom 65,
    // so the zone runs from 120,50 to 140,65.
    if (type == QEvent::Enter && !isZoom(code)) {
        // The half or quarter of the button that points the button's way.
        const QRect g = mButtons[code - 1]->geometry();
        const int x = g.x(), y = g.y(), w = g.width(), h = g.height();
        int left = x, right = x + w, top = y, bottom = y + h;
        switch (code) {
        case PTZ_UP: bottom = y + h / 2; break;
        case PTZ_DOWN: top = y + h / 2; break;
        case PTZ_LEFT: right = x + w / 2; break;
        case PTZ_RIGHT: left = x + w / 2; break;
        case PTZ_LEFT_UP: right = x + w / 2; bottom = y + h / 2; break;
        case PTZ_LEFT_DOWN: right = x + w / 2; top = y + h / 2; break;
        case PTZ_RIGHT_UP: left = x + w / 2; bottom = y + h / 2; break;
        case PTZ_RIGHT_DOWN: left = x + w / 2; top = y + h / 2; break;
        default: break;
        }
        mHoverLeft = left;
        mHoverRight = right;
        mHoverTop = top;
        mHoverBottom = bottom;
    }

    QString suffix;
    if (type == QEvent::MouseButtonPress)
        suffix = QStringLiteral("_press");
    if (mInHoverZone)
        suffix = type == QEvent::MouseButtonPress ? QStringLiteral("_press") : QStringLiteral("_p");

    // Code 2 inside the zone gives "ptz/ptz_right_up_p.png" on a move and
    // "ptz/ptz_right_up_press.png" on a press.
    const QString stem = QStringLiteral("ptz/ptz_") + QLatin1String(kImageNames[code - 1]);
    // Paint and other events must not set a picture: setIcon asks for a repaint, which would come
    // back here as the next paint event without end.
    const bool pointerEvent = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                              type == QEvent::Enter || type == QEvent::Leave;
    // A direction button goes blank when the pointer leaves, while a zoom button returns to its
    // plain picture and so remains visible.
    if (!isZoom(code)) {
        if (type == QEvent::Leave)
            setButtonImage(code, QString());
        else if (pointerEvent || type == QEvent::MouseMove)
            setButtonImage(code, stem + suffix + QStringLiteral(".png"));
    } else if (pointerEvent) {
        // Replaces the suffix chosen above, which depends on a zone that belongs to a direction
        // button. Enter and release both give "_p".
        if (type == QEvent::MouseButtonPress)
            suffix = QStringLiteral("_press");
        else if (type == QEvent::Leave)
            suffix.clear();
        else
            suffix = QStringLiteral("_p");
        setButtonImage(code, stem + suffix + QStringLiteral(".png"));
    }
    // The button still needs the event. Returning true would stop its pressed and released
    // signals, and with them the direction codes.
    return false;
}

void UCPTZPanel::mousePressEvent(QMouseEvent*)
{
    // Accepted here: a press between the buttons is not the tile's.
}

void UCPTZPanel::mouseMoveEvent(QMouseEvent* event)
{
    // Compares in panel coordinates with both bounds included. This is the one place that updates
    // mInHoverZone; an enter moves the zone but leaves the flag as it was.
    const QPoint p = event->localPos().toPoint();
    mInHoverZone = mHoverLeft <= p.x() && p.x() <= mHoverRight && mHoverTop <= p.y() && p.y() <= mHoverBottom;
}

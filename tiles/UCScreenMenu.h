// The top bar of a video tile: a row of function buttons at the tile's top right corner, and the
// site name, channel title, live event text and record-mode tag, which the tile paints with its
// own painter (drawText) so that an overlay costs no repaint of its own over the video.
#pragma once

#include "BarText.h"

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <QWidget>

class QAction;
class QHBoxLayout;
class QMenu;
class QPainter;
class QPushButton;

class UCScreenMenu : public QWidget
{
    Q_OBJECT
public:
    enum POSITION : int {
        SITE_AND_TITLE = -1, // reading only: site name followed by the channel title
        SITE_NAME = 0,
        CHANNEL_TITLE = 1,
        LIVE_EVENT = 2,
        RECORD_MODE = 3,
    };
    enum FUNCTION : int {
        FUNC_DZOOM = 0,
        FUNC_PTZ = 1,
        FUNC_ANALYSIS = 2,
    };

    // parent is the tile, which sizes the row and connects the click signals below to its slots.
    explicit UCScreenMenu(QWidget* parent);
    ~UCScreenMenu() override;

    void setText(POSITION pos, const QString& text);
    QString getText(POSITION pos) const;
    using QWidget::setVisible;
    using QWidget::isVisible;
    virtual void setVisible(POSITION pos, bool visible);
    bool isVisible(POSITION pos) const;
    void setPlaybackMode(bool playback);
    void setLiveEventFont(int index);
    void setRecordModeFont(int index);
    void setFontSize(int size);
    void setBkColor(const QColor& color);
    void setHeightSize(int height);
    void setMenuVisible(bool visible);
    void createGuiPannel();
    void deleteGuiPannel();
    void setPtzChecked(bool checked);
    void setZoomChecked(bool checked);
    void setInfoChecked(bool checked);
    void setAnalysisChecked(bool checked);
    void setSelectionAreaChecked(bool checked);
    bool isFunctionSelected(FUNCTION function) const;
    void setFunctionStatus(FUNCTION function, bool on);
    void drawText(QPainter* painter);
    void resetTextRect();

    // For the tile's layout pass and for tests.
    int barHeight() const { return mBarHeight; }
    int fontSize() const { return mFontSize; }
    QFont textFont() const { return mTextFont; }
    bool isPanelPresent() const { return mPanelPresent; }
    QRect textRect(POSITION pos) const;
    QColor liveEventColor() const { return mLiveEventColor; }
    QColor recordModeColor() const { return mRecordModeColor; }
    QColor bkColor() const { return mBkColor; }
    QMenu* menu() const { return mMenu; }

    static QColor tableColor(int index);

signals:
    void signalZoomFunctionChange(bool on);
    void signalPTZFunctionChange(bool on);
    void signalAnalysisFunctionChange(bool on);
    // A button of the row or an entry of the drop-down menu was clicked.
    void signalPTZClicked(bool on);
    void signalZoomClicked(bool on);
    void signalCaptureClicked();
    void signalPrintClicked();
    void signalInfoClicked(bool on);
    void signalAnalysisClicked(bool on);
    void signalSelectionAreaClicked(bool on);
    void signalDropDownClicked();
    void signalCloseClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyRowWidth();
    void setButtonTips();
    void applyFont();

    bool mPanelPresent = false;
    int mFontSize = 13;
    int mBarHeight = 24;
    int mPadding = 7;
    QFont mTextFont;
    QColor mTextColor{255, 212, 0, 255};
    QColor mRecordModeColor;
    QColor mLiveEventColor;
    QColor mBkColor{0, 0, 0, 0};
    int mRecordModeIndex = 0;
    int mLiveEventIndex = 1;
    QRect mRect[4];
    bool mShow[4] = {true, true, true, true};
    BarText mText[4] = {BarText(BarText::Bounding), BarText(BarText::Bounding), BarText(BarText::Bounding),
                        BarText(BarText::Bounding)};
    int mFontBarHeight = 0;
    QWidget* mParentTile = nullptr;
    QMenu* mMenu = nullptr;
    QAction* mActPTZ = nullptr;
    QAction* mActZoom = nullptr;
    QAction* mActCapture = nullptr;
    QAction* mActPrint = nullptr;
    QAction* mActInfo = nullptr;
    QAction* mActAnalysis = nullptr;
    QAction* mActSelectionArea = nullptr;
    QHBoxLayout* mThisHLayout = nullptr;
    QWidget* mButtonMenu = nullptr;
    QHBoxLayout* mHLayout = nullptr;
    QPushButton* mPbInformation = nullptr;
    QPushButton* mPbPTZ = nullptr;
    QPushButton* mPbZoom = nullptr;
    QPushButton* mPbPrint = nullptr;
    QPushButton* mPbCapture = nullptr;
    QPushButton* mPbDropDown = nullptr;
    QPushButton* mPbClose = nullptr;
};

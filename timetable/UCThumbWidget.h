// One label of the time table's thumbnail row: decodes one picture into a small image, shows it
// with a dot marking the time it stands for, and reports a click with that time.
#pragma once

#include <QDateTime>
#include <QLabel>
#include <QPixmap>

class UCThumbWidget : public QLabel
{
    Q_OBJECT
public:
    explicit UCThumbWidget(QWidget* parent = nullptr);

    // Decodes one H.264 access unit; a picture that does not decode keeps the old one.
    void putImage(char* data, int length, QDateTime imageTime);

    // What the row asked this label for.
    void setRequest(long long siteId, int channel, const QDateTime& requestTime);
    // A label that was never asked matches nothing.
    bool matches(long long siteId, int channel, const QDateTime& requestTime) const;

    long long siteId() const { return mSiteId; }
    int channel() const { return mChannel; }
    QDateTime requestTime() const { return mRequestTime; }
    QDateTime imageTime() const { return mImageTime; }
    bool hasImage() const { return mHasImage; }
    const QPixmap& picture() const { return mPixmap; }

    // The tooltip of a picture's time, e.g. "Mar 7, 2024\r\n9:5:3".
    static QString timeTip(const QDateTime& time);

signals:
    void signalThumbClicked(QDateTime _dateTime);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    long long mSiteId = -1;
    int mChannel = -1;
    QDateTime mRequestTime;
    QDateTime mImageTime;
    bool mHasImage = false;
    bool mPressed = false;
    QPixmap mPixmap;
};

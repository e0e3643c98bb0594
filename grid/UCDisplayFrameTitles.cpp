// Channel titles of a site's views, channel addresses written to the site database and into the
// views, and the tab reported focused when its window becomes active.
#include "UCDisplayFrame.h"

#include "DBItems.h"
#include "ViewTexts.h"

#include <QEvent>
#include <QMutexLocker>

#include <cstring>

namespace {

// Copies the text into a fixed field, ending within it (longer texts are cut at a character).
void copyField(char* field, size_t size, const QString& text)
{
    QByteArray bytes = text.toUtf8();
    if (size_t(bytes.size()) >= size) {
        QString cut = text;
        while (!cut.isEmpty() && size_t(cut.toUtf8().size()) >= size)
            cut.chop(1);
        bytes = cut.toUtf8();
    }
    std::memset(field, 0, size);
    std::memcpy(field, bytes.constData(), size_t(bytes.size()));
}

} // namespace

void UCDisplayFrame::setChannelTitle(unsigned long long siteId, QList<QString>* titles, int index)
{
    if (!titles)
        return;
    for (IDPWidget* view : qAsConst(mWidgetList)) {
        ISite* site = view->getISitePtr(0);
        OPENSITEPARAM* param = site ? site->getOpenSiteParam() : nullptr;
        const int c = view->getChannel(0);
        if (!param || param->siteId != siteId || c < 0 || c >= titles->size())
            continue;
        if (index >= 0)
            param->displayIndex = index + 1;
        view->setTopText(UCScreenMenu::SITE_NAME, viewTitle(param->displayIndex, QString::fromStdString(param->siteName), c));
        view->setTopText(UCScreenMenu::CHANNEL_TITLE, QStringLiteral("%1").arg(titles->at(c)));
    }
}

void UCDisplayFrame::changeChannelInfo(int channel, QString address, QString mac)
{
    const QList<IDPWidget*> views = mWidgetList;
    for (IDPWidget* view : views) {
        if (view->getChannel(0) != channel)
            continue;
        CHANNEL_DB_ITEM item;
        view->getChannelDbItem(&item, 0);
        copyField(item.channel_ip, sizeof item.channel_ip, address);
        copyField(item.channel_mac, sizeof item.channel_mac, mac);
        mDBManager.updateChannelItem(&item);
        view->setChannelDbItem(&item, 0);
    }
}

void UCDisplayFrame::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        emit signalSetDisplayFocused(this);
}

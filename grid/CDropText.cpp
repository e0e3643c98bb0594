// What a drop from outside the display tab asks for, read from its text and URLs.
#include "CDropText.h"

#include "CConfiguration.h"

#include <QMimeData>
#include <QRegularExpression>
#include <QUrl>

namespace {

// A data file opens its one channel, a folder as many as a folder drop may.
CDropText::Item fileItem(const QString& path)
{
    CDropText::Item item;
    item.path = path;
    item.kind = CDropText::Item::FILE;
    item.channels = path.contains(QLatin1String(".ssf")) ? 1 : 16;
    return item;
}

} // namespace

QList<CDropText::Item> CDropText::parse(const QString& text)
{
    QList<Item> found;
    // Line breaks part items too: several file URLs come one per line.
    const QStringList entries = text.split(QRegularExpression(QStringLiteral("[;\r\n]")), Qt::SkipEmptyParts);
    for (const QString& entry : entries) {
        const QStringList f = entry.split(QLatin1Char(':'), Qt::SkipEmptyParts);
        if (f.isEmpty())
            continue;
        Item item;
        bool okId = false;
        bool okChannel = false;
        if (f[0] == QLatin1String("SITE")) {
            if (f.size() < 4)
                continue;
            item.id = f[1].toULongLong(&okId);
            item.channel = f[3].toInt(&okChannel);
            if (!okId || !okChannel || item.channel < -1)
                continue;
            const bool dated = f.size() >= 5 && f[4] == QLatin1String("DATE");
            if (dated) {
                bool okDate = false;
                bool okTime = false;
                if (f.size() < 8)
                    continue;
                item.date = f[5].toInt(&okDate);
                item.time = f[7].toInt(&okTime);
                if (!okDate || !okTime)
                    continue;
            }
            if (item.channel == -1)
                item.kind = dated ? Item::SITE_PB : Item::SITE;
            else
                item.kind = dated ? Item::CHANNEL_PB : Item::CHANNEL;
            item.right = CConfiguration::PERM_LIVE;
        } else if (f[0] == QLatin1String("FAVORITE") || f[0] == QLatin1String("FAVORITE_SITE")) {
            if (f.size() < 4)
                continue;
            item.id = f[1].toULongLong(&okId);
            item.channel = f[3].toInt(&okChannel);
            if (!okId || !okChannel)
                continue;
            item.kind = Item::FAVORITE;
            item.right = CConfiguration::PERM_FAVORITE;
        } else if (f[0] == QLatin1String("file")) {
            const QString url = entry.trimmed();
            if (!url.startsWith(QLatin1String("file:///")))
                continue;
            const QString path = QUrl(url).toLocalFile();
            if (path.isEmpty())
                continue;
            item = fileItem(path);
        } else {
            continue;
        }
        found.append(item);
    }
    return found;
}

bool CDropText::parseMoveText(const QString& text, int& row, int& col)
{
    const QStringList f = text.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (f.size() < 4)
        return false;
    bool okRow = false;
    bool okCol = false;
    row = f[1].toInt(&okRow);
    col = f[3].toInt(&okCol);
    return okRow && okCol;
}

QList<CDropText::Item> CDropText::items(const QMimeData& mime)
{
    if (!mime.hasUrls())
        return parse(mime.text());
    // File managers give their files as URLs: each taken whole, so that no character of a path
    // (";", "#", "%") can part it or change it. The text's own file items would repeat them.
    QList<Item> found;
    for (const QUrl& url : mime.urls()) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            found.append(fileItem(url.toLocalFile()));
    }
    for (const Item& item : parse(mime.text()))
        if (item.kind != Item::FILE)
            found.append(item);
    return found;
}

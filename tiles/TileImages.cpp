// Branded image folders: the profile text decides first, the skin setting after it.
#include "TileImages.h"

#include "CConfiguration.h"

#include <QFile>
#include <QHash>

namespace TileImages {

// Turns an image name into a resource path for the current look and keeps loaded pictures for
// reuse. path joins the folder from lookFolder with the name and tests which file exists, while
// blankPath goes by its own table of profile keys. rgbaPicture and icon hold what they load in
// static hashes that have no lock and are not emptied, so each distinct path stays in memory until
// the program ends.
QString lookFolder()
{
    const QString profile = configuration.getOEMString(-1);
    if (profile.contains(QLatin1String("solvane"), Qt::CaseSensitive))
        return QStringLiteral("solvane/");
    if (profile.contains(QLatin1String("lumis"), Qt::CaseSensitive))
        return QStringLiteral("lumis/");
    if (configuration.lookSkin() == 1)
        return QStringLiteral("light/");
    if (configuration.lookSkin() == 2)
        return QStringLiteral("gray/");
    return QString();
}

QString path(const QString& name)
{
    const QString base = QStringLiteral(":/OSTREL/images/");
    const QString branded = base + lookFolder() + name;
    if (QFile::exists(branded))
        return branded;
    const QString plain = base + name;
    // If neither file exists the branded path goes out, so a failed load still names the look that
    // was asked for.
    return QFile::exists(plain) ? plain : branded;
}

QString blankPath()
{
    const QString profile = configuration.getOEMString(-1);
    static const struct {
        const char* key;
        const char* path;
    } brandings[] = {
        {"tarn", ":/OSTREL/images/tarnow/blank_720.png"},
        {"vorn", ":/OSTREL/images/vorn/blank_720.png"},
        {"solvane", ":/OSTREL/images/solvane/blank_720.png"},
        {"zelt", ":/OSTREL/images/zelt/blank_720.png"},
        {"ferrox", ":/OSTREL/images/ferrox/blank_720.png"},
    };
    // Keys match as substrings and the first hit wins, so the table's order decides for a profile
    // text that contains two of them.
    for (const auto& branding : brandings)
        if (profile.contains(QLatin1String(branding.key), Qt::CaseSensitive))
            return QLatin1String(branding.path);
    return QStringLiteral(":/OSTREL/images/blank_720.png");
}

QImage rgbaPicture(const QString& path)
{
    static QHash<QString, QImage> read;
    auto found = read.constFind(path);
    // A failed read is stored as well: a null image stays null through the conversion, and later
    // calls get it without trying the file again.
    if (found == read.constEnd())
        found = read.insert(path, QImage(path).convertToFormat(QImage::Format_RGBA8888));
    return found.value();
}

QIcon icon(const QString& path)
{
    static QHash<QString, QIcon> read;
    auto found = read.constFind(path);
    if (found == read.constEnd())
        found = read.insert(path, QIcon(path));
    return found.value();
}

} // namespace TileImages

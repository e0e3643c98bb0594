#include "ReadFileThread.h"

#include "BackupFileStatus_Keswin.h"
#include "IndexCache.h"
#include "KESWIN_STRUCTURE.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QTextCodec>
#include <QThread>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <vector>

#include <dirent.h>

namespace {

// True when a key-frame record of the header's video stream starts at offset.
bool keyFrameAt(QFile& data, const KESWIN_STRUCTURE::HEADERUNIT& header, quint32 offset)
{
    if (offset < header.frameStart() || !data.seek(offset))
        return false;
    unsigned char b[9];
    if (data.read(reinterpret_cast<char*>(b), 9) != 9)
        return false;
    const bool wide = header.fileProperties.version >= 30;
    const quint32 length = wide ? qFromLittleEndian<quint32>(b) : qFromLittleEndian<quint16>(b);
    const quint8 flags = b[wide ? 4 : 2];
    return length >= 9 && length <= 0x400000 && offset + qint64(length) <= data.size() && (flags & 0x80)
        && (flags & 7) == header.videoProperties.streamNumber;
}

// 0 when the folder can be listed, else the system's reason.
int listingError(const QString& folder)
{
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return errno ? errno : EIO;
    ::closedir(dir);
    return 0;
}

} // namespace

ReadFileThread::ReadFileThread(QObject* parent) : QObject(parent) {}
ReadFileThread::~ReadFileThread() = default;

void ReadFileThread::slotCheckBackupFile()
{
    if (const int error = listingError(m_folder)) {
        qCWarning(lcIndex, "cannot read %s: %s", qUtf8Printable(m_folder), std::strerror(error));
        emit signalCannotReadFolder(m_folder, error);
        return;
    }
    const QStringList dataFiles = IndexCache::filesOf(m_folder, m_nameFilter);
    const QStringList indexFiles = IndexCache::filesOf(m_folder, QStringLiteral("*.ttx"));
    if (dataFiles.isEmpty())
        return;
    // Each data file needs a current, readable index, beside it or in the cache; more indexes
    // than data files also ask for a build, as they always did.
    bool build = indexFiles.size() > dataFiles.size();
    QHash<QString, QString> besideByStem;
    for (const QString& name : indexFiles)
        besideByStem.insert(name.left(name.size() - 4).toLower(), m_folder + "/" + name);
    for (int i = 0; !build && i < dataFiles.size(); ++i) {
        const QString& name = dataFiles[i];
        build = !IndexCache::hasCurrentIndex(m_folder + "/" + name, besideByStem.value(name.left(name.size() - 4).toLower()));
    }
    if (build)
        emit signalEndCheckFile(dataFiles.size());
    else
        slotReadFile(false);
}

void ReadFileThread::syncPassword(const QString& indexPath, const QString& dataPath)
{
    QFile data(dataPath);
    if (!data.open(QIODevice::ReadOnly))
        return;
    KESWIN_STRUCTURE::HEADERUNIT header;
    if (header.read(&data) < 0)
        return;
    const auto& auth = header.authProperties;
    if (auth.passwordFlag == 0)
        return;

    // An index that cannot be opened for writing keeps its fields.
    QFile in(indexPath);
    if (!in.open(QIODevice::ReadWrite) || in.size() > KESWIN_STRUCTURE::OSTREL_TTXFILE::MAX_FILE_SIZE)
        return;
    const QByteArray read = in.readAll();
    in.close();
    std::vector<char> bytes(read.begin(), read.end());
    KESWIN_STRUCTURE::OSTREL_TTXFILE index;
    index.parse(bytes.data(), bytes.size());
    if (!index.readable())
        return;

    // Work on the file's own bytes, so that a long name and any tail stay as they are.
    const int nameLength = static_cast<quint8>(bytes[5]);
    char* raw = bytes.data();
    const quint8 newFlag = static_cast<quint8>(auth.passwordFlag & 0xFF);
    bool changed = false;
    // A password object added to the data file after indexing moved every record by its length.
    // Offsets that still find a key frame were made after that and are left alone.
    if (index.passwordFlag == 0 && !keyFrameAt(data, header, index.offsets[0])) {
        for (quint32 i = 0; i < index.count; ++i) {
            char* entry = raw + 1483 + nameLength + 8 * i;
            qToLittleEndian<quint32>(qFromLittleEndian<quint32>(entry) + auth.length, entry);
        }
        changed = true;
    }
    if (index.passwordFlag != newFlag || std::memcmp(index.password, auth.password, 32) != 0) {
        raw[6 + nameLength] = static_cast<char>(newFlag);
        std::memcpy(raw + 7 + nameLength, auth.password, 32);
        changed = true;
    }
    if (!changed)
        return;
    QSaveFile out(indexPath);
    const qint64 size = static_cast<qint64>(bytes.size());
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes.data(), size) != size) {
        out.cancelWriting();
        return;
    }
    // A cached index keeps its data file's time, which is what pairs them.
    if (out.commit() && indexPath == IndexCache::cachedPathFor(dataPath))
        IndexCache::stamp(indexPath, QFileInfo(dataPath));
}

void ReadFileThread::slotReadFile(bool _createTTXfile)
{
    const QList<IndexCache::Listed> indexes = IndexCache::indexesOf(m_folder, m_nameFilter);
    // Data files by name without their extension, whatever its letter case.
    QHash<QString, QString> dataFiles;
    if (!_createTTXfile) {
        for (const QString& name : IndexCache::filesOf(m_folder, m_nameFilter))
            if (BackupFileStatus_Keswin::isDataFileName(name))
                dataFiles.insert(name.left(name.size() - 4).toLower(), name);
    }
    QTextCodec* codec = QTextCodec::codecForLocale();

    for (const IndexCache::Listed& listed : indexes) {
        if (m_stop.load())
            break;
        const QString& name = listed.name;
        const QString& path = listed.path;
        if (!_createTTXfile) {
            const QString data = dataFiles.value(name.left(name.size() - 4).toLower());
            if (!data.isEmpty())
                syncPassword(path, m_folder + "/" + data);
        }

        KESWIN_STRUCTURE::OSTREL_TTXFILE index;
        if (index.readFile(path)) {
            const quint32 t = index.times[0];
            const QString label = QStringLiteral("[CH:%1] %2 (%3:%4:%5)")
                                      .arg(index.channel + 1)
                                      .arg(codec->toUnicode(index.name, static_cast<int>(qstrlen(index.name))))
                                      .arg(t / 10000, 2, 10, QLatin1Char('0'))
                                      .arg(t / 100 % 100, 2, 10, QLatin1Char('0'))
                                      .arg(t % 100, 2, 10, QLatin1Char('0'));
            emit signalAddItem(label, name, index.date, index.passwordFlag != 0);
        }
        if (m_pauseMs > 0)
            QThread::msleep(static_cast<unsigned long>(m_pauseMs));
    }
    emit signalEndOfReadFileList();
}

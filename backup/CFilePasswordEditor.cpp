#include "CFilePasswordEditor.h"

#include "KeswinRecords.h"
#include "SSFPassword.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cstring>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using KESWIN_STRUCTURE::HEADERUNIT;
using Result = CFilePasswordEditor::Result;

namespace {

// Closes the temporary file and removes it, whatever state it is in.
void discard(QFile& temp)
{
    temp.close();
    QFile::remove(temp.fileName());
}

bool isKnownTag(quint32 tag)
{
    switch (tag) {
    case KeswinRecords::TAG_HEADER:
    case KeswinRecords::TAG_FILE:
    case KeswinRecords::TAG_VIDEO:
    case KeswinRecords::TAG_AUDIO:
    case KeswinRecords::TAG_IFRAME:
    case KeswinRecords::TAG_EVENT:
    case KeswinRecords::TAG_DATAUNIT:
    case KeswinRecords::TAG_AUTH:
    case KeswinRecords::TAG_VIDEO_EX:
        return true;
    default:
        return false;
    }
}

} // namespace

bool CFilePasswordEditor::isProtected(const HEADERUNIT& header)
{
    return header.authProperties.kind != 0 && header.authProperties.passwordFlag != 0;
}

bool CFilePasswordEditor::syncToDisk(QFile& file)
{
    if (!file.flush())
        return false;
#ifdef Q_OS_UNIX
    return ::fsync(file.handle()) == 0;
#else
    return true;
#endif
}

Result CFilePasswordEditor::readHeaderOnly(QFile& file, HEADERUNIT* header, QByteArray* raw)
{
    char start[40];
    if (!file.seek(0))
        return Result::ReadFailed;
    const qint64 got = file.read(start, sizeof start);
    if (got < 0)
        return Result::ReadFailed;
    if (got < static_cast<qint64>(sizeof start))
        return Result::ShortHeader;
    if (qFromLittleEndian<quint32>(start + 32) != KeswinRecords::TAG_HEADER
        || qFromLittleEndian<quint32>(start + 36) > static_cast<quint32>(KeswinRecords::MAX_HEADER_LENGTH))
        return Result::DamagedHeader;
    if (file.size() < 40 + static_cast<qint64>(qFromLittleEndian<quint32>(start + 36)))
        return Result::ShortHeader;
    if (header->read(&file, raw) < 0)
        return Result::ReadFailed;
    return Result::Open;
}

Result CFilePasswordEditor::readHeader(QFile& file, HEADERUNIT* header, QByteArray* raw)
{
    QByteArray bytes;
    const Result read = readHeaderOnly(file, header, &bytes);
    if (read != Result::Open)
        return read;
    // The records must fill the N bytes exactly and end with the data unit.
    const int end = header->parse(bytes.constData(), static_cast<size_t>(bytes.size()));
    if (end < 0 || end + 8 <= bytes.size()) {
        // Parsing stopped at a record: one of a kind the writer does not know, or a malformed one.
        const quint32 tag = qFromLittleEndian<quint32>(bytes.constData() + (end < 0 ? 0 : end));
        return isKnownTag(tag) ? Result::DamagedHeader : Result::UnsupportedHeader;
    }
    if (end != bytes.size() || bytes.size() < 48
        || qFromLittleEndian<quint32>(bytes.constData() + bytes.size() - 8) != KeswinRecords::TAG_DATAUNIT)
        return Result::DamagedHeader;
    // Unknown records, a repeated record or bytes the records do not hold would be lost.
    if (header->serialize() != bytes)
        return Result::UnsupportedHeader;
    if (raw)
        *raw = bytes;
    return Result::Open;
}

Result CFilePasswordEditor::scan(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result::OpenFailed;
    HEADERUNIT header;
    const Result read = readHeaderOnly(file, &header, nullptr);
    if (read != Result::Open)
        return read;
    return isProtected(header) ? Result::Protected : Result::Open;
}

Result CFilePasswordEditor::setPassword(const QString& givenPath, const QString& password, QByteArray& work)
{
    // A link is followed: the file it names is the one rewritten, and the link stays.
    const QString path = QFileInfo(givenPath).canonicalFilePath();
    if (path.isEmpty())
        return Result::OpenFailed;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result::OpenFailed;
    HEADERUNIT header;
    QByteArray raw;
    const Result read = readHeader(file, &header, &raw);
    if (read != Result::Open)
        return read;
    if (isProtected(header))
        return Result::Protected;
    {
        // The file is replaced, not written; a file marked read-only must stay as it is all the same.
        QFile probe(path);
        if (!probe.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
            return Result::ReadOnly;
    }

    auto& auth = header.authProperties;
    if (auth.length == 0) {
        if (header.length + AUTH_LENGTH > static_cast<quint32>(KeswinRecords::MAX_HEADER_LENGTH))
            return Result::HeaderFull; // readers would refuse the larger header
        auth.tag = KeswinRecords::TAG_AUTH;
        auth.length = AUTH_LENGTH;
        header.length += AUTH_LENGTH;
    }
    auth.kind = AUTH_BODY_LENGTH;
    auth.word13 = 1;
    auth.passwordFlag = 1;
    const QByteArray field = SSFPassword::encodeField(password);
    std::memcpy(auth.password, field.constData(), sizeof auth.password);
    header.fileProperties.encryptInfo |= PASSWORD_MARKER;
    const QByteArray newHeader = header.serialize();
    if (newHeader.size() != static_cast<int>(header.frameStart()))
        return Result::UnsupportedHeader;

    QFile temp(tempPath(path));
    QFile::remove(temp.fileName()); // an older one, or a link that must not be written through
    if (!temp.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return Result::TempFailed;
    if (temp.write(newHeader) != newHeader.size()) {
        discard(temp);
        return Result::WriteFailed;
    }
    if (work.size() < WORK_BUFFER_SIZE)
        work.resize(WORK_BUFFER_SIZE);
    const qint64 oldStart = raw.size();
    const qint64 oldSize = file.size();
    if (!file.seek(oldStart)) {
        discard(temp);
        return Result::ReadFailed;
    }
    for (;;) {
        const qint64 n = file.read(work.data(), work.size());
        if (n < 0) {
            discard(temp);
            return Result::ReadFailed;
        }
        if (n == 0)
            break;
        if (temp.write(work.constData(), n) != n) {
            discard(temp);
            return Result::WriteFailed;
        }
    }
    if (!syncToDisk(temp) || temp.size() != newHeader.size() + (oldSize - oldStart)) {
        discard(temp);
        return Result::WriteFailed;
    }
    temp.setPermissions(file.permissions());
    temp.close();
    file.close();

    // One step from the old file to the new one: at no moment is there no file under the name.
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(temp.fileName()).toStdString()),
                            std::filesystem::path(QFile::encodeName(path).toStdString()), error);
    if (error) {
        QFile::remove(temp.fileName());
        return Result::ReplaceFailed;
    }
    return Result::Encrypted;
}

Result CFilePasswordEditor::changePassword(const QString& path, const QString& current, const QString& newPassword,
                                           bool clear)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly)) {
        QFile readable(path);
        return readable.open(QIODevice::ReadOnly) ? Result::ReadOnly : Result::OpenFailed;
    }
    HEADERUNIT header;
    QByteArray raw;
    const Result read = readHeader(file, &header, &raw);
    if (read != Result::Open)
        return read;

    // An open file is left alone before its field is compared: a field that was never set does
    // not decipher to any password, and the file must not be reported as having another one.
    if (!isProtected(header))
        return Result::NotProtected;
    auto& auth = header.authProperties;
    if (SSFPassword::decodeField(auth.password) != current)
        return Result::Mismatch;
    if (clear) {
        auth.word13 = 0;
        auth.passwordFlag = 0;
        std::memset(auth.password, 0, sizeof auth.password);
    } else {
        const QByteArray field = SSFPassword::encodeField(newPassword);
        std::memcpy(auth.password, field.constData(), sizeof auth.password);
    }
    const QByteArray bytes = header.serialize();
    if (bytes.size() != raw.size())
        return Result::UnsupportedHeader;

    // Only the bytes that differ are written: the password record's body.
    int first = 0;
    while (first < bytes.size() && bytes[first] == raw[first])
        ++first;
    if (first == bytes.size())
        return clear ? Result::Cleared : Result::Changed;
    int last = bytes.size() - 1;
    while (bytes[last] == raw[last])
        --last;
    const int count = last - first + 1;
    auto writeRange = [&](const QByteArray& from) {
        return file.seek(first) && file.write(from.constData() + first, count) == count && syncToDisk(file);
    };
    bool written = writeRange(bytes);
    if (written) {
        QByteArray check(count, '\0');
        written = file.seek(first) && file.read(check.data(), count) == count
            && std::memcmp(check.constData(), bytes.constData() + first, static_cast<size_t>(count)) == 0;
    }
    if (!written) {
        writeRange(raw); // put the old bytes back, as far as the device lets us
        return Result::WriteFailed;
    }
    return clear ? Result::Cleared : Result::Changed;
}

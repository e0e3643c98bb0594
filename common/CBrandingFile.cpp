// Reader of the branding file beside the executable.
#include "CBrandingFile.h"

#include "UCUtility.h"

#include <QCoreApplication>
#include <QFile>

QString CBrandingFile::defaultPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/ostrel.dat");
}

int CBrandingFile::codeOf(const QString& plainText)
{
    QString digits = plainText;
    digits.remove(QStringLiteral("oem_"), Qt::CaseSensitive);
    return digits.toInt(nullptr, 10);
}

CBrandingFile::Result CBrandingFile::read(const QString& path, Mode mode)
{
    Result result;
    // Tested before opening, so that an absent file is told apart from one that exists but cannot
    // be read.
    if (!QFile::exists(path)) {
        result.status = Status::Missing;
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.status = Status::Corrupt;
        return result;
    }
    QByteArray bytes = file.readAll();
    file.close();
    // Whatever follows the first zero byte is dropped, so the check and the deciphering below see
    // only the text before it.
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    const QString text = QString::fromUtf8(bytes);

    if (!UCUtility::is_crypt_decode(text)) {
        result.status = Status::Corrupt;
        return result;
    }
    const QString plain = UCUtility::crypt_decode(text);
    // In Lenient mode an empty text goes on to codeOf(), where it becomes code 0.
    if (plain.isEmpty() && mode == Mode::StartUp) {
        result.status = Status::Corrupt;
        return result;
    }
    result.status = Status::Ok;
    // For example, "oem_12" loses its prefix and gives 12.
    result.code = codeOf(plain);
    return result;
}

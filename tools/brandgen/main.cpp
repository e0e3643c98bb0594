// brandgen: writes the branding file that both programs read beside their executable, enciphered
// with the programs' own text cipher, so a build tree starts without an installed branding.
#include "CBrandingFile.h"
#include "UCUtility.h"

#include <QFile>
#include <QSaveFile>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: brandgen <ostrel.dat> [branding code, default 0]\n");
        return 2;
    }
    char* end = nullptr;
    const long code = argc == 3 ? std::strtol(argv[2], &end, 10) : 0;
    if (argc == 3 && (*argv[2] == '\0' || *end != '\0')) {
        std::fprintf(stderr, "brandgen: \"%s\" is no branding code\n", argv[2]);
        return 2;
    }
    const QString path = QFile::decodeName(argv[1]);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(UCUtility::crypt_encode(QStringLiteral("oem_%1").arg(code)).toLatin1()) < 0
        || !file.commit()) {
        std::fprintf(stderr, "brandgen: cannot write %s\n", argv[1]);
        return 1;
    }
    // Read back as the start-ups read it: a file they would refuse must not be staged.
    const CBrandingFile::Result check = CBrandingFile::read(path);
    if (!check.ok() || check.code != code) {
        std::fprintf(stderr, "brandgen: %s does not read back as code %ld\n", argv[1], code);
        QFile::remove(path);
        return 1;
    }
    return 0;
}

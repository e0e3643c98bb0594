// Fuzzes the .ssf header parser and the stream header unit parser on what a reader holds: at most
// the 1,024 bytes of a header. Written back and parsed again, a header must give the same unit.
#include "KESWIN.h"
#include "KESWIN_STRUCTURE.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1024)
        return 0;
    const char* bytes = reinterpret_cast<const char*>(data);

    KESWIN_STRUCTURE::HEADERUNIT unit;
    const int stop = unit.parse(bytes, size);
    if (stop < 0 || static_cast<size_t>(stop) > size)
        std::abort();

    // Writing back what was parsed and parsing that again reaches the same objects, as long as
    // the header's N covers them.
    const QByteArray written = unit.serialize();
    if (written.size() != unit.serializedSize())
        std::abort();
    KESWIN_STRUCTURE::HEADERUNIT again;
    again.parse(written.constData(), static_cast<size_t>(written.size()));
    const bool covered = unit.tag == 0xFFFF0000u && static_cast<quint32>(written.size() - 48) <= unit.length;
    if (covered && (again.fileProperties.length != unit.fileProperties.length
        || again.videoProperties.block1 != unit.videoProperties.block1
        || again.audioProperties.block != unit.audioProperties.block
        || std::memcmp(again.authProperties.password, unit.authProperties.password, 32) != 0))
        std::abort();

    // The same bytes as a file read from its start.
    QByteArray file(bytes, static_cast<int>(size));
    QBuffer device(&file);
    device.open(QIODevice::ReadOnly);
    KESWIN_STRUCTURE::HEADERUNIT read;
    const int headerSize = read.read(&device);
    if (headerSize > 1024 || (headerSize >= 0 && static_cast<size_t>(headerSize) > size))
        std::abort();

    KESWIN::HEADERUNIT stream;
    const int used = stream.parse(bytes, size);
    if (used < 0 || static_cast<size_t>(used) > size)
        std::abort();
    return 0;
}

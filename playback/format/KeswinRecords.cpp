// Reading and writing of the header property objects, bounded by the bytes the caller holds.
#include "KeswinRecords.h"

#include "KESWIN.h"
#include "KESWIN_STRUCTURE.h"

#include <QtEndian>

#include <climits>
#include <cstring>

namespace KeswinRecords {

// Converts the tagged property objects of a header unit between little-endian bytes and members,
// for both the file and the stream class families. A parse first checks the declared length, then
// every inner block length, and assigns members only when all of them fit, so a rejected object
// keeps its old contents. A serialize writes at the caller's pointer, which must have room for the
// object's full size; for objects with a length field, serializedSize gives that size. The data
// unit has no length field and skips these length steps. The templates are defined only here and
// are instantiated at the end for the two base classes.
const quint8 AUDIO_ID_ALAW[16] = {0x1c, 0x3c, 0x48, 0xfa, 0xe3, 0xe3, 0x92, 0x42,
                                  0x91, 0x76, 0x36, 0x11, 0x65, 0x2b, 0x1f, 0x25};
const quint8 AUDIO_ID_ULAW[16] = {0x3d, 0xb2, 0xa5, 0xd1, 0x79, 0x17, 0xf2, 0x4e,
                                  0xa2, 0xfc, 0x52, 0x61, 0xce, 0xba, 0x8f, 0x69};
const quint8 AUDIO_ID_ADPCM[16] = {0xb5, 0xe7, 0xa7, 0x0a, 0x5c, 0xb6, 0x2b, 0x48,
                                   0x9b, 0x58, 0x9d, 0xcf, 0xce, 0x32, 0x22, 0x46};

namespace {

// Many fields sit at odd offsets such as 17 or 33. The Qt pointer overloads used by get and put
// have no alignment requirement, which a cast to a wider pointer would have.
template <class T> T get(const char* p) { return qFromLittleEndian<T>(p); }
template <class T> void put(char* p, T v) { qToLittleEndian<T>(v, p); }
// Plain char may be signed, so without the cast a length byte of 200 could turn into -56 and pass
// the bounds checks.
quint8 byteAt(const char* p) { return static_cast<quint8>(*p); }

// The object's declared length when it has at least minLength bytes and fits in what is available.
qint64 checkedLength(const char* object, size_t available, int minLength)
{
    // The length field occupies bytes 4 to 7 and can't be read from less than 8 bytes.
    if (available < 8)
        return -1;
    const quint32 length = get<quint32>(object + 4);
    // After this test a caller may read any fixed offset below minLength without a check of its
    // own. The INT_MAX bound lets the length be returned as an int by the parsers.
    if (length < static_cast<quint32>(minLength) || length > available || length > INT_MAX)
        return -1;
    return length;
}

Bytes copyBytes(const char* p, size_t n)
{
    return Bytes(reinterpret_cast<const unsigned char*>(p), reinterpret_cast<const unsigned char*>(p) + n);
}

void putBytes(char* out, const Bytes& bytes, size_t n)
{
    // The stored count decides the layout; a buffer shorter than its count is padded with zeros.
    const size_t have = std::min(n, bytes.size());
    // An empty vector may return a null data pointer, which memcpy must not receive even for zero
    // bytes.
    if (have)
        std::memcpy(out, bytes.data(), have);
    // With a count of 5 and 3 stored bytes, 3 are copied and 2 become zero; with 8 stored bytes
    // the last 3 are dropped. Either way the next field lands where the count says it does.
    if (n > have)
        std::memset(out + have, 0, n - have);
}

} // namespace

// ---- file properties

template <class Base>
int FileProperties<Base>::parse(const char* p, size_t available)
{
    const qint64 len = checkedLength(p, available, MIN_LENGTH);
    if (len < 0)
        return -1;
    // The second name's length byte comes after the first name, so l1 must be checked before l2
    // can be read. With l1 = 5 and l2 = 3, l2 is at offset 53, the second name starts at 54 and
    // the object needs at least 57 bytes.
    const int l1 = byteAt(p + 47);
    if (48 + l1 + 1 > len)
        return -1;
    const int l2 = byteAt(p + 48 + l1);
    if (49 + l1 + l2 > len)
        return -1;

    // The tag is stored as found and not compared: parseHeaderUnit has already chosen the object
    // by it.
    tag = get<quint32>(p);
    length = static_cast<quint32>(len);
    version = byteAt(p + 8);
    std::memcpy(reserved9, p + 9, 8);
    minuteOffset = get<qint16>(p + 17);
    year = get<quint16>(p + 19);
    month = byteAt(p + 21);
    day = byteAt(p + 22);
    hour = byteAt(p + 23);
    minute = byteAt(p + 24);
    second = byteAt(p + 25);
    reserved26 = byteAt(p + 26);
    reserved27 = get<quint16>(p + 27);
    encryptType = byteAt(p + 29);
    encryptInfo = get<quint32>(p + 30);
    reserved34 = get<quint32>(p + 34);
    reserved38 = get<quint32>(p + 38);
    reserved42 = byteAt(p + 42);
    reserved43 = byteAt(p + 43);
    reserved44 = get<quint16>(p + 44);
    channel = byteAt(p + 46);
    nameLength = static_cast<quint8>(l1);
    // Both name arrays are cleared whole before the copy, so a shorter name leaves no tail of a
    // previous one.
    std::memset(name, 0, sizeof name);
    std::memcpy(name, p + 48, l1);
    name2Length = static_cast<quint8>(l2);
    std::memset(name2, 0, sizeof name2);
    std::memcpy(name2, p + 49 + l1, l2);
    // The declared length is returned, not the end of the second name, so the walk also steps over
    // trailing bytes that have no member.
    return static_cast<int>(len);
}

template <class Base>
int FileProperties<Base>::serializedSize() const
{
    // The size grows when the names need more room but never falls below the stored length. An
    // object read with length 64 whose contents need 57 is still written as 64 bytes.
    return std::max<int>(static_cast<int>(length), MIN_LENGTH + nameLength + name2Length);
}

template <class Base>
int FileProperties<Base>::serialize(char* p) const
{
    const int size = serializedSize();
    // Clearing the whole object first gives zeros to the bytes past the last name, which parse
    // does not keep.
    std::memset(p, 0, size);
    put<quint32>(p, tag);
    // The computed size is written, not the stored length, so a reader's walk finds the next
    // object even after a name has grown. The member length itself is unchanged.
    put<quint32>(p + 4, static_cast<quint32>(size));
    p[8] = static_cast<char>(version);
    std::memcpy(p + 9, reserved9, 8);
    put<qint16>(p + 17, minuteOffset);
    put<quint16>(p + 19, year);
    p[21] = static_cast<char>(month);
    p[22] = static_cast<char>(day);
    p[23] = static_cast<char>(hour);
    p[24] = static_cast<char>(minute);
    p[25] = static_cast<char>(second);
    p[26] = static_cast<char>(reserved26);
    put<quint16>(p + 27, reserved27);
    p[29] = static_cast<char>(encryptType);
    put<quint32>(p + 30, encryptInfo);
    put<quint32>(p + 34, reserved34);
    put<quint32>(p + 38, reserved38);
    p[42] = static_cast<char>(reserved42);
    p[43] = static_cast<char>(reserved43);
    put<quint16>(p + 44, reserved44);
    p[46] = static_cast<char>(channel);
    p[47] = static_cast<char>(nameLength);
    std::memcpy(p + 48, name, nameLength);
    p[48 + nameLength] = static_cast<char>(name2Length);
    std::memcpy(p + 49 + nameLength, name2, name2Length);
    return size;
}

// ---- video properties (file header layout)

template <class Base>
int VideoProperties<Base>::parse(const char* p, size_t available)
{
    const qint64 len = checkedLength(p, available, MIN_LENGTH);
    if (len < 0)
        return -1;
    // Three blocks follow one another, each behind its own length: two bytes for the first, one
    // for the others. With lengths 10, 4 and 2, block 1 starts at 35, the second length is at 45,
    // block 2 at 46, the third length at 50, block 3 at 51, and the object needs 53 bytes.
    const int l1 = get<quint16>(p + 33);
    if (35 + l1 + 1 > len)
        return -1;
    const int l2 = byteAt(p + 35 + l1);
    // The extra 1 covers the third length byte, which is read next.
    if (36 + l1 + l2 + 1 > len)
        return -1;
    const int l3 = byteAt(p + 36 + l1 + l2);
    if (37 + l1 + l2 + l3 > len)
        return -1;

    tag = get<quint32>(p);
    length = static_cast<quint32>(len);
    std::memcpy(formatId, p + 8, 16);
    streamNumber = byteAt(p + 24);
    reserved25 = byteAt(p + 25);
    width = get<quint16>(p + 26);
    height = get<quint16>(p + 28);
    reserved30 = byteAt(p + 30);
    reserved31 = byteAt(p + 31);
    reserved32 = byteAt(p + 32);
    block1Length = static_cast<quint16>(l1);
    block1 = copyBytes(p + 35, l1);
    block2Length = static_cast<quint8>(l2);
    block2 = copyBytes(p + 36 + l1, l2);
    block3Length = static_cast<quint8>(l3);
    block3 = copyBytes(p + 37 + l1 + l2, l3);
    return static_cast<int>(len);
}

template <class Base>
int VideoProperties<Base>::serializedSize() const
{
    // The stored counts are added here, not the sizes of the vectors, because serialize lays the
    // blocks out by the same counts. Whoever replaces a block must set its count too.
    return std::max<int>(static_cast<int>(length), MIN_LENGTH + block1Length + block2Length + block3Length);
}

template <class Base>
int VideoProperties<Base>::serialize(char* p) const
{
    const int size = serializedSize();
    std::memset(p, 0, size);
    put<quint32>(p, tag);
    put<quint32>(p + 4, static_cast<quint32>(size));
    std::memcpy(p + 8, formatId, 16);
    p[24] = static_cast<char>(streamNumber);
    p[25] = static_cast<char>(reserved25);
    put<quint16>(p + 26, width);
    put<quint16>(p + 28, height);
    p[30] = static_cast<char>(reserved30);
    p[31] = static_cast<char>(reserved31);
    p[32] = static_cast<char>(reserved32);
    put<quint16>(p + 33, block1Length);
    // Padding or cutting to the count keeps the two later length bytes at the offsets that parse
    // will compute.
    putBytes(p + 35, block1, block1Length);
    p[35 + block1Length] = static_cast<char>(block2Length);
    putBytes(p + 36 + block1Length, block2, block2Length);
    p[36 + block1Length + block2Length] = static_cast<char>(block3Length);
    putBytes(p + 37 + block1Length + block2Length, block3, block3Length);
    return size;
}

// ---- extended video properties

template <class Base>
int VideoExProperties<Base>::parse(const char* p, size_t available)
{
    const qint64 len = checkedLength(p, available, MIN_LENGTH);
    if (len < 0)
        return -1;
    // One block length at offset 13 is the only inner check: a block of 6 bytes needs a declared
    // length of at least 20.
    const int l = byteAt(p + 13);
    if (14 + l > len)
        return -1;
    tag = get<quint32>(p);
    length = static_cast<quint32>(len);
    std::memcpy(reserved8, p + 8, 5);
    blockLength = static_cast<quint8>(l);
    block = copyBytes(p + 14, l);
    return static_cast<int>(len);
}

template <class Base>
int VideoExProperties<Base>::serializedSize() const
{
    // A stored length larger than the contents need is kept, as for the other objects.
    return std::max<int>(static_cast<int>(length), MIN_LENGTH + blockLength);
}

template <class Base>
int VideoExProperties<Base>::serialize(char* p) const
{
    const int size = serializedSize();
    std::memset(p, 0, size);
    put<quint32>(p, tag);
    put<quint32>(p + 4, static_cast<quint32>(size));
    std::memcpy(p + 8, reserved8, 5);
    p[13] = static_cast<char>(blockLength);
    // The block goes in last, and bytes between its end and size stay zero from the memset.
    putBytes(p + 14, block, blockLength);
    return size;
}

// ---- audio properties

template <class Base>
int AudioProperties<Base>::parse(const char* p, size_t available)
{
    const qint64 len = checkedLength(p, available, MIN_LENGTH);
    if (len < 0)
        return -1;
    // The block starts at 32, right after its length byte, so a length byte of 0 is valid and
    // gives an empty block.
    const int l = byteAt(p + 31);
    if (32 + l > len)
        return -1;
    tag = get<quint32>(p);
    length = static_cast<quint32>(len);
    std::memcpy(codecId, p + 8, 16);
    streamNumber = byteAt(p + 24);
    sampleRate = get<quint16>(p + 25);
    bitsPerSample = byteAt(p + 27);
    channels = byteAt(p + 28);
    reserved29 = get<quint16>(p + 29);
    // The count is kept beside the copied bytes because serialize and serializedSize rely on it,
    // not on the vector's size.
    blockLength = static_cast<quint8>(l);
    block = copyBytes(p + 32, l);
    return static_cast<int>(len);
}

template <class Base>
int AudioProperties<Base>::serializedSize() const
{
    return std::max<int>(static_cast<int>(length), MIN_LENGTH + blockLength);
}

template <class Base>
int AudioProperties<Base>::serialize(char* p) const
{
    const int size = serializedSize();
    std::memset(p, 0, size);
    put<quint32>(p, tag);
    put<quint32>(p + 4, static_cast<quint32>(size));
    std::memcpy(p + 8, codecId, 16);
    p[24] = static_cast<char>(streamNumber);
    put<quint16>(p + 25, sampleRate);
    p[27] = static_cast<char>(bitsPerSample);
    p[28] = static_cast<char>(channels);
    put<quint16>(p + 29, reserved29);
    p[31] = static_cast<char>(blockLength);
    putBytes(p + 32, block, blockLength);
    return size;
}

// Compares all 16 bytes of the identifier with the three tables and returns -1 when none matches,
// so callers must handle an unknown codec even after a successful parse. An object that was never
// filled is judged by whatever its codecId holds.
template <class Base>
int AudioProperties<Base>::codecType() const
{
    if (std::memcmp(codecId, AUDIO_ID_ALAW, 16) == 0)
        return 4;
    if (std::memcmp(codecId, AUDIO_ID_ULAW, 16) == 0)
        return 5;
    if (std::memcmp(codecId, AUDIO_ID_ADPCM, 16) == 0)
        return 3;
    return -1;
}

// ---- key-frame and event properties

template <class Base, quint32 Tag>
int BlockProperties<Base, Tag>::parse(const char* p, size_t available)
{
    const qint64 len = checkedLength(p, available, MIN_LENGTH);
    if (len < 0)
        return -1;
    // The block length follows the 32-bit value at offset 8, and the block starts at 13: a length
    // byte of 20 needs an object of at least 33 bytes.
    const int l = byteAt(p + 12);
    if (13 + l > len)
        return -1;
    // Tag only separates the key-frame type from the event type; the two share this layout and the
    // tag member takes what the bytes hold.
    tag = get<quint32>(p);
    length = static_cast<quint32>(len);
    value = get<quint32>(p + 8);
    blockLength = static_cast<quint8>(l);
    block = copyBytes(p + 13, l);
    return static_cast<int>(len);
}

template <class Base, quint32 Tag>
int BlockProperties<Base, Tag>::serializedSize() const
{
    return std::max<int>(static_cast<int>(length), MIN_LENGTH + blockLength);
}

template <class Base, quint32 Tag>
int BlockProperties<Base, Tag>::serialize(char* p) const
{
    const int size = serializedSize();
    std::memset(p, 0, size);
    // The tag member is written as it stands, with no fallback to Tag, so an object built in
    // memory needs its tag set beforehand.
    put<quint32>(p, tag);
    put<quint32>(p + 4, static_cast<quint32>(size));
    put<quint32>(p + 8, value);
    p[12] = static_cast<char>(blockLength);
    putBytes(p + 13, block, blockLength);
    return size;
}

// ---- password

template <class Base>
int AuthProperties<Base>::parse(const char* p, size_t available)
{
    const qint64 len = checkedLength(p, available, MIN_LENGTH);
    if (len < 0)
        return -1;
    // All fields have fixed offsets and there is no inner block length, so the declared length is
    // the only thing to check.
    tag = get<quint32>(p);
    length = static_cast<quint32>(len);
    reserved8 = get<quint32>(p + 8);
    kind = byteAt(p + 12);
    word13 = get<quint32>(p + 13);
    passwordFlag = get<quint32>(p + 17);
    std::memcpy(password, p + 21, 32);
    return static_cast<int>(len);
}

template <class Base>
int AuthProperties<Base>::serializedSize() const
{
    // An object with a stored length of 0 still gets the minimum size here, but
    // serializeHeaderUnit leaves such an object out. Adding a password therefore requires a
    // nonzero length.
    return std::max<int>(static_cast<int>(length), MIN_LENGTH);
}

template <class Base>
int AuthProperties<Base>::serialize(char* p) const
{
    const int size = serializedSize();
    std::memset(p, 0, size);
    // A zero tag is replaced by the class's own, so the written object can be recognised by the
    // walk.
    put<quint32>(p, tag ? tag : TAG);
    put<quint32>(p + 4, static_cast<quint32>(size));
    put<quint32>(p + 8, reserved8);
    p[12] = static_cast<char>(kind);
    put<quint32>(p + 13, word13);
    put<quint32>(p + 17, passwordFlag);
    // All 32 bytes are copied as they are, whatever passwordFlag says.
    std::memcpy(p + 21, password, 32);
    return size;
}

// ---- data unit

template <class Base>
int DataUnit<Base>::parse(const char* p, size_t available)
{
    // The second word is a value here and not a length, so checkedLength doesn't apply and the
    // size is fixed.
    if (available < LENGTH)
        return -1;
    tag = get<quint32>(p);
    value = get<quint32>(p + 4);
    return LENGTH;
}

template <class Base>
int DataUnit<Base>::serialize(char* p) const
{
    // serializeHeaderUnit writes a data unit even when none was read, and the fallback gives that
    // one a valid tag.
    put<quint32>(p, tag ? tag : TAG);
    put<quint32>(p + 4, value);
    return LENGTH;
}

// Other source files see no member definitions, so a new object template must be added to this
// list and a new base class needs its own line below; otherwise its users fail to link. The block
// template appears twice because each tag makes a separate type.
#define KESWIN_RECORDS_INSTANTIATE(B)                                                              \
    template class FileProperties<B>;                                                              \
    template class VideoProperties<B>;                                                             \
    template class VideoExProperties<B>;                                                           \
    template class AudioProperties<B>;                                                             \
    template class BlockProperties<B, TAG_IFRAME>;                                                 \
    template class BlockProperties<B, TAG_EVENT>;                                                  \
    template class AuthProperties<B>;                                                              \
    template class DataUnit<B>;

KESWIN_RECORDS_INSTANTIATE(KESWIN_STRUCTURE::StructureOperation)
KESWIN_RECORDS_INSTANTIATE(KESWIN::PacketOperation)

} // namespace KeswinRecords

// Fuzzes the recorder protocol client's reply side with the bytes a recorder could send: the input
// is cut into packets by the client's own framing (12-byte header, then the announced body) and
// each packet goes to the client's reply dispatcher, as on the network thread. The first byte
// picks the connection's role and channels. Every callback checks what it is handed and touches
// every byte it is given. Inputs are capped at 1 MiB; a body is at most 5 MiB as in the client.
#include "CBackupSource_Keswin.h"
#include "CReplyFramer.h"
#include "INetworkService.h"
#include "SiteStatus.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>

namespace {

volatile unsigned g_sink = 0;

void touch(const void* data, int length)
{
    if (length < 0 || (length > 0 && !data))
        std::abort();
    const auto* p = static_cast<const unsigned char*>(data);
    unsigned sum = 0;
    for (int i = 0; i < length; ++i)
        sum += p[i];
    g_sink = g_sink + sum;
}

template <std::size_t N>
void text(const char (&field)[N])
{
    if (strnlen(field, N) == N)
        std::abort(); // every text of a record ends inside its field
}

void channel(int c)
{
    if (c < 0 || c >= CBackupSource_Keswin::CHANNELS)
        std::abort();
}

const IBackupSource::TYPE TYPES[] = {
    IBackupSource::TYPE_MAIN,          IBackupSource::TYPE_STREAM_BACKUP, IBackupSource::TYPE_DEVICE_STATUS,
    IBackupSource::TYPE_IDENTITY,      IBackupSource::TYPE_TIMETABLE,     IBackupSource::TYPE_RECORD_DATE,
    IBackupSource::TYPE_STATUS_LATEST, IBackupSource::TYPE_SNAPSHOT,
};

INetworkService* service()
{
    // Never started: requests the replies provoke find no connection and are dropped.
    static INetworkService* s = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("vantor.recorder.*=false"));
        INetworkService* created = nullptr;
        CreateNetworkService(&created);
        return created;
    }();
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20))
        return 0;
    const uint8_t selector = data[0];
    const IBackupSource::TYPE type = TYPES[selector % (sizeof TYPES / sizeof TYPES[0])];
    CBackupSource_Keswin source(type, service());

    BACKUPSOURCEPARAM p;
    p.host = "127.0.0.1";
    p.channelMask = (selector & 0x80) ? ~0ull : 0x0Full;
    p.channelTitleCallback = (selector & 0x40) ? std::function<void()>([] {}) : nullptr;
    p.videoCallback = [](BACKUPVSTREAM* v) {
        channel(v->channel);
        touch(v->data, v->length);
        text(v->text1);
        text(v->text2);
    };
    p.audioCallback = [](BACKUPASTREAM* a) {
        channel(a->channel);
        touch(a->data, a->length);
    };
    p.timetableCallback = [](BACKUPTIMETABLEDATA* t) {
        if (t->count < 0 || t->count > BACKUPTIMETABLEDATA::ROWS)
            std::abort();
        touch(t->table, t->count * BACKUPTIMETABLEDATA::MINUTES);
    };
    p.publicInfoCallback = [](RECORDER_IDENTITY* id) {
        text(id->host);
        text(id->text1);
        text(id->mac);
        text(id->text2);
        text(id->version);
    };
    p.errorCallback = [](int, int, int code, char* t, int, long long) {
        if (t)
            touch(t, int(std::strlen(t)));
        // The codes a reply may lead to; any other is a reply read wrongly.
        using namespace SiteStatus;
        const int told[] = {PUBLIC_INFO_REFUSED, BAD_PASSWORD, NO_PERMISSION, LOGIN_FAILED,
                            NETWORK_ERROR,       REOPEN_CHANNEL, DEVICE_INFO_REFUSED};
        if (std::find(std::begin(told), std::end(told), code) == std::end(told))
            std::abort();
    };
    p.calendarCallback = [](CALENDARDATA* c) {
        for (int8_t d : c->days)
            if (d != 0 && d != 1)
                std::abort();
    };
    p.deviceStatusCallback = [](RECORDER_STATUS* s) {
        text(s->text1);
        text(s->host);
        text(s->dateTime);
    };
    p.dvrInfoCallback = [](RECORDER_NOTICE* n) { text(n->host); };
    p.backupStreamCallback = [](int c, char* bytes, int length, unsigned, int) {
        channel(c);
        touch(bytes, length);
    };
    p.channelStateCallback = [](int, int) {};
    p.channelMaskCallback = [](int, int, int) {};
    p.replayCallback = [](int, int c) { channel(c); };
    p.loginResultCallback = [](LOGIN_RESULT* r) {
        if (r->success != 1)
            std::abort();
    };
    p.oldestRecordedTimeCallback = [](int, int) {};
    p.latestRecordedTimeCallback = [](int, int) {};
    p.fileIndexCallback = [](std::vector<FILE_INDEX>* files) {
        for (const auto& f : *files) {
            channel(f.channel);
            if (f.name[0] || f.path[0])
                std::abort();
        }
    };
    source.setParameters(p);
    // Calendar answers find requests to answer; seeks leave channels waiting.
    source.requestCalendar(20240101);
    source.requestCalendar(20240201);
    source.RequestTimeGoto(2024, 1, 15, 8, 0, 0);

    CReplyFramer framer;
    std::size_t at = 1;
    while (at < size) {
        const std::size_t want = framer.wanted();
        if (size - at < want)
            break; // the client would wait for the rest
        std::memcpy(framer.target(), data + at, want);
        at += want;
        const CReplyFramer::STEP step = framer.delivered();
        if (step == CReplyFramer::STEP::TOO_LARGE)
            break; // the client reads nothing more
        if (step == CReplyFramer::STEP::PACKET) {
            source.parse(framer.packet());
            framer.reset();
        }
    }
    source.closeVideoMask(~0ull);
    int date = 0, time = 0;
    source.getOldestRecordedTime(date, time);
    source.getLatestRecordedTime(date, time);
    source.EndRead();
    source.Destroy();
    return 0;
}

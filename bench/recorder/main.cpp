// bench_recorder: copies 1 GiB of recordings from the recorder simulator over loopback through a
// recorder site, in chunks of 64 KiB and of 1 MiB, against a plain loopback TCP transfer of the
// same bytes in the same run; then 16 simulated recorders on one network service at once, with
// the longest keep-alive answer delay. The files are a random MiB repeated, in a temporary folder.
#include "BenchTimes.h"
#include "CBackupSource_Keswin.h"
#include "CKeswinBackupSite.h"
#include "CRecorderSimulator.h"
#include "INetworkService.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

constexpr uint64_t MiB = 1024 * 1024;
constexpr int DATE = 20240115;

struct File
{
    int channel;
    int time; // hhmmss
    uint64_t size;
    std::string path;
};

// What both roads do with the bytes they receive: add them up as 64-bit words.
uint64_t sink(const char* data, std::size_t n)
{
    uint64_t sum = 0;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, data + i, 8);
        sum += w;
    }
    for (; i < n; ++i)
        sum += uint8_t(data[i]);
    return sum;
}

// A site folder of channels x filesPerChannel files of the given size.
std::vector<File> makeFolder(const std::string& root, int channels, int filesPerChannel, uint64_t size,
                             unsigned seed)
{
    std::vector<char> block(MiB);
    std::mt19937_64 random(seed);
    for (std::size_t i = 0; i < block.size(); i += 8) {
        const uint64_t v = random();
        std::memcpy(block.data() + i, &v, 8);
    }
    QDir().mkpath(QString::fromStdString(root + "/" + std::to_string(DATE)));
    std::vector<File> files;
    for (int c = 0; c < channels; ++c) {
        for (int k = 0; k < filesPerChannel; ++k) {
            char name[32];
            const int time = 80000 + k * 10000;
            std::snprintf(name, sizeof name, "/%d/%06d%02dD.ssf", DATE, time, c);
            File f{c, time, size, root + name};
            std::ofstream out(f.path, std::ios::binary);
            for (uint64_t left = size; left;) {
                const std::size_t n = std::size_t(std::min<uint64_t>(left, block.size()));
                out.write(block.data(), std::streamsize(n));
                left -= n;
            }
            files.push_back(f);
        }
    }
    // Written back now, so that no flushing of them runs beside a measurement.
    ::sync();
    return files;
}

uint64_t totalSize(const std::vector<File>& files)
{
    uint64_t n = 0;
    for (const auto& f : files)
        n += f.size;
    return n;
}

struct Result
{
    double seconds = 0;
    uint64_t bytes = 0;
    uint64_t sum = 0;
    int errors = 0;
    int longestKeepAliveMs = 0;
    double cpu = 0; // CPU seconds of the whole process (both ends) during the transfer
    bool ok = false;
    double mbps() const { return seconds > 0 ? double(bytes) / double(MiB) / seconds : 0; }
};

// The reference: each group of files goes over a plain TCP connection of its own, read from disk
// and written in chunks of the given size; one thread receives all connections, as one network
// service does.
Result rawTransfer(const std::vector<std::vector<File>>& groups, std::size_t chunk)
{
    asio::io_context receiving;
    tcp::acceptor acceptor(receiving, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    const unsigned short port = acceptor.local_endpoint().port();

    std::vector<std::thread> senders;
    for (const auto& group : groups) {
        senders.emplace_back([&, port] {
            asio::io_context context;
            tcp::socket s(context);
            s.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
            std::vector<char> buffer(chunk);
            for (const auto& f : group) {
                std::ifstream in(f.path, std::ios::binary);
                for (uint64_t left = f.size; left;) {
                    const std::size_t n = std::size_t(std::min<uint64_t>(left, chunk));
                    in.read(buffer.data(), std::streamsize(n));
                    // Plain system calls of the whole chunk (asio::write would stop each at 64 KiB).
                    for (std::size_t done = 0; done < n;)
                        done += s.write_some(asio::buffer(buffer.data() + done, n - done));
                    left -= n;
                }
            }
        });
    }

    struct Reader
    {
        tcp::socket socket;
        std::vector<char> buffer;
        uint64_t left;
        std::size_t filled = 0;
    };
    std::vector<std::unique_ptr<Reader>> readers;
    Result r;
    // Whatever has arrived, up to a chunk, per system call; the sum is taken over whole 8-byte
    // words of the stream, so pieces are put together to chunk boundaries first.
    std::function<void(Reader&)> next = [&](Reader& reader) {
        if (!reader.left)
            return;
        const std::size_t want = std::size_t(std::min<uint64_t>(reader.left, reader.buffer.size() - reader.filled));
        reader.socket.async_read_some(asio::buffer(reader.buffer.data() + reader.filled, want),
            [&](const boost::system::error_code& e, std::size_t got) {
                if (e)
                    return;
                reader.filled += got;
                reader.left -= got;
                if (reader.filled == reader.buffer.size() || !reader.left) {
                    r.sum += sink(reader.buffer.data(), reader.filled);
                    r.bytes += reader.filled;
                    reader.filled = 0;
                }
                next(reader);
            });
    };
    const double cpu = BenchTimes::selfCpu();
    const auto start = Clock::now();
    for (const auto& group : groups) {
        auto reader = std::make_unique<Reader>(Reader{tcp::socket(receiving), std::vector<char>(chunk),
                                                      totalSize(group), 0});
        acceptor.accept(reader->socket);
        next(*reader);
        readers.push_back(std::move(reader));
    }
    receiving.run();
    r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (auto& t : senders)
        t.join();
    r.cpu = BenchTimes::selfCpu() - cpu;
    r.ok = true;
    return r;
}

// One recorder: its simulator, a site on the shared service, and the copies it still has to make.
class Recorder
{
public:
    Recorder(const std::string& folder, std::vector<File> files, int chunk, INetworkService* service,
             int keepAliveMs)
        : m_files(std::move(files))
    {
        CRecorderSimulator::Options o;
        o.folder = folder;
        o.httpPort = -1;
        o.chunkSize = chunk;
        o.cameras = 16;
        m_sim = std::make_unique<CRecorderSimulator>(o);
        m_sim->start();
        CreateBackupSite(&m_site, IBackupSite::TYPE_KESWIN, keepAliveMs);
        BACKUPSITEPARAM p;
        p.host = "127.0.0.1";
        p.port = m_sim->port();
        p.user = "admin";
        p.loginResultCallback = [this](LOGIN_RESULT*) {
            {
                std::lock_guard<std::mutex> lock(m_lock);
                m_loggedIn = true;
            }
            m_changed.notify_all();
        };
        p.errorCallback = [this](int, int, int, char*, int, long long) { ++m_errors; };
        p.backupStreamCallback = [this](int channel, char* data, int length, unsigned total, int) {
            received(channel, data, length, total);
        };
        p.owner = reinterpret_cast<intptr_t>(m_site);
        m_site->Initialize(service);
        m_site->Open(&p);
    }

    ~Recorder()
    {
        m_site->EndRead();
        m_site->Destroy();
        DestroyBackupSite(&m_site);
        m_sim->stop();
    }

    bool waitForLogin()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_loggedIn; });
    }

    // One copy per channel at a time; the next file of a channel starts when its copy is whole.
    void start()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (const auto& f : m_files)
            if (!m_busy.count(f.channel))
                startNext(f.channel);
    }

    bool waitForAll(int timeoutSeconds)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::seconds(timeoutSeconds),
                                  [&] { return m_done == m_files.size() || m_errors > 0; });
    }

    uint64_t bytes() const { return m_bytes; }
    uint64_t sum() const { return m_sum; }
    int errors() const { return m_errors; }
    int longestKeepAliveMs() const { return dynamic_cast<CKeswinBackupSite*>(m_site)->longestKeepAliveReplyMs(); }

private:
    // Under m_lock.
    void startNext(int channel)
    {
        for (std::size_t i = 0; i < m_files.size(); ++i) {
            if (m_files[i].channel == channel && !m_started.count(i)) {
                m_started[i] = true;
                m_busy[channel] = {i, 0};
                m_site->requestFileCopy(channel, DATE, m_files[i].time);
                return;
            }
        }
        m_busy.erase(channel);
    }

    void received(int channel, const char* data, int length, unsigned total)
    {
        const uint64_t s = data ? sink(data, std::size_t(length)) : 0;
        std::lock_guard<std::mutex> lock(m_lock);
        m_sum += s;
        m_bytes += uint64_t(length);
        auto it = m_busy.find(channel);
        if (it == m_busy.end())
            return;
        it->second.second += uint64_t(length);
        if (it->second.second >= total) {
            m_site->closeChannel(channel);
            ++m_done;
            startNext(channel);
            m_changed.notify_all();
        }
    }

    std::vector<File> m_files;
    std::unique_ptr<CRecorderSimulator> m_sim;
    IBackupSite* m_site = nullptr;
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_loggedIn = false;
    std::map<std::size_t, bool> m_started;
    std::map<int, std::pair<std::size_t, uint64_t>> m_busy; // channel: file and bytes so far
    std::size_t m_done = 0;
    uint64_t m_bytes = 0;
    uint64_t m_sum = 0;
    std::atomic<int> m_errors{0};
};

Result siteTransfer(const std::vector<std::string>& folders, const std::vector<std::vector<File>>& groups,
                    int chunk, int keepAliveMs)
{
    INetworkService* service = nullptr;
    CreateNetworkService(&service);
    service->start();
    Result r;
    {
        std::vector<std::unique_ptr<Recorder>> recorders;
        for (std::size_t i = 0; i < groups.size(); ++i)
            recorders.push_back(std::make_unique<Recorder>(folders[i], groups[i], chunk, service, keepAliveMs));
        bool ok = true;
        for (auto& rec : recorders)
            ok = rec->waitForLogin() && ok;
        const double cpu = BenchTimes::selfCpu();
        const auto start = Clock::now();
        for (auto& rec : recorders)
            rec->start();
        for (auto& rec : recorders)
            ok = rec->waitForAll(600) && ok;
        r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        r.cpu = BenchTimes::selfCpu() - cpu;
        for (auto& rec : recorders) {
            r.bytes += rec->bytes();
            r.sum += rec->sum();
            r.errors += rec->errors();
            r.longestKeepAliveMs = std::max(r.longestKeepAliveMs, rec->longestKeepAliveMs());
        }
        r.ok = ok && r.errors == 0;
    }
    service->stop();
    service->join();
    DestroyNetworkService(&service);
    return r;
}

// Loopback speed on a shared machine varies from run to run: the two roads take turns RUNS
// times, and each figure is the median of its runs, with the smallest and largest beside it; the
// ratio is the median of the ratios of the turns. Errors and keep-alive delays count from every run.
constexpr int RUNS = 5;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Runs
{
    std::vector<double> mbps;
    std::vector<double> cpuPerGiB; // CPU seconds of both ends per GiB moved
    uint64_t bytes = 0, sum = 0;
    bool ok = true;
    int errors = 0;
    int longestKeepAliveMs = 0;

    void add(const Result& r)
    {
        if (mbps.empty()) {
            bytes = r.bytes;
            sum = r.sum;
        }
        ok = ok && r.ok && r.bytes == bytes && r.sum == sum;
        errors += r.errors;
        longestKeepAliveMs = std::max(longestKeepAliveMs, r.longestKeepAliveMs);
        mbps.push_back(r.mbps());
        cpuPerGiB.push_back(r.bytes ? r.cpu / (double(r.bytes) / double(1024 * MiB)) : 0);
    }
    double low() const { return mbps.empty() ? 0 : *std::min_element(mbps.begin(), mbps.end()); }
    double high() const { return mbps.empty() ? 0 : *std::max_element(mbps.begin(), mbps.end()); }
};

struct Comparison
{
    Runs raw, site;
    std::vector<double> ratios; // site over raw, turn by turn
};

template <class Raw, class Site>
Comparison compare(Raw raw, Site site)
{
    Comparison c;
    for (int i = 0; i < RUNS; ++i) {
        c.raw.add(raw());
        c.site.add(site());
        const double r = c.raw.mbps.back();
        c.ratios.push_back(r > 0 ? c.site.mbps.back() / r : 0);
    }
    return c;
}

bool report(const char* name, const Comparison& c, double target)
{
    const double ratio = median(c.ratios);
    const bool same = c.site.bytes == c.raw.bytes && c.site.sum == c.raw.sum;
    char verdict[64] = "";
    if (target > 0)
        std::snprintf(verdict, sizeof verdict, " (target %.2f: %s)", target, ratio >= target ? "met" : "NOT met");
    std::printf("%-30s site %7.1f MiB/s (%.1f-%.1f)  raw loopback %7.1f MiB/s (%.1f-%.1f)  ratio %.2f (%.2f-%.2f)%s%s\n",
                name, median(c.site.mbps), c.site.low(), c.site.high(), median(c.raw.mbps), c.raw.low(),
                c.raw.high(), ratio, *std::min_element(c.ratios.begin(), c.ratios.end()),
                *std::max_element(c.ratios.begin(), c.ratios.end()), verdict, same ? "" : "  BYTES DIFFER");
    const double siteCpu = median(c.site.cpuPerGiB), rawCpu = median(c.raw.cpuPerGiB);
    std::printf("%-30s CPU of both ends per GiB: site %.2f s, raw loopback %.2f s, ratio %.2f\n", "", siteCpu, rawCpu,
                rawCpu > 0 ? siteCpu / rawCpu : 0);
    return same && c.site.ok;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir temp(QDir::tempPath() + "/bench_recorder-XXXXXX");
    if (!temp.isValid()) {
        std::fprintf(stderr, "bench_recorder: no temporary folder\n");
        return 1;
    }
    bool ok = true;
    // "one" or "many" runs only that part.
    const std::string only = argc > 1 ? argv[1] : "";

    // 1 GiB from one recorder: four channels copied at once, two files each.
    if (only.empty() || only == "one") {
    const std::string one = temp.path().toStdString() + "/one";
    const auto files = makeFolder(one, 4, 2, 128 * MiB, 1);
    std::printf("1 GiB (%llu bytes) from one recorder, 4 channels at once, 30 s keep-alive; medians of %d "
                "interleaved runs (min-max)\n",
                (unsigned long long)totalSize(files), RUNS);
    for (int chunk : {int(64 * 1024), int(MiB)}) {
        const Comparison c = compare([&] { return rawTransfer({files}, std::size_t(chunk)); },
            [&] { return siteTransfer({one}, {files}, chunk, IBackupSource::DEFAULT_KEEPALIVE_MS); });
        char name[64];
        std::snprintf(name, sizeof name, "  chunks of %d KiB", chunk / 1024);
        ok = report(name, c, 0.8) && ok;
    }
    }

    // 16 recorders on one network service, 64 MiB each; a short keep-alive cycle so that several
    // fall inside the copy.
    if (!only.empty() && only != "many")
        return ok ? 0 : 1;
    constexpr int RECORDERS = 16;
    constexpr int KEEPALIVE_MS = 200;
    std::vector<std::string> folders;
    std::vector<std::vector<File>> groups;
    for (int i = 0; i < RECORDERS; ++i) {
        folders.push_back(temp.path().toStdString() + "/rec" + std::to_string(i));
        groups.push_back(makeFolder(folders.back(), 2, 1, 32 * MiB, unsigned(100 + i)));
    }
    if (argc > 2) { // "many site" or "many raw": that road alone with 1 MiB chunks, for a profiler
        for (int i = 0; i < RUNS; ++i)
            std::printf("%.1f MiB/s\n", std::string(argv[2]) == "site" ? siteTransfer(folders, groups, int(MiB), KEEPALIVE_MS).mbps()
                                                                    : rawTransfer(groups, MiB).mbps());
        return 0;
    }
    std::printf("16 recorders on one network service, 64 MiB each, %d ms keep-alive; medians of %d "
                "interleaved runs (min-max)\n",
                KEEPALIVE_MS, RUNS);
    for (int chunk : {int(64 * 1024), int(MiB)}) {
        const Comparison c = compare([&] { return rawTransfer(groups, std::size_t(chunk)); },
            [&] { return siteTransfer(folders, groups, chunk, KEEPALIVE_MS); });
        const Runs& site = c.site;
        char name[64];
        std::snprintf(name, sizeof name, "  chunks of %d KiB, total", chunk / 1024);
        ok = report(name, c, 0.8) && ok;
        ok = site.errors == 0 && ok; // and no false network error
        // An answer later than four cycles would have been reported as a network error.
        const int limitMs = CBackupSource_Keswin::KEEPALIVE_LIMIT * KEEPALIVE_MS;
        std::printf("    longest keep-alive answer %d ms against the %d ms that give a network error "
                    "(ratio %.2f); network errors %d%s\n",
                    site.longestKeepAliveMs, limitMs, double(site.longestKeepAliveMs) / double(limitMs),
                    site.errors, site.errors ? "  FALSE NETWORK ERROR (target: none)" : " (target: none, met)");
    }
    return ok ? 0 : 1;
}

// One client connection of the recorder simulator: reads requests (12-byte header, then the
// body), answers them in order, and streams file copies in chunks between the answers.
#pragma once

#include "CRecorderSimulator.h"
#include "CRecordingFolder.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <chrono>
#include <deque>
#include <fstream>
#include <memory>
#include <vector>

class CSimulatorSession : public std::enable_shared_from_this<CSimulatorSession>
{
public:
    CSimulatorSession(CRecorderSimulator& owner, boost::asio::ip::tcp::socket socket, int id);
    ~CSimulatorSession();

    void start();
    // Ends the connection; with reset the peer sees a TCP reset.
    void close(bool reset);
    // Queues bytes as they are, behind the answers already queued.
    void sendRaw(std::vector<uint8_t> bytes) { queue(std::move(bytes)); }
    bool closed() const { return m_closed; }

private:
    using Packet = std::shared_ptr<std::vector<uint8_t>>;
    using Request = CRecorderSimulator::Request;

    struct ActiveCopy
    {
        int channel;
        uint32_t total;
        uint64_t sent;
        std::ifstream file;
        int logIndex;
    };

    void readHeader();
    void readBody(uint32_t code, uint32_t status, uint32_t length);
    void received(Request request);
    void releaseDelayed();
    void handle(const Request& request);
    bool checkRequest(const Request& request);

    void answerLogin(const Request& request);
    void answerDeviceInfo(const Request& request);
    void answerDynamicInfo(const Request& request);
    void answerDateTime(const Request& request, bool first);
    void answerCalendar(const Request& request);
    void answerFileIndex(const Request& request);
    void answerTimetable(const Request& request);
    void startCopy(const Request& request);
    void closeChannels(const Request& request, std::vector<int> channels);

    // Answers a request: the reply code is the request code with the top four bits 0xA.
    void answer(uint32_t requestCode, uint32_t status, std::vector<uint8_t> body);
    void queue(std::vector<uint8_t> bytes);
    void queue(Packet packet);
    void writeNext();
    void pump();
    // Runs pump again at a later time (slow copies).
    void pumpAt(std::chrono::steady_clock::time_point at);
    std::string deviceInfoText() const;
    int64_t countFor(uint32_t requestCode, int64_t real) const;
    // Shared, so that a large replacement body is not copied for every answer.
    std::shared_ptr<const CRecorderSimulator::Fault> fault() const { return m_owner.currentFault(); }
    bool silent() const;

    CRecorderSimulator& m_owner;
    boost::asio::ip::tcp::socket m_socket;
    const int m_id;
    CRecordingFolder m_folder;
    uint8_t m_header[12] = {};
    std::vector<uint8_t> m_body;

    bool m_loggedIn = false;
    bool m_deviceInfoSent = false;
    bool m_closed = false;
    int m_requestCount = 0;
    int m_handledCount = 0;
    uint64_t m_payloadSent = 0;
    bool m_cutAfterWrite = false;
    bool m_resetOnCut = false;

    std::deque<Packet> m_out;
    std::vector<Packet> m_spareChunks; // written file-copy replies, used again by the next chunks
    std::size_t m_outBytes = 0;
    bool m_writing = false;
    std::deque<ActiveCopy> m_copies;

    // Requests waiting for their late answer, in arrival order.
    std::deque<std::pair<std::chrono::steady_clock::time_point, Request>> m_delayed;
    boost::asio::steady_timer m_delayTimer;
    bool m_delayArmed = false;
    std::chrono::steady_clock::time_point m_nextPaced{}; // earliest handling of the next request

    boost::asio::steady_timer m_pumpTimer;
    bool m_pumpArmed = false;
    std::chrono::steady_clock::time_point m_nextChunk{};
};

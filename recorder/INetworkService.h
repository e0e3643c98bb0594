// One asynchronous I/O loop with one thread; every socket given to it runs its handlers there.
#pragma once

namespace boost { namespace asio { class io_context; } }

class INetworkService
{
public:
    virtual ~INetworkService() = default;

    // Starts the thread that runs the loop. A service is started once.
    virtual bool start() = 0;
    // Makes the loop return after the handler that is running; handlers not yet run are dropped.
    virtual void stop() = 0;
    // Waits for the loop's thread to end.
    virtual void join() = 0;
    virtual boost::asio::io_context& getIoContext() = 0;
};

// Creates a service that is not started yet.
bool CreateNetworkService(INetworkService** out);
// Deletes the service; the caller clears its pointer.
bool DestroyNetworkService(INetworkService** service);

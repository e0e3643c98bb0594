// One HTTP GET to a recorder's web port whose reply comes back as text lines: first the values of
// the reply's headers, then the lines of the body.
#pragma once

#include <functional>
#include <string>
#include <vector>

class QObject;

enum _ERRORCODE {
    HTTP_NO_ERROR = 0,      // the reply finished without a network error
    HTTP_NETWORK_ERROR = 1, // refused, an HTTP error status, failed authentication, ...
};

class IHTTPSOCKET
{
public:
    enum MODEL {
        MODEL_AUTHENTICATE = 0, // answer authentication requests with the request's account
        MODEL_PLAIN = 1,        // any other value: leave them unanswered
    };

    // Called at most once per request, on the GUI thread; the lines stay valid until the object
    // is deleted.
    using Callback = std::function<void(std::vector<std::string>*, _ERRORCODE)>;

    virtual ~IHTTPSOCKET() = default;
    // host may carry an "http://" or "https://" prefix; path begins with a slash and may carry a
    // query. Always true: the outcome arrives through the callback.
    virtual bool request(const std::string& host, int port, const std::string& path, Callback callback,
                         std::string user, std::string password) = 0;
    virtual void destroy() = 0;
    virtual void close() = 0;
};

// The helper lives on the GUI thread. Destroy closes it and deletes it once control returns to
// the event loop, so it may be called from inside the callback.
IHTTPSOCKET* CreateHTTPSource(IHTTPSOCKET::MODEL model, QObject* parent = nullptr);
void DestroyHTTPSource(IHTTPSOCKET* socket);

/*
 * Runs a GET through the member QNetworkAccessManager and turns the reply into text entries in
 * m_lines. request() starts the reply and connects its two signals; httpReadyRead() adds the
 * header values once and then body lines as data arrives; httpFinished() hands the list and a
 * result code to the stored callback. m_reply marks the request under way: both slots return at
 * once when it is null, and request() detaches an older reply before starting the next.
 */
#include "HTTPSource.h"

#include <QAuthenticator>
#include <QNetworkReply>
#include <QNetworkRequest>

IHTTPSOCKET* CreateHTTPSource(IHTTPSOCKET::MODEL model, QObject* parent)
{
    return new HTTPSource(model, parent);
}

void DestroyHTTPSource(IHTTPSOCKET* socket)
{
    if (!socket)
        return;
    socket->close();
    socket->destroy();
    // deleteLater() belongs to QObject, which the interface does not derive from, hence the cast.
    // Deferring matters when the callback itself ends the source: httpFinished() still touches
    // members after the callback returns.
    if (auto* source = dynamic_cast<HTTPSource*>(socket))
        source->deleteLater();
    else
        delete socket;
}

HTTPSource::HTTPSource(IHTTPSOCKET::MODEL model, QObject* parent) : QObject(parent), m_model(model)
{
    connect(&m_manager, &QNetworkAccessManager::authenticationRequired, this,
            &HTTPSource::slotAuthenticationRequired, Qt::UniqueConnection);
}

HTTPSource::~HTTPSource()
{
    // A reply still running is freed with the manager; it must not call back into this object.
    if (m_reply)
        m_reply->disconnect(this);
}

QString HTTPSource::buildUrlText(const std::string& host, int port, const std::string& path)
{
    static const std::string http = "http://";
    static const std::string https = "https://";
    std::string hostPart = host;
    bool secure = false;
    if (const auto at = host.rfind(http); at != std::string::npos) {
        hostPart = host.substr(at + http.size());
    } else if (const auto sat = host.rfind(https); sat != std::string::npos) {
        hostPart = host.substr(sat + https.size());
        secure = true;
    }
    return QStringLiteral("%1://%2:%3%4")
        .arg(secure ? QStringLiteral("https") : QStringLiteral("http"), QString::fromStdString(hostPart))
        .arg(port)
        .arg(QString::fromStdString(path));
}

bool HTTPSource::request(const std::string& host, int port, const std::string& path, Callback callback,
                         std::string user, std::string password)
{
    m_headersTaken = false;
    m_callback = std::move(callback);
    m_url = QUrl(buildUrlText(host, port, path), QUrl::TolerantMode);

    // A reply still running belongs to a request the owner has given up.
    if (QNetworkReply* old = m_reply) {
        // Cleared and disconnected before abort(), because abort() emits finished() at once and
        // would otherwise report the abandoned request through the new callback.
        m_reply = nullptr;
        old->disconnect(this);
        old->abort();
        old->deleteLater();
    }

    m_reply = m_manager.get(QNetworkRequest(m_url));
    connect(m_reply, &QNetworkReply::finished, this, &HTTPSource::httpFinished);
    connect(m_reply, &QNetworkReply::readyRead, this, &HTTPSource::httpReadyRead);
    m_user = QString::fromUtf8(user.data(), static_cast<int>(user.size()));
    m_password = QString::fromUtf8(password.data(), static_cast<int>(password.size()));
    return true;
}

void HTTPSource::appendLine(QByteArray line)
{
    const int nul = line.indexOf('\0');
    if (nul >= 0)
        line.truncate(nul);
    int end = line.indexOf('\r');
    if (end < 0)
        end = line.indexOf('\n');
    if (end >= 0)
        line.truncate(end);
    m_lines.emplace_back(line.constData(), static_cast<size_t>(line.size()));
}

void HTTPSource::httpReadyRead()
{
    if (!m_reply)
        return;
    const qint64 n = m_reply->bytesAvailable();
    if (!m_headersTaken) {
        for (const auto& header : m_reply->rawHeaderPairs())
            m_lines.emplace_back(header.second.constData(), static_cast<size_t>(header.second.size()));
        m_headersTaken = true;
    }
    // n is only an upper bound; the break ends the loop. "a\r\nb\r\nc" gives the entries "a", "b"
    // and "c", while "a\r\n" gives "a" and an empty one.
    for (qint64 i = 0; i < n; ++i) {
        appendLine(m_reply->readLine());
        if (!m_reply->canReadLine()) {
            // The unfinished rest, possibly nothing, makes an entry of its own.
            appendLine(m_reply->readAll());
            break;
        }
    }
}

void HTTPSource::httpFinished()
{
    QNetworkReply* reply = m_reply;
    if (!reply)
        return;
    // A copy: the callback may start a new request on this object, which replaces m_callback.
    const Callback callback = m_callback;
    if (reply->error() != QNetworkReply::NoError) {
        if (callback)
            callback(&m_lines, HTTP_NETWORK_ERROR);
    } else if (reply->isReadable()) {
        if (callback)
            callback(&m_lines, HTTP_NO_ERROR);
    }
    // A request started by the callback has already put its own reply here, and that one must
    // stay.
    if (m_reply == reply)
        m_reply = nullptr;
    reply->deleteLater();
}

void HTTPSource::slotAuthenticationRequired(QNetworkReply*, QAuthenticator* authenticator)
{
    // An authenticator left unfilled makes Qt fail the request, so the callback gets
    // HTTP_NETWORK_ERROR.
    if (m_model != MODEL_AUTHENTICATE || !authenticator)
        return;
    authenticator->setUser(m_user);
    authenticator->setPassword(m_password);
}

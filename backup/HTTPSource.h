// IHTTPSOCKET over Qt's network access manager: one GET at a time, reply lines gathered as they
// arrive and handed to the owner's callback when the reply finishes.
#pragma once

#include "IHTTPSOCKET.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>

class QAuthenticator;
class QNetworkReply;

class HTTPSource : public QObject, public IHTTPSOCKET
{
    Q_OBJECT
public:
    explicit HTTPSource(IHTTPSOCKET::MODEL model, QObject* parent = nullptr);
    ~HTTPSource() override;

    bool request(const std::string& host, int port, const std::string& path, Callback callback,
                 std::string user, std::string password) override;
    // Empty by design: the owner deletes the source afterwards, and that frees a running reply.
    void destroy() override {}
    void close() override {}

    QUrl url() const { return m_url; }
    const std::vector<std::string>& lines() const { return m_lines; }

    // "http://host:port/path" or "https://..." from a host text that may carry either prefix.
    static QString buildUrlText(const std::string& host, int port, const std::string& path);

public slots:
    void httpFinished();
    void httpReadyRead();
    void slotAuthenticationRequired(QNetworkReply* _reply, QAuthenticator* authenticator);

private:
    void appendLine(QByteArray line);

    std::vector<std::string> m_lines; // never cleared: a second request appends
    QUrl m_url;
    QNetworkAccessManager m_manager;
    QNetworkReply* m_reply = nullptr;
    bool m_headersTaken = false;
    QString m_user;
    QString m_password;
    Callback m_callback;
    IHTTPSOCKET::MODEL m_model;
};

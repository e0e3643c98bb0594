// A small FTP client on QTcpSocket with what the immediate backup page needs of one: connect,
// login (anonymous with null texts), cd, list, get, raw commands and close, queued and run one at
// a time in order. Transfers always use passive mode; the data connection goes to the address
// of the control connection, whatever address the server names, so a server cannot point the
// client at a third host.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QIODevice;
class QTcpSocket;

struct FTP_ENTRY
{
    QString name;
    qint64 size = 0;
    bool isDir = false;
};

class CFtpClient : public QObject
{
    Q_OBJECT
public:
    enum STATE { Unconnected = 0, HostLookup = 1, Connecting = 2, Connected = 3, LoggedIn = 4, Closing = 5 };
    enum COMMAND { None, ConnectToHost, Login, Cd, List, Get, RawCommand, Close };

    explicit CFtpClient(QObject* parent = nullptr);
    ~CFtpClient() override;

    // A command that hears nothing from the server for this long ends the session as lost
    // (0: no limit): a server that vanished without closing its sockets is otherwise never noticed.
    void setTimeout(int ms) { m_timeoutMs = ms; }
    int timeout() const { return m_timeoutMs; }
    // The session ended because the server did not answer in time.
    bool timedOut() const { return m_timedOut; }

    // Each queues its command and returns its id.
    int connectToHost(const QString& host, quint16 port = 21);
    int login(const QString& user = QString(), const QString& password = QString());
    int cd(const QString& dir);
    int list(const QString& dir = QString());
    // Writes the file's bytes into device, which the caller owns and keeps open until the
    // command has finished.
    int get(const QString& file, QIODevice* device);
    int rawCommand(const QString& command);
    int close();

    // Drops the queued commands that have not started.
    void clearPendingCommands();
    // Ends the running command with an error, drops the queue and the connection.
    void abort();

    // During commandFinished: the kind of the command that is finishing.
    COMMAND currentCommand() const { return m_current ? m_current->kind : m_finishing; }
    STATE state() const { return m_state; }
    QString errorString() const { return m_error; }
    bool hasPendingCommands() const { return !m_queue.isEmpty(); }

    // Reads one line of a Unix style listing; false for lines that are not an entry.
    static bool parseListLine(const QString& line, FTP_ENTRY* entry);

signals:
    void stateChanged(int state);
    void commandFinished(int id, bool error);
    void listInfo(const FTP_ENTRY& entry, const QString& rawCommand);
    void dataTransferProgress(qint64 done, qint64 total);
    void done(bool error);

private:
    struct COMMAND_ITEM
    {
        int id = 0;
        COMMAND kind = None;
        QString text;  // host, user, folder, file or command
        QString text2; // password
        quint16 port = 0;
        QPointer<QIODevice> device;
        int step = 0;
        qint64 total = -1;
        qint64 received = 0;
        bool replyDone = false; // the transfer's closing reply came
        bool dataDone = false;  // the data connection ended
        bool failed = false;
    };

    int enqueue(COMMAND_ITEM item);
    void startNext();
    void finish(bool error, const QString& text = QString());
    void setState(STATE state);
    void send(const QString& line);
    void onControlRead();
    void onReply(int code, const QString& text);
    void onControlError();
    void openData(const QString& pasvReply);
    void onDataRead();
    void onDataClosed();
    void checkTransferDone();
    void dropData();
    void heard();
    void onTimeout();

    QTcpSocket* m_control = nullptr;
    QTcpSocket* m_data = nullptr;
    QList<COMMAND_ITEM> m_queue;
    COMMAND_ITEM* m_current = nullptr;
    COMMAND_ITEM m_running;
    int m_nextId = 1;
    STATE m_state = Unconnected;
    QString m_error;
    QByteArray m_lineBuffer;
    QByteArray m_listBuffer;
    QString m_multiLineCode;
    bool m_failedAny = false;
    bool m_starting = false;
    COMMAND m_finishing = None;
    QTimer m_watchdog;
    int m_timeoutMs = 0;
    bool m_timedOut = false;
};

/*
 * Runs queued FTP commands one at a time over a control socket and opens a second socket for the
 * data of each listing or download. A public call only appends an item; startNext takes it from
 * the queue and sends its first line, and onReply moves it on with each answer until finish
 * reports it and schedules the next. A transfer ends only when both its closing reply and the end
 * of its data have come, which checkTransferDone decides. m_current points to the running item and
 * is null in between, so slots test it again after anything that may have ended the command.
 * Losing the control connection drops the whole queue.
 */
#include "CFtpClient.h"

#include <QHostAddress>
#include <QIODevice>
#include <QRegularExpression>
#include <QTcpSocket>

CFtpClient::CFtpClient(QObject* parent) : QObject(parent)
{
    m_control = new QTcpSocket(this);
    connect(m_control, &QTcpSocket::readyRead, this, &CFtpClient::onControlRead);
    connect(m_control, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) { onControlError(); });
    // A plain disconnect is handled like an error, so a command that is still waiting for its
    // reply cannot hang when the server hangs up.
    connect(m_control, &QTcpSocket::disconnected, this, &CFtpClient::onControlError);
    // Connected means only that the socket is up; the ConnectToHost command itself finishes later,
    // with the server's greeting in onReply.
    connect(m_control, &QTcpSocket::connected, this, [this] { setState(Connected); });
    m_watchdog.setSingleShot(true);
    connect(&m_watchdog, &QTimer::timeout, this, &CFtpClient::onTimeout);
}

// Restarts the full time limit on each sign of life, so the limit measures silence and not the
// length of a command. With nothing running or a limit of 0 the timer is stopped.
void CFtpClient::heard()
{
    if (m_current && m_timeoutMs > 0)
        m_watchdog.start(m_timeoutMs);
    else
        m_watchdog.stop();
}

void CFtpClient::onTimeout()
{
    if (!m_current)
        return;
    // Set before the command is finished, so a receiver of commandFinished can already ask
    // timedOut().
    m_timedOut = true;
    m_queue.clear();
    dropData();
    m_control->abort();
    setState(Unconnected);
    finish(true, tr("The server did not answer"));
}

CFtpClient::~CFtpClient()
{
    // Deleting the child socket can still emit signals; cut off here, they cannot reach a
    // half-destroyed client.
    m_control->disconnect(this);
    dropData();
}

// The start goes through the event loop, so the caller has the returned id before any signal about
// the command is emitted. m_starting keeps it to one scheduled start, however many commands are
// queued in a row.
int CFtpClient::enqueue(COMMAND_ITEM item)
{
    item.id = m_nextId++;
    m_queue.append(item);
    if (!m_current && !m_starting) {
        m_starting = true;
        QMetaObject::invokeMethod(this, [this] { startNext(); }, Qt::QueuedConnection);
    }
    return item.id;
}

int CFtpClient::connectToHost(const QString& host, quint16 port)
{
    COMMAND_ITEM c;
    c.kind = ConnectToHost;
    c.text = host;
    c.port = port;
    return enqueue(c);
}

// Only null texts select the anonymous account; an empty but non-null user or password is sent as
// it is.
int CFtpClient::login(const QString& user, const QString& password)
{
    COMMAND_ITEM c;
    c.kind = Login;
    c.text = user.isNull() ? QStringLiteral("anonymous") : user;
    c.text2 = password.isNull() ? QStringLiteral("anonymous@") : password;
    return enqueue(c);
}

int CFtpClient::cd(const QString& dir)
{
    COMMAND_ITEM c;
    c.kind = Cd;
    c.text = dir;
    return enqueue(c);
}

int CFtpClient::list(const QString& dir)
{
    COMMAND_ITEM c;
    c.kind = List;
    c.text = dir;
    return enqueue(c);
}

int CFtpClient::get(const QString& file, QIODevice* device)
{
    COMMAND_ITEM c;
    c.kind = Get;
    c.text = file;
    c.device = device;
    return enqueue(c);
}

int CFtpClient::rawCommand(const QString& command)
{
    COMMAND_ITEM c;
    c.kind = RawCommand;
    c.text = command;
    return enqueue(c);
}

int CFtpClient::close()
{
    COMMAND_ITEM c;
    c.kind = Close;
    return enqueue(c);
}

// The running command goes on. The dropped ones get no commandFinished, so nobody should wait for
// their ids.
void CFtpClient::clearPendingCommands()
{
    m_queue.clear();
}

void CFtpClient::abort()
{
    // Emptied before finish, which would otherwise schedule the next command instead of emitting
    // done.
    m_queue.clear();
    dropData();
    if (m_current)
        finish(true, tr("Aborted"));
    m_control->abort();
    setState(Unconnected);
}

void CFtpClient::setState(STATE state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void CFtpClient::send(const QString& line)
{
    // A line break inside a name would end the command and start another one.
    QString clean = line;
    clean.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    m_control->write(clean.toUtf8() + "\r\n");
}

void CFtpClient::startNext()
{
    m_starting = false;
    if (m_current)
        return;
    // Happens when the queue was cleared between scheduling this call and its run.
    if (m_queue.isEmpty())
        return;
    // The item is copied out of the queue, so m_current stays valid while receivers append to the
    // queue or clear it.
    m_running = m_queue.takeFirst();
    m_current = &m_running;
    heard();
    // This relies on the order of STATE: all values below Connected have no usable connection. The
    // command fails at once, and finish then schedules the next one, so each queued command still
    // reports its own failure.
    if (m_running.kind != ConnectToHost && m_running.kind != Close && m_state < Connected) {
        finish(true, tr("Not connected"));
        return;
    }
    switch (m_running.kind) {
    case ConnectToHost:
        // Half a line or an open multi-line reply left from an earlier connection would otherwise
        // be read as part of the new greeting.
        m_lineBuffer.clear();
        m_multiLineCode.clear();
        setState(Connecting);
        m_control->connectToHost(m_running.text, m_running.port);
        break;
    case Login:
        send(QStringLiteral("USER ") + m_running.text);
        break;
    case Cd:
        send(QStringLiteral("CWD ") + m_running.text);
        break;
    case List:
    case Get:
        // A download first switches to binary and asks for the size; a listing goes straight to
        // the passive connection.
        send(m_running.kind == Get ? QStringLiteral("TYPE I") : QStringLiteral("PASV"));
        break;
    case RawCommand:
        send(m_running.text);
        break;
    case Close:
        if (m_state == Unconnected) {
            finish(false);
            return;
        }
        setState(Closing);
        send(QStringLiteral("QUIT"));
        break;
    case None:
        finish(false);
        break;
    }
}

// Ends the running command in every outcome. Later calls for the same command do nothing, so
// overlapping paths, such as a reply and a disconnect, report it once.
void CFtpClient::finish(bool error, const QString& text)
{
    if (!m_current)
        return;
    if (error) {
        m_error = text;
        m_failedAny = true;
    }
    const int id = m_current->id;
    // m_current is cleared before the signal so that receivers may queue new commands; m_finishing
    // keeps currentCommand() right in the meantime.
    m_finishing = m_current->kind;
    m_current = nullptr;
    m_watchdog.stop();
    dropData();
    emit commandFinished(id, error);
    m_finishing = None;
    // Looked at after the signal: a command queued by a receiver delays done, and as enqueue has
    // then already scheduled the start, m_starting prevents a second one.
    if (m_queue.isEmpty()) {
        const bool any = m_failedAny;
        m_failedAny = false;
        emit done(any);
    } else if (!m_starting) {
        m_starting = true;
        QMetaObject::invokeMethod(this, [this] { startNext(); }, Qt::QueuedConnection);
    }
}

// Collects bytes until a line is complete; an unfinished line stays in the buffer for the next
// call. "227 Entering Passive Mode" becomes code 227 and the text after the fourth character. The
// last line of a multi-line reply falls through and is handled like a single one.
void CFtpClient::onControlRead()
{
    m_lineBuffer += m_control->readAll();
    heard();
    int end;
    while ((end = m_lineBuffer.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_lineBuffer.left(end)).trimmed();
        m_lineBuffer.remove(0, end + 1);
        // Replies of several lines start with "123-" and end with "123 ".
        if (!m_multiLineCode.isEmpty()) {
            if (line.startsWith(m_multiLineCode + QLatin1Char(' ')))
                m_multiLineCode.clear();
            else
                continue;
        } else if (line.size() >= 4 && line[3] == QLatin1Char('-')) {
            m_multiLineCode = line.left(3);
            continue;
        }
        bool ok = false;
        const int code = line.left(3).toInt(&ok);
        if (ok)
            onReply(code, line.mid(4));
    }
}

// Advances the running command by its step. A listing goes from 0 (PASV sent) to 3 (data socket
// connecting) and 4 (transfer running); a download passes 1 (SIZE sent) and 2 (PASV sent) on the
// way. Codes from 400 on are failures.
void CFtpClient::onReply(int code, const QString& text)
{
    if (!m_current)
        return; // a notice between commands
    COMMAND_ITEM& c = *m_current;
    const bool failed = code >= 400;
    switch (c.kind) {
    case ConnectToHost:
        // A code below 200 announces a delay, so the command keeps waiting for the greeting.
        if (code == 220)
            finish(false);
        else if (failed || code >= 200) {
            if (failed) {
                m_control->abort();
                setState(Unconnected);
            }
            finish(failed, text);
        }
        break;
    case Login:
        // 331 asks for the password. A server that needs none answers USER with 230 at once, which
        // the next branch takes; a second 331 counts as a refusal.
        if (c.step == 0 && code == 331) {
            c.step = 1;
            send(QStringLiteral("PASS ") + c.text2);
        } else if (code == 230 || (code >= 200 && code < 300)) {
            setState(LoggedIn);
            finish(false);
        } else if (failed || code >= 300) {
            finish(true, text);
        }
        break;
    case Cd:
    case RawCommand:
        if (code >= 200 || failed)
            finish(failed, text);
        break;
    case Close:
        m_control->disconnectFromHost();
        setState(Unconnected);
        finish(false);
        break;
    case List:
    case Get:
        if (failed) {
            c.failed = true;
            // The reply code says why (550: no such file), so it stays with the text.
            finish(true, QStringLiteral("%1 %2").arg(code).arg(text));
            return;
        }
        if (c.kind == Get && c.step == 0) { // TYPE I answered
            c.step = 1;
            send(QStringLiteral("SIZE ") + c.text);
        } else if (c.kind == Get && c.step == 1) { // SIZE answered (failures handled above)
            c.total = text.trimmed().toLongLong();
            c.step = 2;
            send(QStringLiteral("PASV"));
        } else if ((c.kind == List && c.step == 0) || (c.kind == Get && c.step == 2)) {
            if (code != 227) {
                finish(true, text);
                return;
            }
            c.step = 3;
            openData(text);
        } else if (c.step >= 4) {
            // These two only announce that the data is coming; the reply after them closes the
            // transfer.
            if (code == 125 || code == 150)
                return;
            c.replyDone = true;
            checkTransferDone();
        }
        break;
    case None:
        break;
    }
}

// One loss may arrive as an error and again as a disconnect; the second finds nothing running and
// the state Unconnected, and returns. During Close the loss of the connection is the expected end
// and no error.
void CFtpClient::onControlError()
{
    if (m_state == Unconnected && !m_current)
        return;
    const QString text = m_control->errorString();
    m_queue.clear();
    setState(Unconnected);
    if (m_current && !(m_current->kind == Close))
        finish(true, text);
    else if (m_current)
        finish(false);
}

void CFtpClient::openData(const QString& pasvReply)
{
    static const QRegularExpression numbers(QStringLiteral("(\\d+),(\\d+),(\\d+),(\\d+),(\\d+),(\\d+)"));
    const QRegularExpressionMatch m = numbers.match(pasvReply);
    if (!m.hasMatch()) {
        finish(true, tr("Bad passive reply"));
        return;
    }
    // The last two numbers are the high and low byte of the port: "19,137" gives 19 * 256 + 137 =
    // 5001.
    const int port = m.captured(5).toInt() * 256 + m.captured(6).toInt();
    dropData();
    m_data = new QTcpSocket(this);
    m_listBuffer.clear();
    connect(m_data, &QTcpSocket::readyRead, this, &CFtpClient::onDataRead);
    connect(m_data, &QTcpSocket::disconnected, this, &CFtpClient::onDataClosed);
    connect(m_data, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        if (e == QAbstractSocket::RemoteHostClosedError)
            return; // the normal end of a transfer
        // Before step 4 the connection was never made, so the command fails. Later the error only
        // ends the data, and checkTransferDone judges what arrived.
        if (m_current && m_current->step < 4)
            finish(true, m_data ? m_data->errorString() : QString());
        else
            onDataClosed();
    });
    connect(m_data, &QTcpSocket::connected, this, [this] {
        if (!m_current)
            return;
        // Set before the command is sent, so that its replies are taken as those of the transfer.
        m_current->step = 4;
        if (m_current->kind == List)
            send(m_current->text.isEmpty() ? QStringLiteral("LIST") : QStringLiteral("LIST ") + m_current->text);
        else
            send(QStringLiteral("RETR ") + m_current->text);
    });
    m_data->connectToHost(m_control->peerAddress(), quint16(port));
}

void CFtpClient::onDataRead()
{
    if (!m_current || !m_data)
        return;
    const QByteArray bytes = m_data->readAll();
    heard();
    COMMAND_ITEM& c = *m_current;
    if (c.kind == List) {
        m_listBuffer += bytes;
        return;
    }
    // The device is held by a QPointer, so one that was deleted during the download reads as null
    // and ends the command here. A partial write counts as a failure too.
    if (!c.device || c.device->write(bytes) != bytes.size()) {
        finish(true, tr("The file could not be written"));
        return;
    }
    c.received += bytes.size();
    emit dataTransferProgress(c.received, c.total >= 0 ? c.total : 0);
}

void CFtpClient::onDataClosed()
{
    if (!m_current || !m_data)
        return;
    // Bytes may still wait in the socket when it closes; without this read the tail of the file
    // would be lost. The read can itself end the command, hence the second test of m_current.
    if (m_data->bytesAvailable() > 0)
        onDataRead();
    if (!m_current)
        return;
    m_current->dataDone = true;
    checkTransferDone();
}

// Called from the reply side and from the data side, since the two come over different sockets in
// either order; the later one completes the transfer.
void CFtpClient::checkTransferDone()
{
    if (!m_current || !m_current->replyDone || !m_current->dataDone)
        return;
    COMMAND_ITEM& c = *m_current;
    if (c.kind == List) {
        const QString raw = (c.text.isEmpty() ? QStringLiteral("LIST") : QStringLiteral("LIST ") + c.text)
                          + QStringLiteral("\r\n");
        const QStringList lines = QString::fromUtf8(m_listBuffer).split(QLatin1Char('\n'));
        m_listBuffer.clear();
        for (const QString& line : lines) {
            FTP_ENTRY e;
            if (parseListLine(line, &e))
                emit listInfo(e, raw);
            if (!m_current)
                return; // a receiver aborted
        }
        finish(false);
        return;
    }
    // A file shorter than the server announced is not a finished download.
    const bool shortFile = c.total >= 0 && c.received != c.total;
    finish(shortFile, shortFile ? tr("The transfer ended early") : QString());
}

void CFtpClient::dropData()
{
    if (!m_data)
        return;
    // Disconnected first, because abort() emits disconnected and would run onDataClosed for a
    // transfer being dropped. deleteLater is needed as this may run inside a slot called by the
    // same socket.
    m_data->disconnect(this);
    m_data->abort();
    m_data->deleteLater();
    m_data = nullptr;
}

// From "-rw-r--r-- 1 ftp ftp 1234 Dec 05 12:00 my file.txt" it takes the type "-", the size 1234
// and the name "my file.txt". Lines such as "total 12" do not match, and entry is left untouched
// whenever false is returned.
bool CFtpClient::parseListLine(const QString& line, FTP_ENTRY* entry)
{
    // "drwxr-xr-x 1 owner group 4096 Dec 05 12:00 name": the name is everything after the time.
    static const QRegularExpression unix(QStringLiteral(
        "^([\\-dlcbps])\\S*\\s+\\d+\\s+\\S+\\s+\\S+\\s+(\\d+)\\s+\\S+\\s+\\S+\\s+\\S+\\s(.+)$"));
    const QRegularExpressionMatch m = unix.match(QString(line).remove(QLatin1Char('\r')));
    if (!m.hasMatch())
        return false;
    const QString name = m.captured(3);
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    entry->isDir = m.captured(1) == QLatin1String("d");
    entry->size = m.captured(2).toLongLong();
    entry->name = name;
    return true;
}

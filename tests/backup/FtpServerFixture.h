// A real FTP server (pyftpdlib) on 127.0.0.1 and a free port, serving a folder of the test's own.
#pragma once

#include "HomeSiteDB.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

class FtpServer
{
public:
    // Serves folder; with a user name only that account may log in.
    bool start(const QString& folder, const QString& user = QString(), const QString& password = QString())
    {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0))
            return false;
        port = probe.serverPort();
        probe.close();
        QStringList args{"-m", "pyftpdlib", "-i", "127.0.0.1", "-p", QString::number(port), "-d", folder};
        if (!user.isEmpty())
            args << "-u" << user << "-P" << password;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start("/usr/bin/python3", args);
        if (!process.waitForStarted(10000))
            return false;
        return waitFor([&] {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, port);
            return s.waitForConnected(200);
        });
    }

    ~FtpServer()
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(5000)) {
                process.kill();
                process.waitForFinished(5000);
            }
        }
    }

    QProcess process;
    quint16 port = 0;
};


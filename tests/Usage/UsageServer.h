#pragma once

// A loopback HTTP server standing in for the usage endpoint: it keeps every request it got
// (request line and headers) and answers each with `status`, `headers` and `body`, or never
// answers while `stall` is set.
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

class UsageServer : public QObject {
public:
    int status = 200;
    QByteArray headers;
    QByteArray body;
    bool stall = false;
    QByteArrayList requests;

    UsageServer()
    {
        if (!m_server.listen(QHostAddress::LocalHost))
            qFatal("no loopback port");
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        });
    }

    QUrl url(const QString& path = QStringLiteral("/api/oauth/usage")) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }

private:
    void serve(QTcpSocket* socket)
    {
        QByteArray& pending = m_pending[socket];
        pending += socket->readAll();
        if (!pending.contains("\r\n\r\n"))
            return;
        requests << pending.left(pending.indexOf("\r\n\r\n"));
        pending.clear();
        if (stall)
            return;
        socket->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: application/json\r\n" + headers
                      + "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_pending;
};

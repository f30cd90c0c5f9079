#pragma once

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <utility>

// A one-answer HTTP server on the loopback: it records the request line of each request and
// answers with `body`, or never answers when `stall` is set. Every accepted connection is
// counted too, so a request that was aborted after connecting still shows.
class RateServer : public QObject {
public:
    QByteArray body;
    int status = 200;
    bool stall = false;
    QByteArrayList requests;
    int connections = 0;
    // Connections whose asker hung up before an answer: the proof that an abort went out.
    int dropped = 0;

    RateServer()
    {
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                ++connections;
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
                connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                    if (!m_answered.contains(socket))
                        ++dropped;
                });
            }
        });
    }

    // Answers the requests that came while stalled.
    void answerStalled()
    {
        stall = false;
        for (QTcpSocket* socket : std::exchange(m_stalled, {}))
            if (socket && socket->state() == QAbstractSocket::ConnectedState)
                reply(socket);
    }

    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

private:
    // Takes each complete request head off the socket's buffer once, so bytes arriving after
    // it never count it again.
    void serve(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        for (qsizetype end = buffer.indexOf("\r\n\r\n"); end >= 0; end = buffer.indexOf("\r\n\r\n")) {
            requests << buffer.left(buffer.indexOf("\r\n"));
            buffer.remove(0, end + 4);
            if (stall)
                m_stalled << socket;
            else
                reply(socket);
        }
    }

    void reply(QTcpSocket* socket)
    {
        m_answered.insert(socket);
        socket->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: application/json\r\n"
                                                                 "Content-Length: "
                      + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QList<QPointer<QTcpSocket>> m_stalled;
    QSet<QTcpSocket*> m_answered;
};

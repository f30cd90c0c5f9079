#pragma once

#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

// A local exchange-rate server on the loopback: it records each request line and answers with
// `body`, or, while `stall` is set, holds the answer until release().
class RateServer : public QObject {
public:
    QByteArray body;
    int status = 200;
    bool stall = false;
    QByteArrayList requests;

    RateServer()
    {
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        });
    }

    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

    // Answers every held request now.
    void release()
    {
        for (QTcpSocket* socket : std::exchange(m_held, {}))
            answer(socket);
    }

private:
    void serve(QTcpSocket* socket)
    {
        m_pending[socket] += socket->readAll();
        if (!m_pending[socket].contains("\r\n\r\n"))
            return;
        requests << m_pending[socket].left(m_pending[socket].indexOf("\r\n"));
        if (stall)
            m_held << socket;
        else
            answer(socket);
    }

    void answer(QTcpSocket* socket)
    {
        socket->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: application/json\r\n"
                      "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_pending;
    QList<QTcpSocket*> m_held;
};

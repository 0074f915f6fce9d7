#pragma once
// A small HTTP server on the loopback address for the update check: it
// answers every GET with one fixed plain-text body and keeps the request
// heads it saw.
#include <QByteArray>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

class UpdateServer : public QObject
{
public:
    explicit UpdateServer(QByteArray body)
        : m_body(std::move(body))
    {
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    m_buffer += s->readAll();
                    if (!m_buffer.contains("\r\n\r\n"))
                        return;
                    requests << m_buffer;
                    m_buffer.clear();
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: "
                             + QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n"
                             + m_body);
                    s->disconnectFromHost();
                });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QByteArray url() const
    {
        return "http://127.0.0.1:" + QByteArray::number(m_server.serverPort()) + "/update.txt";
    }
    QList<QByteArray> requests;

private:
    QTcpServer m_server;
    QByteArray m_body;
    QByteArray m_buffer;
};

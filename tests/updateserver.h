#pragma once
// A small HTTP server on the loopback address for the update check: it
// answers every GET with one fixed plain-text body and keeps the request
// heads it saw. A paced answer is handed to the connection a piece at a
// time, each once the one before has left the socket's small send buffer,
// so that `sent` tells how much of it the client took before it closed the
// connection; it announces its length or not (then the body ends where the
// connection does).
#include <QByteArray>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

class UpdateServer : public QObject
{
public:
    enum class Answer { Whole,
                        Paced,
                        PacedWithoutLength };

    explicit UpdateServer(QByteArray body, Answer kind = Answer::Whole)
        : m_body(std::move(body))
        , m_kind(kind)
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
                    answer(s);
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
    // Of a paced answer: the bytes of the body that left for the client,
    // and whether the client closed the connection before the body's end.
    qint64 sent = 0;
    bool closedEarly = false;

private:
    static constexpr int PieceBytes = 16 * 1024;

    void answer(QTcpSocket *s)
    {
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n";
        if (m_kind != Answer::PacedWithoutLength)
            head += "Content-Length: " + QByteArray::number(m_body.size()) + "\r\n";
        head += "Connection: close\r\n\r\n";
        if (m_kind == Answer::Whole) {
            s->write(head + m_body);
            s->disconnectFromHost();
            return;
        }
        s->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, PieceBytes);
        auto offset = std::make_shared<qint64>(0);
        auto headLeft = std::make_shared<qint64>(head.size());
        connect(s, &QTcpSocket::bytesWritten, s, [this, s, offset, headLeft](qint64 written) {
            const qint64 ofHead = qMin(written, *headLeft);
            *headLeft -= ofHead;
            sent += written - ofHead;
            if (s->bytesToWrite() > 0)
                return;
            if (*offset >= m_body.size()) {
                s->disconnectFromHost();
                return;
            }
            const QByteArray piece = m_body.mid(*offset, PieceBytes);
            *offset += piece.size();
            s->write(piece);
        });
        auto closed = [this, offset] {
            if (*offset < m_body.size())
                closedEarly = true;
        };
        connect(s, &QTcpSocket::disconnected, this, closed);
        connect(s, &QTcpSocket::errorOccurred, this, closed);
        s->write(head);
    }

    QTcpServer m_server;
    QByteArray m_body;
    Answer m_kind;
    QByteArray m_buffer;
};

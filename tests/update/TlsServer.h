#pragma once

#include <QFile>
#include <QHash>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

namespace pelorin::test {

// An HTTPS server on the loopback interface with a certificate of the test's own authority
// (tests/update/tls: a P-256 authority and a certificate for localhost and 127.0.0.1, made
// once with openssl and valid until 2126), answering GET requests from a table of routes. Each
// route may misbehave the way a hostile or broken server would.
class TlsServer final : public QTcpServer {
public:
    enum class Mode {
        Whole,             // the body, then the connection closes
        StallAfterHeaders, // headers promising a body that never comes
        Endless,           // body chunks for as long as the client reads
        Trickle,           // one byte now and then, never finishing
        // Answers that never finish their head, sent as fast as the client reads.
        EndlessHeaderLine,
        EndlessHeaders,
        EndlessChunkSize, // a chunked body whose first size line never ends
        TrickledHead,     // one byte of a header field now and then
        // Endless compressed bodies, whatever the client asked for: one that never yields a
        // byte, and one that yields zeros 160 times faster than it arrives.
        EndlessGzip,
        EndlessDeflate,
    };
    // Listens on `address`, which must be a loopback address.
    explicit TlsServer(const QHostAddress& address = QHostAddress(QHostAddress::LocalHost)) {
        certificate_ = QSslCertificate(readTls("server.pem"));
        key_ = QSslKey(readTls("server.key"), QSsl::Ec);
        EXPECT_FALSE(certificate_.isNull());
        EXPECT_FALSE(key_.isNull());
        EXPECT_TRUE(listen(address));
    }

    // The certificate authority that signed the server's certificate.
    static QList<QSslCertificate> authority() { return {QSslCertificate(readTls("ca.pem"))}; }

    QUrl url(const QString& path) const {
        QUrl url;
        url.setScheme(QStringLiteral("https"));
        url.setHost(serverAddress().toString());
        url.setPort(serverPort());
        url.setPath(path);
        return url;
    }
    void route(const QString& path, QByteArray body) {
        routes_[path] = {std::move(body), Mode::Whole, {}};
    }
    void route(const QString& path, Mode mode) { routes_[path] = {{}, mode, {}}; }
    void redirect(const QString& path, QByteArray location) {
        routes_[path] = {{}, Mode::Whole, std::move(location)};
    }
    // Answers with this status line ("404 Not Found") and an empty body.
    void status(const QString& path, QByteArray status) {
        routes_[path] = {{}, Mode::Whole, {}, std::move(status)};
    }
    // What the endless and flooding routes sent, all together.
    qint64 endlessBytesSent() const { return endlessSent_; }

protected:
    void incomingConnection(qintptr descriptor) override {
        auto* socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        socket->setLocalCertificate(certificate_);
        socket->setPrivateKey(key_);
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QSslSocket::readyRead, socket, [this, socket] { readRequest(socket); });
        socket->startServerEncryption();
    }

private:
    struct Route {
        QByteArray body;
        Mode mode;
        QByteArray location; // set: a redirect there instead of a body
        QByteArray status = "200 OK";
    };

    static QByteArray readTls(const char* name) {
        QFile file(QStringLiteral(PELORIN_TEST_TLS "/") + name);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        return file.readAll();
    }

    void readRequest(QSslSocket* socket) {
        QByteArray& request = pending_[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        const QString path = QString::fromLatin1(request.split(' ').value(1));
        pending_.remove(socket);
        const auto found = routes_.find(path);
        if (found == routes_.end())
            return finish(socket, "404 Not Found", {});
        respond(socket, *found);
    }

    void respond(QSslSocket* socket, const Route& r) {
        if (!r.location.isEmpty()) {
            socket->write("HTTP/1.1 302 Found\r\nLocation: " + r.location +
                          "\r\nContent-Length: 0\r\n\r\n");
            return;
        }
        switch (r.mode) {
        case Mode::Whole:
            return finish(socket, r.status, r.body);
        case Mode::StallAfterHeaders:
            socket->write(headers("200 OK", 1000));
            return;
        case Mode::Endless:
            socket->write(headers("200 OK", 400'000'000));
            return flood(socket, QByteArray(64 * 1024, 'x'));
        case Mode::EndlessHeaderLine:
            socket->write("HTTP/1.1 200 OK\r\nX-Flood: ");
            return flood(socket, QByteArray(64 * 1024, 'a'));
        case Mode::EndlessHeaders:
            socket->write("HTTP/1.1 200 OK\r\n");
            return flood(socket, QByteArray("X-Flood: a\r\n").repeated(5000));
        case Mode::EndlessChunkSize:
            socket->write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
            return flood(socket, QByteArray(64 * 1024, '1'));
        case Mode::TrickledHead: {
            socket->write("HTTP/1.1 200 OK\r\nX-Slow: ");
            auto* timer = new QTimer(socket);
            connect(timer, &QTimer::timeout, socket, [socket] { socket->write("a"); });
            timer->start(30);
            return;
        }
        case Mode::EndlessGzip: // empty stored blocks: nothing ever comes out
            socket->write(codedHeaders("gzip") + QByteArray::fromHex("1f8b0800000000000003"));
            return flood(socket, QByteArray::fromHex("000000ffff").repeated(13000));
        case Mode::EndlessDeflate:
            socket->write(codedHeaders("deflate") + QByteArray::fromHex("7801"));
            return flood(socket, zerosBlock());
        case Mode::Trickle: {
            socket->write(headers("200 OK", 1'000'000));
            auto* timer = new QTimer(socket);
            connect(timer, &QTimer::timeout, socket, [socket] { socket->write("x"); });
            timer->start(30);
            return;
        }
        }
    }

    // Sends `piece` again and again, keeping a little in flight, so that only the client's
    // reading decides how much is sent.
    void flood(QSslSocket* socket, const QByteArray& piece) {
        const auto more = [this, socket, piece] {
            while (socket->encryptedBytesToWrite() + socket->bytesToWrite() < 4 * piece.size() &&
                   endlessSent_ < 400'000'000) {
                socket->write(piece);
                endlessSent_ += piece.size();
            }
        };
        connect(socket, &QSslSocket::encryptedBytesWritten, socket, more);
        more();
    }

    // A deflate block (fixed codes, never the last) that makes about 2 MB of zeros out of
    // 13 KB: a zero, then 8006 copies of 258 bytes from one byte back. That many copies ends
    // the block on a byte boundary, so that blocks can follow each other as they are.
    static QByteArray zerosBlock() {
        QByteArray out;
        quint32 pending = 0;
        int count = 0;
        const auto bit = [&](quint32 b) {
            pending |= b << count;
            if (++count == 8) {
                out += char(pending);
                pending = 0;
                count = 0;
            }
        };
        const auto code = [&](quint32 value,
                              int length) { // Huffman codes go most significant bit first
            for (int i = length - 1; i >= 0; --i)
                bit((value >> i) & 1);
        };
        bit(0); // not the last block
        bit(1); // fixed codes: type 01, least significant bit first
        bit(0);
        code(0x30, 8); // the literal zero
        for (int i = 0; i < 8006; ++i) {
            code(0xc5, 8); // length 258
            code(0, 5);    // distance 1
        }
        code(0, 7); // end of block
        EXPECT_EQ(count, 0);
        return out;
    }

    static QByteArray codedHeaders(const QByteArray& coding) {
        return "HTTP/1.1 200 OK\r\nContent-Encoding: " + coding + "\r\nConnection: close\r\n\r\n";
    }

    static QByteArray headers(const QByteArray& status, qint64 length) {
        return "HTTP/1.1 " + status + "\r\nContent-Length: " + QByteArray::number(length) +
               "\r\nConnection: close\r\n\r\n";
    }

    static void finish(QSslSocket* socket, const QByteArray& status, const QByteArray& body) {
        socket->write(headers(status, body.size()) + body);
        socket->disconnectFromHost();
    }

    QSslCertificate certificate_;
    QSslKey key_;
    QHash<QString, Route> routes_;
    QHash<QSslSocket*, QByteArray> pending_;
    qint64 endlessSent_ = 0;
};

} // namespace pelorin::test

/*
 * Feeds literal HTTP answers to HttpReply, with no socket, and checks the status, fields, body and
 * error that come out. Bytes go in through read(), which hands body bytes to a callback, and
 * closed() tells the reply that the connection has ended. Two tables drive the first two tests,
 * one of answers that must complete and one of answers that must not. Each row starts with a fresh
 * HttpReply, so nothing parsed in one row reaches the next.
 */
#include "HttpReply.h"

#include <gtest/gtest.h>

namespace pelorin::test {
namespace {

using update::HttpReply;

struct Framing {
    const char* name;
    QByteArray answer;
    bool closes; // the connection ends after the answer
    QByteArray body;
};

// Reads the answer whole, then again one byte at a time: framing never depends on how the
// bytes were cut.
TEST(HttpReplyTest, BodiesAreFramedByLengthChunksOrTheEndOfTheConnection) {
    // Chunk sizes are hexadecimal: 1A is 26 bytes, here a space and the 25 letters a to y. The
    // first row sends more than its length promises, so " and more" must stay out of the body, and
    // the third ends its lines with a bare line feed.
    const Framing cases[] = {
        {"length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello and more", false, "hello"},
        {"chunks with an extension and a trailer",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\n5;name=value\r\nhello\r\n"
         "1A\r\n abcdefghijklmnopqrstuvwxy\r\n0\r\nX-Trailer: t\r\n\r\n",
         false, "hello abcdefghijklmnopqrstuvwxy"},
        {"until the connection ends", "HTTP/1.0 200 OK\nServer: old\n\nall of it", true,
         "all of it"},
        {"after an interim answer",
         "HTTP/1.1 103 Early Hints\r\nLink: </a>\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: "
         "2\r\n\r\nok",
         false, "ok"},
        {"identity coding",
         "HTTP/1.1 200 OK\r\nContent-Encoding: identity\r\nContent-Length: 1\r\n\r\nx", false, "x"},
    };
    for (const Framing& c : cases) {
        // A step of the whole size gives one read() call, a step of 1 gives one call per byte.
        for (const qsizetype step : {c.answer.size(), qsizetype(1)}) {
            SCOPED_TRACE(std::string(c.name) + (step == 1 ? ", byte by byte" : ", whole"));
            HttpReply reply;
            QByteArray body;
            // Both steps divide the size evenly; the min keeps the last slice inside the answer
            // should another step be added.
            for (qsizetype at = 0; at < c.answer.size(); at += step)
                reply.read(
                    QByteArrayView(c.answer).sliced(at, std::min(step, c.answer.size() - at)),
                    [&](QByteArrayView part) {
                        body += part;
                        return true;
                    });
            // With neither a length nor chunks, only the end of the connection can complete the
            // body, so the reply must be incomplete just before closed() and complete after it.
            if (c.closes) {
                EXPECT_FALSE(reply.complete());
                reply.closed();
            }
            // The message is evaluated only when the expectation fails, which is when error()
            // holds a value to dereference.
            EXPECT_FALSE(reply.error()) << reply.error()->toStdString();
            EXPECT_TRUE(reply.complete());
            EXPECT_EQ(reply.status(), 200);
            EXPECT_EQ(body, c.body);
        }
    }
}

struct Refusal {
    const char* name;
    QByteArray answer;
    QString reason; // empty: no error, but no complete body either
};

TEST(HttpReplyTest, MalformedCodedOrCutAnswersAreRefused) {
    // These are the exact texts a user sees, so rewording one in HttpReply means changing it here:
    // the answer is not correct, compressed answers are not supported, the connection broke off
    // midway.
    const QString malformed = "サーバーの応答が正しくありません。";
    const QString coded = "圧縮された応答には対応していません。";
    const QString cut = "サーバーとの接続が途中で切れました。";
    const Refusal cases[] = {
        {"not HTTP", "SSH-2.0-OpenSSH\r\n\r\n", malformed},
        {"folded field", "HTTP/1.1 200 OK\r\nX: a\r\n b\r\n\r\n", malformed},
        {"space before the colon", "HTTP/1.1 200 OK\r\nContent-Length : 1\r\n\r\nx", malformed},
        {"signed length", "HTTP/1.1 200 OK\r\nContent-Length: +1\r\n\r\nx", malformed},
        {"two different lengths",
         "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nxy", malformed},
        {"chunk size not hexadecimal",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n-1\r\n", malformed},
        {"chunk without its line end",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nxy\r\n", malformed},
        {"gzip", "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 1\r\n\r\nx", coded},
        {"compressed transfer", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n",
         coded},
        {"cut short", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", cut},
        {"cut inside the chunks", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc",
         cut},
        {"cut inside the head", "HTTP/1.1 200 OK\r\nContent-Le", cut},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        HttpReply reply;
        reply.read(c.answer, [](QByteArrayView) { return true; });
        // Every row is closed, also those already refused, so the end of the connection must not
        // replace an earlier reason with the one for a cut answer.
        reply.closed();
        // No error becomes an empty string here, which is how a row would state it.
        EXPECT_EQ(reply.error().value_or(QString()), c.reason);
        EXPECT_FALSE(reply.complete());
    }
}

// The body arrives in the same read() as the head and must still not reach the callback. The field
// is sent as "location" and looked up as "Location", so names have to match whatever their case.
TEST(HttpReplyTest, OtherAnswersStopAtTheirHead) {
    HttpReply reply;
    bool bodyRead = false;
    reply.read("HTTP/1.1 302 Found\r\nlocation: /next\r\nContent-Length: 4\r\n\r\nbody",
               [&](QByteArrayView) { return bodyRead = true; });
    EXPECT_TRUE(reply.headComplete());
    EXPECT_EQ(reply.status(), 302);
    EXPECT_EQ(reply.field("Location"), "/next");
    EXPECT_FALSE(bodyRead);
    EXPECT_FALSE(reply.error());
}

} // namespace
} // namespace pelorin::test

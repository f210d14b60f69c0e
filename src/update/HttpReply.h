#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace pelorin::update {

// Reads one HTTP/1.1 answer from the bytes of its connection, as they arrive, holding no more
// than a bounded head: the status line and header fields together, each chunk-size line and
// the trailer are refused the moment they outgrow their limits, so that no server can make
// us keep an endless header. Only an answer without content coding is read (we ask for none),
// framed by its length, by chunks, or by the end of the connection.
class HttpReply {
public:
    static constexpr qsizetype headLimit = 64 * 1024;
    static constexpr qsizetype chunkLineLimit = 1024;

    // Takes body bytes as they are read; answers false to stop reading.
    using Body = std::function<bool(QByteArrayView)>;

    // Reads `data`; body bytes go to `body`, and only once the head was complete and its
    // status is 200. Stops at the end of the head of any other answer.
    void read(QByteArrayView data, const Body& body);
    // The connection ended: completes a body that runs to the end of the connection.
    void closed();

    bool headComplete() const { return state_ > State::Head; }
    bool complete() const { return state_ == State::Complete; }
    // Why the answer was refused (the user reads it after "could not fetch").
    const std::optional<QString>& error() const { return error_; }
    int status() const { return status_; }
    // The last value of a header field (names compare case-insensitively); empty if absent.
    QByteArray field(QByteArrayView name) const;

private:
    // In the order they come; Other: the head of an answer that is not 200, read whole.
    enum class State {
        Status,
        Head,
        Body,
        ChunkSize,
        ChunkData,
        ChunkEnd,
        Trailer,
        Complete,
        Other
    };

    qsizetype readLine(QByteArrayView data);
    QList<QByteArray> values(QByteArrayView name) const;
    void onLine(QByteArray line);
    void onStatus(const QByteArray& line);
    void onField(const QByteArray& line);
    void onHeadEnd();
    void onChunkSize(const QByteArray& line);
    qsizetype readBody(QByteArrayView data, const Body& body);
    void fail(const QString& reason);

    State state_ = State::Status;
    QByteArray line_;
    qsizetype headBytes_ = 0;
    int status_ = 0;
    QList<std::pair<QByteArray, QByteArray>> fields_;
    std::optional<qint64> remaining_; // of the body or the current chunk; none: until closed
    bool stopped_ = false;
    std::optional<QString> error_;
};

} // namespace pelorin::update

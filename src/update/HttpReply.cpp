/*
 * Turns the bytes of one HTTP answer into a status, header fields and a stream of body pieces,
 * however the input happens to be split. `read` hands the data to `readLine` or `readBody`
 * according to the state; each takes a prefix and reports its length, and finished lines go
 * through `onLine`, which moves the state on. The owner has to call `closed` when the connection
 * ends, since a body without a stated length is complete only then. The first error is kept and
 * stops further reading.
 */
#include "HttpReply.h"

#include <QRegularExpression>
#include <algorithm>

namespace pelorin::update {

namespace {

const QString headTooLarge = QStringLiteral("サーバーの応答のヘッダーが大きすぎます。");
const QString malformed = QStringLiteral("サーバーの応答が正しくありません。");
const QString coded = QStringLiteral("圧縮された応答には対応していません。");
const QString cut = QStringLiteral("サーバーとの接続が途中で切れました。");

// The conversion alone would accept a sign, so the characters are checked too. The length bound
// keeps the value in range: 18 decimal digits or 15 hexadecimal ones always fit in a qint64.
std::optional<qint64> digits(const QByteArray& text, int base, qsizetype maxDigits) {
    if (text.isEmpty() || text.size() > maxDigits)
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, base);
    const bool plain = std::all_of(text.begin(), text.end(), [base](char c) {
        return (c >= '0' && c <= '9') ||
               (base == 16 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
    });
    return ok && plain ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

void HttpReply::read(QByteArrayView data, const Body& body) {
    while (!data.isEmpty() && !error_ && !stopped_ && state_ != State::Complete &&
           state_ != State::Other) {
        // Each pass takes at least one byte, or this loop would not end: a zero length and a zero
        // chunk size move to other states at once, so `readBody` never starts with nothing
        // remaining.
        const qsizetype used = state_ == State::Body || state_ == State::ChunkData
                                   ? readBody(data, body)
                                   : readLine(data);
        data = data.sliced(used);
    }
}

// Only a body with no stated length may end this way; an unfinished head, a short body or a
// missing last chunk counts as cut off.
void HttpReply::closed() {
    if (state_ == State::Body && !remaining_)
        state_ = State::Complete;
    else if (state_ != State::Complete && state_ != State::Other)
        fail(cut);
}

QByteArray HttpReply::field(QByteArrayView name) const {
    const QList<QByteArray> all = values(name);
    return all.isEmpty() ? QByteArray() : all.last();
}

QList<QByteArray> HttpReply::values(QByteArrayView name) const {
    QList<QByteArray> found;
    for (const auto& [key, value] : fields_)
        if (key == name.toByteArray().toLower())
            found << value;
    return found;
}

// Takes bytes up to the end of one line; the head as a whole, and each chunk line, stay within
// their limits.
qsizetype HttpReply::readLine(QByteArrayView data) {
    const qsizetype end = data.indexOf('\n');
    // Without a newline everything is taken and kept in `line_`, so a line may span several calls.
    const qsizetype used = end < 0 ? data.size() : end + 1;
    if (state_ == State::Status || state_ == State::Head || state_ == State::Trailer) {
        // Never reset, so interim answers, the final head and the trailer all draw on one
        // allowance.
        headBytes_ += used;
        if (headBytes_ > headLimit) {
            fail(headTooLarge);
            return used;
        }
    } else if (line_.size() + used > chunkLineLimit) {
        fail(malformed);
        return used;
    }
    line_ += data.first(used);
    if (end >= 0) {
        QByteArray line = std::exchange(line_, QByteArray());
        line.chop(line.endsWith("\r\n") ? 2 : 1);
        onLine(std::move(line));
    }
    return used;
}

void HttpReply::onLine(QByteArray line) {
    switch (state_) {
    case State::Status:
        return onStatus(line);
    case State::Head:
        return line.isEmpty() ? onHeadEnd() : onField(line);
    case State::ChunkSize:
        return onChunkSize(line);
    case State::ChunkEnd:
        if (!line.isEmpty())
            return fail(malformed);
        state_ = State::ChunkSize;
        return;
    case State::Trailer:
        if (line.isEmpty())
            state_ = State::Complete;
        return; // trailer fields mean nothing to us
    default:
        return;
    }
}

void HttpReply::onStatus(const QByteArray& line) {
    static const QRegularExpression form(QStringLiteral("^HTTP/1\\.[01] ([1-5][0-9]{2})( .*)?$"));
    const auto match = form.match(QString::fromLatin1(line));
    if (!match.hasMatch())
        return fail(malformed);
    status_ = match.captured(1).toInt();
    // Drops the fields of an interim answer, which must not be taken for those of the real one.
    fields_.clear();
    state_ = State::Head;
}

void HttpReply::onField(const QByteArray& line) {
    // A missing colon gives -1 and an empty name gives 0; the test below refuses both.
    const qsizetype colon = line.indexOf(':');
    const QByteArray name = line.left(colon);
    // No folded lines, and no space in or before a name.
    if (colon <= 0 || name.contains(' ') || name.contains('\t'))
        return fail(malformed);
    fields_.append({name.toLower(), line.mid(colon + 1).trimmed()});
}

void HttpReply::onHeadEnd() {
    if (status_ >= 100 && status_ < 200) { // an interim answer; the real one follows
        state_ = State::Status;
        return;
    }
    if (status_ != 200) {
        state_ = State::Other;
        return;
    }
    for (const QByteArray& coding : values("content-encoding"))
        if (!coding.isEmpty() && coding.toLower() != "identity")
            return fail(coded);
    // Looked at before the length, so a chunked answer is framed by its chunks even if it also
    // states a Content-Length.
    const QList<QByteArray> transfer = values("transfer-encoding");
    if (!transfer.isEmpty()) {
        if (transfer.size() != 1 || transfer[0].toLower() != "chunked")
            return fail(coded);
        state_ = State::ChunkSize;
        return;
    }
    const QList<QByteArray> lengths = values("content-length");
    if (lengths.isEmpty()) {
        state_ = State::Body; // until the connection ends
        return;
    }
    const auto length = digits(lengths[0], 10, 18);
    // Repeated lengths must match byte for byte: 5 and 5 pass, 5 and 05 do not.
    if (!length || lengths.count(lengths[0]) != lengths.size())
        return fail(malformed);
    remaining_ = *length;
    state_ = *length == 0 ? State::Complete : State::Body;
}

// The size is hexadecimal and anything after a semicolon is ignored: `1A;x=y` announces 26 bytes.
// Size 0 is the last chunk and leads to the trailer.
void HttpReply::onChunkSize(const QByteArray& line) {
    const qsizetype extension = line.indexOf(';');
    const auto size = digits((extension < 0 ? line : line.first(extension)).trimmed(), 16, 15);
    if (!size)
        return fail(malformed);
    remaining_ = *size;
    state_ = *size == 0 ? State::Trailer : State::ChunkData;
}

qsizetype HttpReply::readBody(QByteArrayView data, const Body& body) {
    // With 10 bytes remaining and 25 at hand, 10 are used here and the other 15 go back to the
    // loop in `read`, to be parsed in the next state.
    const qsizetype used =
        remaining_ ? qsizetype(std::min<qint64>(*remaining_, data.size())) : data.size();
    if (!body(data.first(used)))
        stopped_ = true;
    if (remaining_ && (*remaining_ -= used) == 0)
        state_ = state_ == State::ChunkData ? State::ChunkEnd : State::Complete;
    return used;
}

void HttpReply::fail(const QString& reason) {
    if (!error_)
        error_ = reason;
}

} // namespace pelorin::update

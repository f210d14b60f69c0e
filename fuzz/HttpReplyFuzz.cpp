// The HTTPS answer reader on any bytes, read whole and then cut in two: the same outcome either
// way, never more body than was sent, and never an error with a complete body.
#include "HttpReply.h"

#include <cstdint>
#include <cstdlib>

namespace {

struct Outcome {
    QByteArray body;
    bool complete;
    bool failed;
    int status;
};

Outcome readAll(QByteArrayView data, qsizetype cut) {
    pelorin::update::HttpReply reply;
    QByteArray body;
    const auto take = [&body](QByteArrayView part) {
        body += part;
        return true;
    };
    reply.read(data.first(cut), take);
    reply.read(data.sliced(cut), take);
    reply.closed();
    return {body, reply.complete(), reply.error().has_value(), reply.status()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const Outcome whole = readAll(bytes, bytes.size());
    const Outcome cut = readAll(bytes, size == 0 ? 0 : qsizetype(data[0] % size));
    if (whole.body != cut.body || whole.complete != cut.complete || whole.failed != cut.failed ||
        whole.status != cut.status)
        std::abort();
    if (whole.body.size() > bytes.size() || (whole.complete && whole.failed))
        std::abort();
    return 0;
}

// The transfer signal on any reading: never crashes, and a downloading fraction is a number.
#include "FuzzSupport.h"
#include "TransferSignal.h"

#include <cmath>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pelorin;
    // Layout: flags (has value, alert), the value's 8 bytes, then the message as UTF-16.
    if (size < 9)
        return 0;
    const bool hasValue = data[0] & 1;
    const bool alert = data[0] & 2;
    double value = 0;
    std::memcpy(&value, data + 1, sizeof value);
    const QString message = utf16FromBytes(data + 9, size - 9);

    const std::optional<double> progress = hasValue ? std::optional(value) : std::nullopt;
    const TransferSignal signal = transferSignal(progress, message, alert);
    if (signal.kind() == TransferSignal::Kind::Downloading)
        FUZZ_CHECK(!std::isnan(signal.fraction()));
    FUZZ_CHECK(signal == transferSignal(progress, message, alert));
    if (alert)
        FUZZ_CHECK(signal.kind() == TransferSignal::Kind::Failed);
    return 0;
}

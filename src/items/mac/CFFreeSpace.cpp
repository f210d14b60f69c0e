/*
 * Asks Core Foundation for a volume's free bytes, starting from a path on it. A failure at any
 * step gives nullopt, never an exception or a zero.
 */
#include "CFFreeSpace.h"

#include "CFText.h"

#include <CoreFoundation/CoreFoundation.h>

namespace pelorin {
namespace {

class CFFreeSpace final : public FreeSpace {
public:
    std::optional<qint64> available(const QString& path) const override {
        const CFURLRef url = CFURLCreateWithFileSystemPath(
            kCFAllocatorDefault, cf::stringOf(path).get(), kCFURLPOSIXPathStyle, true);
        if (!url)
            return std::nullopt;
        CFTypeRef value = nullptr;
        CFErrorRef error = nullptr;
        const bool read = CFURLCopyResourcePropertyForKey(
            url, kCFURLVolumeAvailableCapacityForImportantUsageKey, &value, &error);
        // The URL can go first: a Copy result is a reference of its own and outlives it.
        CFRelease(url);
        if (error)
            CFRelease(error);
        if (!read || !value)
            return std::nullopt;
        std::optional<qint64> bytes;
        SInt64 number = 0;
        // CFNumberGetValue returns false when the conversion would lose information, and then the
        // result stays empty.
        if (CFGetTypeID(value) == CFNumberGetTypeID() &&
            CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt64Type, &number))
            bytes = qint64(number);
        CFRelease(value);
        return bytes;
    }
};

} // namespace

std::unique_ptr<FreeSpace> makeCFFreeSpace() {
    return std::make_unique<CFFreeSpace>();
}

} // namespace pelorin

/*
 * Serves what() from description(), kept as UTF-8 in the error so that the pointer outlives the
 * call.
 */
#include "Error.h"

namespace pelorin {

const char* Error::what() const noexcept {
    what_ = description().toUtf8();
    return what_.constData();
}

} // namespace pelorin

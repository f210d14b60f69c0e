/*
 * Turns a failed ICU status into an exception carrying the service's name and ICU's error name;
 * warnings pass.
 */
#include "Unicode.h"

#include <stdexcept>
#include <string>

namespace pelorin {

void requireIcu(UErrorCode status, const char* what) {
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("Unicode services unavailable: ") + what + " (" +
                                 u_errorName(status) + "); is the ICU data installed?");
}

} // namespace pelorin

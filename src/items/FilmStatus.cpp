#include "FilmStatus.h"

#include <array>
#include <utility>

namespace pelorin {

StatusKind statusKind(const QString& text) {
    const std::array<std::pair<const QString*, StatusKind>, 6> table{{
        {&status::unselected, StatusKind::unselected},
        {&status::queued, StatusKind::queued},
        {&status::fetching, StatusKind::fetching},
        {&status::finished, StatusKind::finished},
        {&status::needsCheck, StatusKind::needsCheck},
        {&status::interrupted, StatusKind::interrupted},
    }};
    // The exact text first: what this program wrote; then a text saved in another form.
    for (const auto& [known, kind] : table)
        if (text == *known)
            return kind;
    for (const auto& [known, kind] : table)
        if (canonicallyEqual(text, *known))
            return kind;
    return StatusKind::unknown;
}

} // namespace pelorin

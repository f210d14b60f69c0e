// Bus::callPipelined: the pipelined reads.
#include "AtSpiBus.h"

namespace ax::atspi {

// The requests of up to 128 groups go out together; each batch shares one deadline.
std::vector<std::vector<QDBusMessage>>
Bus::callPipelined(const std::vector<std::vector<QDBusMessage>>& groups) {
    constexpr std::size_t together = 128;
    std::vector<std::vector<QDBusMessage>> replies(groups.size());
    for (std::size_t first = 0; first < groups.size(); first += together) {
        const std::size_t last = std::min(groups.size(), first + together);
        std::vector<QDBusMessage> requests;
        for (std::size_t g = first; g < last; ++g)
            requests.insert(requests.end(), groups[g].begin(), groups[g].end());
        std::vector<QDBusMessage> flat = callAll(requests, deadline());
        auto next = flat.begin();
        for (std::size_t g = first; g < last; ++g)
            for (std::size_t i = 0; i < groups[g].size(); ++i)
                replies[g].push_back(std::move(*next++));
    }
    return replies;
}

} // namespace ax::atspi

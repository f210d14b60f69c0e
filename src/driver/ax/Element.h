#pragma once

#include <cstdint>
#include <functional>

namespace ax {

// A handle to one user-interface element of the controlled application. The token's meaning
// belongs to the Platform implementation that issued it; a default handle refers to nothing.
class Element {
public:
    Element() = default;
    Element(const void* owner, std::uint64_t token) : owner_(owner), token_(token) {}

    const void* owner() const { return owner_; }
    std::uint64_t token() const { return token_; }
    bool isNull() const { return owner_ == nullptr; }

    friend bool operator==(const Element&, const Element&) = default;

private:
    const void* owner_ = nullptr;
    std::uint64_t token_ = 0;
};

} // namespace ax

template <> struct std::hash<ax::Element> {
    std::size_t operator()(const ax::Element& e) const noexcept {
        return std::hash<std::uint64_t>{}(e.token()) ^
               (std::hash<const void*>{}(e.owner()) << 1);
    }
};

#pragma once

#include <QHashFunctions>
#include <QString>
#include <cstdint>
#include <functional>

namespace ax {

// A handle to one user-interface element of the controlled application. Its meaning belongs to
// the Platform implementation that issued it: an in-memory backend numbers its nodes (token);
// a remote backend names the object in `key` (e.g. bus name and object path). The key is
// implicitly shared, so a handle owns what it refers to and copies stay cheap. A default
// handle refers to nothing.
class Element {
public:
    Element() = default;
    Element(const void* owner, std::uint64_t token, QString key = {})
        : owner_(owner)
        , token_(token)
        , key_(std::move(key)) {}

    const void* owner() const { return owner_; }
    std::uint64_t token() const { return token_; }
    const QString& key() const { return key_; }
    bool isNull() const { return owner_ == nullptr; }

    friend bool operator==(const Element&, const Element&) = default;

private:
    const void* owner_ = nullptr;
    std::uint64_t token_ = 0;
    QString key_;
};

} // namespace ax

template <> struct std::hash<ax::Element> {
    std::size_t operator()(const ax::Element& e) const noexcept {
        return std::hash<std::uint64_t>{}(e.token()) ^ (std::hash<const void*>{}(e.owner()) << 1) ^
               (std::size_t(qHash(e.key())) << 2);
    }
};

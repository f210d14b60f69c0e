#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace ax {

// What a remote backend keeps in a handle: its reference to the object (a bus name and path, a
// retained platform object), compared and hashed as that backend says. It lives as long as the
// last handle that holds it, so releasing the reference belongs in its destructor.
class ElementPayload {
public:
    virtual ~ElementPayload() = default;
    // Only ever called with a payload issued by the same backend.
    virtual bool equals(const ElementPayload& other) const = 0;
    virtual std::size_t hash() const = 0;
};

// A handle to one user-interface element of the controlled application. Its meaning belongs to
// the Platform implementation that issued it (the owner): an in-memory backend numbers its
// nodes (token); a remote backend holds a shared payload. Copies are cheap (at most a shared
// count); two handles are equal when their owner says they name the same element. A default
// handle refers to nothing.
class Element {
public:
    Element() = default;
    Element(const void* owner, std::uint64_t token)
        : owner_(owner)
        , token_(token) {}
    Element(const void* owner, std::shared_ptr<const ElementPayload> payload)
        : owner_(owner)
        , payload_(std::move(payload)) {}

    const void* owner() const { return owner_; }
    std::uint64_t token() const { return token_; }
    bool isNull() const { return owner_ == nullptr; }
    // The payload, when `backend` issued this handle (nullptr otherwise, or when it has none).
    template <class Payload> const Payload* payload(const void* backend) const {
        return owner_ == backend ? static_cast<const Payload*>(payload_.get()) : nullptr;
    }

    friend bool operator==(const Element& a, const Element& b) {
        if (a.owner_ != b.owner_ || a.token_ != b.token_)
            return false;
        if (a.payload_ == b.payload_)
            return true;
        return a.payload_ && b.payload_ && a.payload_->equals(*b.payload_);
    }

    std::size_t hash() const {
        const std::size_t own = payload_ ? payload_->hash() : std::hash<std::uint64_t>{}(token_);
        return own ^ (std::hash<const void*>{}(owner_) << 1);
    }

private:
    const void* owner_ = nullptr;
    std::uint64_t token_ = 0;
    std::shared_ptr<const ElementPayload> payload_;
};

} // namespace ax

template <> struct std::hash<ax::Element> {
    std::size_t operator()(const ax::Element& e) const noexcept { return e.hash(); }
};

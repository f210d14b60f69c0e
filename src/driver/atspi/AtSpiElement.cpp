/*
 * Wraps an object's bus name and path in a shared, immutable payload behind an Element, and hands
 * them back only to the owner that made the handle.
 */
#include "AtSpiElement.h"

#include <QHash>
#include <memory>

namespace ax::atspi {

namespace {

// A handle's payload: the object's bus name and path, compared as a pair.
struct ObjectPath final : ElementPayload {
    explicit ObjectPath(Ref r)
        : ref(std::move(r)) {}
    bool equals(const ElementPayload& other) const override {
        const Ref& that = static_cast<const ObjectPath&>(other).ref;
        return ref.service == that.service && ref.path == that.path;
    }
    // Must agree with equals(): both use service and path, so equal references hash alike.
    std::size_t hash() const override { return qHash(ref.service) ^ (qHash(ref.path) << 1); }
    const Ref ref;
};

} // namespace

Element elementOf(const void* owner, const Ref& ref) {
    return Element(owner, std::make_shared<const ObjectPath>(ref));
}

Ref refOf(const void* owner, const Element& element) {
    const auto* path = element.payload<ObjectPath>(owner);
    return path ? path->ref : Ref{};
}

} // namespace ax::atspi

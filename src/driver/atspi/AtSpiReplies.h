#pragma once

#include "ax/Platform.h"

#include <QDBusMessage>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace ax::atspi {

// One remote accessible object: the unique bus name of its application and its object path.
struct Ref {
    QString service;
    QString path;
    bool isNull() const { return service.isEmpty() || path.isEmpty(); }
    bool operator==(const Ref&) const = default;
};

inline const QString nullPath = QStringLiteral("/org/a11y/atspi/null");

// More children than any real window or table has: a longer list is the peer's fault, and
// answering it would send one request per child.
constexpr std::size_t maxChildren = rowsPerTable;

// A decoded reply: the value when `code` is success. The code is the reply's own error, or
// errorFailure when the reply is not of the shape the request promises (signature, value
// range). Replies come from other processes: every decoder accepts any message.
template <class T> struct Decoded {
    ErrorCode code = errorFailure;
    T value{};
    bool ok() const { return code == success; }
};

// The port's error code for a reply: success for a normal one, by error name otherwise.
ErrorCode codeOf(const QDBusMessage& reply);

// GetChildren: a(so); null references are left out.
Decoded<std::vector<Ref>> decodeChildren(const QDBusMessage& reply);
// GetChildAtIndex: (so); a null reference reads as no value.
Decoded<Ref> decodeChild(const QDBusMessage& reply);
// Properties.Get of ChildCount: v holding i, not negative.
Decoded<std::int32_t> decodeCount(const QDBusMessage& reply);
// GetRole: u.
Decoded<std::uint32_t> decodeRole(const QDBusMessage& reply);
// GetState: au of two words, as one 64-bit mask.
Decoded<std::uint64_t> decodeStates(const QDBusMessage& reply);
// Properties.Get of a text property: v holding s.
Decoded<QString> decodeText(const QDBusMessage& reply);
// Properties.Get of a boolean property: v holding b.
Decoded<bool> decodeFlag(const QDBusMessage& reply);
// GetConnectionUnixProcessID: u, a process id (positive).
Decoded<std::int32_t> decodePid(const QDBusMessage& reply);
// Action.GetActions: a(sss); the action names in order.
Decoded<QStringList> decodeActionNames(const QDBusMessage& reply);
// Action.DoAction: b.
Decoded<bool> decodeAccepted(const QDBusMessage& reply);
// The launcher's GetAddress: s, not empty.
Decoded<QString> decodeAddress(const QDBusMessage& reply);

} // namespace ax::atspi

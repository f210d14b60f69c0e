#include "AtSpiReplies.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <limits>

namespace ax::atspi {
namespace {

// The value is value-initialised, so a failed result carries false, zero or an empty container. A
// failed flag therefore reads like a real false until the code is looked at.
template <class T> Decoded<T> failedWith(ErrorCode code) {
    return {code, T{}};
}

// The reply's single argument when it is a normal reply of exactly this signature.
std::optional<QVariant> single(const QDBusMessage& reply, QLatin1String signature,
                               ErrorCode& code) {
    // `code` is written on every path and is never success after a nullopt, which lets the
    // decoders return it unchanged.
    code = codeOf(reply);
    if (code != success)
        return std::nullopt;
    // The whole signature is compared, so "us" fails where "u" is expected. The count guarantees
    // that constFirst() has an element to return.
    if (reply.signature() != signature || reply.arguments().size() != 1) {
        code = errorFailure;
        return std::nullopt;
    }
    return reply.arguments().constFirst();
}

// The reply's single structured argument (an array or a struct) of exactly this signature.
std::optional<QDBusArgument> structured(const QDBusMessage& reply, QLatin1String signature,
                                        ErrorCode& code) {
    const auto value = single(reply, signature, code);
    if (!value)
        return std::nullopt;
    if (value->userType() != qMetaTypeId<QDBusArgument>()) {
        code = errorFailure;
        return std::nullopt;
    }
    return value->value<QDBusArgument>();
}

// The value inside a property read's variant.
std::optional<QVariant> property(const QDBusMessage& reply, ErrorCode& code) {
    const auto value = single(reply, QLatin1String("v"), code);
    if (!value)
        return std::nullopt;
    // Only the outer variant is checked here. The signature "v" says nothing about what it holds,
    // so the caller must test the type of the unwrapped value.
    if (value->userType() != qMetaTypeId<QDBusVariant>()) {
        code = errorFailure;
        return std::nullopt;
    }
    return value->value<QDBusVariant>().variant();
}

// A well-formed bus name cannot be mistaken for part of an object path.
bool isBusName(const QString& name) {
    // 255 is the longest name D-Bus allows.
    if (name.isEmpty() || name.size() > 255)
        return false;
    // isLetterOrNumber() accepts letters of any script, so the comparison with 128 narrows it to
    // ASCII: ":1.42" passes, while a name containing '/' or an accented letter does not.
    for (const QChar c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'_' && c != u'-' && c != u'.' &&
            c != u':')
            return false;
    return true;
}

bool isUnsigned(const QVariant& value) {
    return value.userType() == QMetaType::UInt;
}

} // namespace

ErrorCode codeOf(const QDBusMessage& reply) {
    if (reply.type() == QDBusMessage::ReplyMessage)
        return success;
    // A reply is either a normal return or an error; any other message type has no error name
    // worth matching.
    if (reply.type() != QDBusMessage::ErrorMessage)
        return errorFailure;
    const QString name = reply.errorName();
    static const QStringList timeouts{QStringLiteral("org.freedesktop.DBus.Error.NoReply"),
                                      QStringLiteral("org.freedesktop.DBus.Error.Timeout"),
                                      QStringLiteral("org.freedesktop.DBus.Error.TimedOut")};
    // An unknown object counts as gone just like a departed application: in both cases the
    // reference no longer leads anywhere.
    static const QStringList gone{QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown"),
                                  QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner"),
                                  QStringLiteral("org.freedesktop.DBus.Error.Disconnected"),
                                  QStringLiteral("org.freedesktop.DBus.Error.UnknownObject")};
    // Here the peer did answer, but does not offer the member asked for, so the element itself is
    // not reported as invalid.
    static const QStringList unsupported{
        QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
        QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface"),
        QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty"),
        QStringLiteral("org.freedesktop.DBus.Error.NotSupported")};
    if (timeouts.contains(name))
        return errorCannotComplete;
    if (gone.contains(name))
        return errorInvalidElement;
    if (unsupported.contains(name))
        return errorAttributeUnsupported;
    if (name == QLatin1String("org.a11y.Bus.Unavailable"))
        return errorAPIDisabled;
    return errorFailure;
}

Decoded<std::vector<Ref>> decodeChildren(const QDBusMessage& reply) {
    ErrorCode code = success;
    const auto read = structured(reply, QLatin1String("a(so)"), code);
    if (!read)
        return failedWith<std::vector<Ref>>(code);
    const QDBusArgument& argument = *read;
    Decoded<std::vector<Ref>> children{success, {}};
    std::size_t count = 0;
    // Every way out passes endArray: Qt frees the array's reader only there.
    argument.beginArray();
    while (!argument.atEnd()) {
        if (++count > maxChildren) {
            children = failedWith<std::vector<Ref>>(errorFailure);
            break;
        }
        Ref ref;
        QDBusObjectPath path;
        argument.beginStructure();
        argument >> ref.service >> path;
        argument.endStructure();
        ref.path = path.path();
        if (ref.path == nullPath || ref.service.isEmpty())
            continue;
        if (!isBusName(ref.service)) {
            children = failedWith<std::vector<Ref>>(errorFailure);
            break;
        }
        children.value.push_back(std::move(ref));
    }
    argument.endArray();
    return children;
}

Decoded<Ref> decodeChild(const QDBusMessage& reply) {
    ErrorCode code = success;
    const auto read = structured(reply, QLatin1String("(so)"), code);
    if (!read)
        return failedWith<Ref>(code);
    const QDBusArgument& argument = *read;
    Ref ref;
    QDBusObjectPath path;
    argument.beginStructure();
    argument >> ref.service >> path;
    argument.endStructure();
    ref.path = path.path();
    if (ref.path == nullPath || ref.service.isEmpty())
        return failedWith<Ref>(errorNoValue);
    if (!isBusName(ref.service))
        return failedWith<Ref>(errorFailure);
    return {success, std::move(ref)};
}

Decoded<std::int32_t> decodeCount(const QDBusMessage& reply) {
    ErrorCode code = success;
    const auto value = property(reply, code);
    if (!value || value->userType() != QMetaType::Int || value->toInt() < 0)
        return failedWith<std::int32_t>(value ? errorFailure : code);
    return {success, value->toInt()};
}

Decoded<std::uint32_t> decodeRole(const QDBusMessage& reply) {
    ErrorCode code = success;
    const auto value = single(reply, QLatin1String("u"), code);
    // When a value is present but has the wrong type, `code` is still success, so errorFailure has
    // to replace it. The other decoders with this conditional do the same.
    if (!value || !isUnsigned(*value))
        return failedWith<std::uint32_t>(value ? errorFailure : code);
    return {success, value->toUInt()};
}

Decoded<std::uint64_t> decodeStates(const QDBusMessage& reply) {
    ErrorCode code = success;
    const auto value = single(reply, QLatin1String("au"), code);
    if (!value)
        return failedWith<std::uint64_t>(code);
    // The cast also yields a list when the argument has not been demarshalled yet. If it cannot
    // convert, the list is empty and the size check rejects it.
    const QList<uint> words = qdbus_cast<QList<uint>>(*value);
    if (words.size() != 2)
        return failedWith<std::uint64_t>(errorFailure);
    // The first word holds states 0 to 31 and the second 32 to 63: words 0x100 and 0x1 give
    // 0x100000100, bits 8 and 32. Each word is widened first, since shifting a 32-bit value by 32
    // is undefined.
    return {success, std::uint64_t(words[0]) | (std::uint64_t(words[1]) << 32)};
}

Decoded<QString> decodeText(const QDBusMessage& reply) {
    ErrorCode code = success;
    const auto value = property(reply, code);
    // An empty string is a valid text and succeeds, unlike in decodeAddress.
    if (!value || value->userType() != QMetaType::QString)
        return failedWith<QString>(value ? errorFailure : code);
    return {success, value->toString()};
}

Decoded<bool> decodeFlag(const QDBusMessage& reply) {
    ErrorCode code = success;
    const auto value = property(reply, code);
    if (!value || value->userType() != QMetaType::Bool)
        return failedWith<bool>(value ? errorFailure : code);
    return {success, value->toBool()};
}

Decoded<std::int32_t> decodePid(const QDBusMessage& reply) {
    ErrorCode code = success;
    const auto value = single(reply, QLatin1String("u"), code);
    if (!value || !isUnsigned(*value))
        return failedWith<std::int32_t>(value ? errorFailure : code);
    const uint pid = value->toUInt();
    // The upper bound keeps the cast from going negative: 2147483647 is accepted, 2147483648 is
    // not.
    if (pid == 0 || pid > uint(std::numeric_limits<std::int32_t>::max()))
        return failedWith<std::int32_t>(errorFailure);
    return {success, std::int32_t(pid)};
}

Decoded<QStringList> decodeActionNames(const QDBusMessage& reply) {
    ErrorCode code = success;
    const auto read = structured(reply, QLatin1String("a(sss)"), code);
    if (!read)
        return failedWith<QStringList>(code);
    const QDBusArgument& argument = *read;
    Decoded<QStringList> names{success, {}};
    argument.beginArray(); // left by endArray only, as with the children
    while (!argument.atEnd()) {
        if (std::size_t(names.value.size()) >= maxChildren) {
            names = failedWith<QStringList>(errorFailure);
            break;
        }
        QString name, description, keys;
        argument.beginStructure();
        argument >> name >> description >> keys;
        argument.endStructure();
        names.value.append(name);
    }
    argument.endArray();
    return names;
}

Decoded<bool> decodeAccepted(const QDBusMessage& reply) {
    ErrorCode code = success;
    const auto value = single(reply, QLatin1String("b"), code);
    if (!value || value->userType() != QMetaType::Bool)
        return failedWith<bool>(value ? errorFailure : code);
    // A refusal is a successful decode whose value is false, so callers have to test both the code
    // and the value.
    return {success, value->toBool()};
}

Decoded<QString> decodeAddress(const QDBusMessage& reply) {
    ErrorCode code = success;
    const auto value = single(reply, QLatin1String("s"), code);
    if (!value || value->userType() != QMetaType::QString || value->toString().isEmpty())
        return failedWith<QString>(value ? errorFailure : code);
    return {success, value->toString()};
}

} // namespace ax::atspi

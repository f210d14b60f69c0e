// The AT-SPI reply decoders over any reply another process can send. The input describes a
// reply body (or an error); it travels over a real peer-to-peer D-Bus connection, so that the
// decoders see exactly what QtDBus hands over for a received message, and every decoder reads it.
#include "FuzzSupport.h"
#include "atspi/AtSpiReplies.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusServer>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <memory>

namespace {

// Sent as the structure (so), so a list of them has the signature a(so) that the children decoder
// accepts.
struct RefEntry {
    QString service;
    QDBusObjectPath path;
};
// Sent as (sss), the entry of the action list.
struct TextsEntry {
    QString a, b, c;
};

QDBusArgument& operator<<(QDBusArgument& arg, const RefEntry& e) {
    arg.beginStructure();
    arg << e.service << e.path;
    arg.endStructure();
    return arg;
}
// The benchmark of the decoders never needs this direction itself, but qDBusRegisterMetaType
// requires both operators for a type.
const QDBusArgument& operator>>(const QDBusArgument& arg, RefEntry& e) {
    arg.beginStructure();
    arg >> e.service >> e.path;
    arg.endStructure();
    return arg;
}
QDBusArgument& operator<<(QDBusArgument& arg, const TextsEntry& e) {
    arg.beginStructure();
    arg << e.a << e.b << e.c;
    arg.endStructure();
    return arg;
}
const QDBusArgument& operator>>(const QDBusArgument& arg, TextsEntry& e) {
    arg.beginStructure();
    arg >> e.a >> e.b >> e.c;
    arg.endStructure();
    return arg;
}

} // namespace

// The macro specialises a Qt template and has to stand at global scope, so the unnamed namespace
// is closed before it and opened again after.
Q_DECLARE_METATYPE(RefEntry)
Q_DECLARE_METATYPE(TextsEntry)

namespace {

// Reads the fuzz input front to back; past its end every read is zero.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size)
        : data_(data)
        , size_(size) {}
    // The zeros past the end also finish the generators: `value` then picks kind 0, a text, and
    // goes no deeper.
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    // The first byte is the highest: 00 00 01 02 gives 258.
    std::uint32_t word() {
        std::uint32_t w = 0;
        for (int i = 0; i < 4; ++i)
            w = (w << 8) | byte();
        return w;
    }
    QString text() {
        const std::size_t length = std::min<std::size_t>(byte() % 24, size_ - std::min(at_, size_));
        // Bytes that are not valid UTF-8 become replacement characters.
        const QString t =
            QString::fromUtf8(reinterpret_cast<const char*>(data_ + at_), qsizetype(length));
        at_ += length;
        return t;
    }
    // Bytes 0 to 5 pick a name from the table, which mixes plausible names with an empty one, one
    // with a slash and one with a space; the others lead to free text. The bound must match the
    // table's length.
    QString service() {
        static const char* const names[] = {"",    ":1.2", ":1.2/x", "org.a11y.atspi.Registry",
                                            "a b", "x"};
        const std::uint8_t pick = byte();
        return pick < 6 ? QString::fromLatin1(names[pick]) : text();
    }
    // Only well-formed paths, since D-Bus does not let a malformed object path be sent.
    QDBusObjectPath path() {
        static const char* const paths[] = {"/", "/org/a11y/atspi/null", "/a/b", "/c"};
        return QDBusObjectPath(QString::fromLatin1(paths[byte() % 4]));
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Declared ahead because `structure` and `value` call each other.
QVariant value(Input& in, int depth);

// Writes the fields straight into a QDBusArgument, so that field types can be mixed freely without
// a registered C++ type for each mix. There is at least one field, as D-Bus has no empty
// structures.
QVariant structure(Input& in, int depth) {
    QDBusArgument arg;
    arg.beginStructure();
    const int fields = 1 + in.byte() % 4;
    for (int i = 0; i < fields; ++i) {
        switch (in.byte() % 4) {
        case 0:
            arg << in.text();
            break;
        case 1:
            arg << in.word();
            break;
        case 2:
            arg << in.path();
            break;
        default:
            arg << QDBusVariant(value(in, depth + 1));
            break;
        }
    }
    arg.endStructure();
    return QVariant::fromValue(arg);
}

QVariant value(Input& in, int depth) {
    // Kinds 0 to 6 hold no further values, so from depth 4 on the nesting ends. The same byte can
    // mean different kinds: 9 makes a list of references at depth 0, but 9 % 7 = 2, an integer, at
    // depth 4.
    const int kinds = depth < 4 ? 14 : 7;
    switch (in.byte() % kinds) {
    case 0:
        return in.text();
    case 1:
        return in.word();
    case 2:
        return int(in.word());
    case 3:
        return bool(in.byte() & 1);
    case 4:
        return QVariant::fromValue(in.path());
    case 5:
        return double(in.word()) / 7;
    case 6: {
        QList<uint> words(in.byte() % 5);
        for (uint& w : words)
            w = in.word();
        return QVariant::fromValue(words);
    }
    case 7:
        return QVariant::fromValue(QDBusVariant(value(in, depth + 1)));
    case 8: {
        QStringList texts(in.byte() % 4);
        for (QString& t : texts)
            t = in.text();
        return texts;
    }
    case 9: { // a(so), sometimes longer than any real list
        const std::uint8_t count = in.byte();
        // Byte 255 makes a list one longer than `maxChildren`, to reach the limit that is checked
        // after decoding; other bytes give 0 to 7 entries, so 13 gives 5.
        const int n = count == 255 ? int(ax::atspi::maxChildren) + 1 : count % 8;
        QList<RefEntry> refs;
        refs.reserve(n);
        const RefEntry first{in.service(), in.path()};
        // Entries 0, 3 and 6 repeat the first, so that lists hold duplicates. The braces fix the
        // reading order, service before path, which keeps an input's meaning the same for every
        // compiler.
        for (int i = 0; i < n; ++i)
            refs.append(i % 3 == 0 ? first : RefEntry{in.service(), in.path()});
        return QVariant::fromValue(refs);
    }
    case 10: {
        QList<TextsEntry> actions(in.byte() % 4);
        for (TextsEntry& a : actions)
            a = {in.text(), in.text(), in.text()};
        return QVariant::fromValue(actions);
    }
    case 11:
        return structure(in, depth);
    case 12: {
        QVariantList list(in.byte() % 3);
        for (QVariant& v : list)
            v = value(in, depth + 1);
        return list;
    }
    default:
        return QVariant::fromValue(QDBusVariant(structure(in, depth)));
    }
}

// Answers every call with the reply body (or error) set for it.
class Replier final : public QDBusVirtualObject {
public:
    // Set before each call. A non-empty `errorName` wins, and the body is then not sent.
    QVariantList body;
    QString errorName;
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        QDBusConnection bus = connection;
        bus.send(errorName.isEmpty() ? message.createReply(body)
                                     : message.createErrorReply(errorName, QStringLiteral("e")));
        return true;
    }
};

// A server and a client in this process, connected peer to peer.
struct Loop {
    // Declared first and so destroyed last: the server's socket lies in this folder.
    QTemporaryDir folder;
    std::unique_ptr<QDBusServer> server;
    Replier replier;
    std::optional<QDBusConnection> client;
    bool accepted = false;

    // Registers the types before anything is sent, then starts the server and connects the client.
    // The connection handler is attached before the client exists, so that its arrival is not
    // missed.
    Loop() {
        qDBusRegisterMetaType<RefEntry>();
        qDBusRegisterMetaType<QList<RefEntry>>();
        qDBusRegisterMetaType<TextsEntry>();
        qDBusRegisterMetaType<QList<TextsEntry>>();
        server = std::make_unique<QDBusServer>(QStringLiteral("unix:dir=") + folder.path());
        server->setAnonymousAuthenticationAllowed(true);
        QObject::connect(
            server.get(), &QDBusServer::newConnection, [this](const QDBusConnection& connection) {
                // The handler gets a const reference, and registering needs a non-const object;
                // the copy stands for the same connection. SubPath makes the one object answer for
                // paths below "/", such as the "/r" used in `roundTrip`.
                QDBusConnection(connection)
                    .registerVirtualObject(QStringLiteral("/"), &replier, QDBusConnection::SubPath);
                accepted = true;
            });
        client = QDBusConnection::connectToPeer(server->address(), QStringLiteral("fuzz-client"));
        const QDeadlineTimer deadline(5000);
        while (!accepted && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10); // let the server accept
        FUZZ_CHECK(client->isConnected() && accepted);
    }

    // The replier lives on this same thread, so the wait has to keep the event loop running: with
    // a plain blocking call it could not answer. The service name is empty because a peer
    // connection has no bus names. A call that times out returns an error message, which the
    // decoders must refuse like other errors.
    QDBusMessage roundTrip() {
        const QDBusMessage call = QDBusMessage::createMethodCall(
            QString(), QStringLiteral("/r"), QStringLiteral("org.example.R"), QStringLiteral("R"));
        return client->call(call, QDBus::BlockWithGui, 5000);
    }
};

// Built on first use and shared by all inputs, as connecting for each one would be slow. The
// application object must exist before the loop, and its arguments are static because
// QCoreApplication keeps referring to them.
Loop& loop() {
    static int argc = 1;
    static char name[] = "fuzz_atspi_reply";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app =
        QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
    static Loop instance;
    return instance;
}

template <class T>
void checkShape(const ax::atspi::Decoded<T>& decoded, const QDBusMessage& reply,
                const char* signature) {
    // Holds in one direction only: success requires a reply with exactly this signature, but a
    // matching reply may still be refused for its contents. A reply of type "as", for example,
    // must not decode as children.
    if (decoded.ok())
        FUZZ_CHECK(reply.type() == QDBusMessage::ReplyMessage &&
                   reply.signature() == QLatin1String(signature));
    if (reply.type() == QDBusMessage::ErrorMessage)
        FUZZ_CHECK(!decoded.ok());
}

} // namespace

// The first byte chooses the reply: with the high bit set an error, otherwise a body of 0 to 3
// values. So 0x83 sends the fourth error name and 0x02 two values, while an empty input sends an
// empty reply.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Loop& l = loop();
    Input in(data, size);
    const std::uint8_t head = in.byte();
    // The replier outlives the input, so what the last one left has to go first.
    l.replier.body.clear();
    l.replier.errorName.clear();
    if (head & 0x80) {
        static const char* const errors[] = {
            "org.freedesktop.DBus.Error.NoReply", "org.freedesktop.DBus.Error.UnknownObject",
            "org.freedesktop.DBus.Error.UnknownMethod", "org.example.Error.Unknown"};
        l.replier.errorName = QString::fromLatin1(errors[head % 4]);
    } else {
        for (int i = head % 4; i > 0; --i)
            l.replier.body.append(value(in, 0));
    }
    const QDBusMessage reply = l.roundTrip();

    using namespace ax::atspi;
    const auto children = decodeChildren(reply);
    checkShape(children, reply, "a(so)");
    FUZZ_CHECK(children.value.size() <= maxChildren);
    // The generator produces null paths, empty services and services with a slash, so these checks
    // show that such entries were dropped or refused.
    for (const Ref& ref : children.value)
        FUZZ_CHECK(!ref.isNull() && !ref.service.contains(u'/') && ref.path != nullPath);
    checkShape(decodeRole(reply), reply, "u");
    checkShape(decodeStates(reply), reply, "au");
    // Text and flags are expected inside a variant, "v", so a bare string or boolean has to fail.
    checkShape(decodeText(reply), reply, "v");
    checkShape(decodeFlag(reply), reply, "v");
    const auto pid = decodePid(reply);
    checkShape(pid, reply, "u");
    // The wire type is unsigned and may carry 0 or a number too large for a positive process id;
    // neither may come back as a success.
    FUZZ_CHECK(!pid.ok() || pid.value > 0);
    checkShape(decodeActionNames(reply), reply, "a(sss)");
    checkShape(decodeAccepted(reply), reply, "b");
    const auto address = decodeAddress(reply);
    checkShape(address, reply, "s");
    // An empty string has the right signature, so the decoder has to refuse it by its contents.
    FUZZ_CHECK(!address.ok() || !address.value.isEmpty());
    return 0;
}

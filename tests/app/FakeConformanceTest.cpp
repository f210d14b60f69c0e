#include "Fakes.h"

#include <QMap>
#include <QMetaMethod>
#include <QMetaProperty>
#include <gtest/gtest.h>

namespace pelorin::testing {
namespace {

// A fake is the real type underneath, idle. Whatever it does not redeclare is read from that
// idle object, so a test would set a value the window never sees; whatever it declares beyond
// the real type the window could use in a test and not in the program.

struct Declared {
    QByteArray type;
    bool writable;
    bool notifies;
    bool operator==(const Declared&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Declared& d) {
    return out << d.type.constData() << (d.writable ? " writable" : " read-only")
               << (d.notifies ? " notifying" : " silent");
}

// The properties that `meta` declares itself, not those of its bases.
QMap<QByteArray, Declared> ownProperties(const QMetaObject& meta) {
    QMap<QByteArray, Declared> found;
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        const QMetaProperty p = meta.property(i);
        found.insert(p.name(), {p.typeName(), p.isWritable(), p.hasNotifySignal()});
    }
    return found;
}

// What QML can call: the public invokable methods and slots that `meta` declares itself.
QMap<QByteArray, bool> ownOperations(const QMetaObject& meta) {
    QMap<QByteArray, bool> found;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod m = meta.method(i);
        if (m.access() == QMetaMethod::Public &&
            (m.methodType() == QMetaMethod::Method || m.methodType() == QMetaMethod::Slot))
            found.insert(m.methodSignature(), true);
    }
    return found;
}

template <class Key, class Value>
void expectSameKeys(const QMap<Key, Value>& fake, const QMap<Key, Value>& real) {
    for (auto it = real.begin(); it != real.end(); ++it) {
        if (!fake.contains(it.key()))
            ADD_FAILURE() << "the fake lacks " << it.key().constData();
        else
            EXPECT_EQ(fake.value(it.key()), it.value()) << it.key().constData();
    }
    for (auto it = fake.begin(); it != fake.end(); ++it)
        if (!real.contains(it.key()))
            ADD_FAILURE() << "the fake has " << it.key().constData() << ", the real type has not";
}

void expectSameFace(const QMetaObject& fake, const QMetaObject& real) {
    ASSERT_EQ(fake.superClass(), &real) << "the fake must be the real type underneath";
    expectSameKeys(ownProperties(fake), ownProperties(real));
    expectSameKeys(ownOperations(fake), ownOperations(real));
}

TEST(FakeConformance, FakeQueueHasTheModelsPropertiesAndOperations) {
    expectSameFace(FakeQueue::staticMetaObject, QueueModel::staticMetaObject);
}

TEST(FakeConformance, FakeUpdaterHasTheUpdatersPropertiesAndOperations) {
    expectSameFace(FakeUpdater::staticMetaObject, AppUpdater::staticMetaObject);
}

} // namespace
} // namespace pelorin::testing

/*
 * Replaces Qt Quick's accessible interface for one table with a caching one: a factory picks the
 * table out by its address, and the interface reads the child items at the first query after a
 * change, then answers count, child and index from that list.
 */
#include "TableAccessible.h"

#include <QQuickItem>
#include <QtQuick/private/qaccessiblequickitem_p.h>

namespace simapp {
namespace {

class KeptChildren final : public QAccessibleQuickItem {
public:
    explicit KeptChildren(QQuickItem* table)
        : QAccessibleQuickItem(table) {
        changed_ =
            QObject::connect(table, &QQuickItem::childrenChanged, table, [this] { kept_.reset(); });
    }
    // The connection's context is the table, which can outlive this interface; left connected, the
    // lambda would then reset a member of a deleted object.
    ~KeptChildren() override { QObject::disconnect(changed_); }

    int childCount() const override { return int(children().size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<QQuickItem*>& all = children();
        return index >= 0 && index < all.size() ? QAccessible::queryAccessibleInterface(all[index])
                                                : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* iface) const override {
        return iface ? int(children().indexOf(qobject_cast<QQuickItem*>(iface->object()))) : -1;
    }

private:
    const QList<QQuickItem*>& children() const {
        if (!kept_)
            kept_ = childItems();
        return *kept_;
    }

    // Unset means not read since the last change, unlike a kept list with no children; mutable
    // because const queries fill it.
    mutable std::optional<QList<QQuickItem*>> kept_;
    QMetaObject::Connection changed_;
};

QQuickItem* keptTable = nullptr;

QAccessibleInterface* tableFactory(const QString&, QObject* object) {
    // Null makes Qt ask the next factory, so other objects keep their usual interfaces.
    return object && object == keptTable ? new KeptChildren(keptTable) : nullptr;
}

} // namespace

void keepTableChildren(QQuickItem* table) {
    if (!table)
        return;
    keptTable = table;
    // Consulted before Qt Quick's own factory (the last installed comes first); an interface
    // made for the table already is dropped, so that the next query makes ours.
    QAccessible::installFactory(tableFactory);
    // This query may itself create ours through the factory just installed; the cast spares it.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(table);
        made && !dynamic_cast<KeptChildren*>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

} // namespace simapp

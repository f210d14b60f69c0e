#include "AccessibleItems.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtQuick/private/qaccessiblequickitem_p.h>
#include <QtQuick/private/qaccessiblequickview_p.h>
#include <QtQuick/private/qquickaccessibleattached_p.h>
#include <QtQuick/private/qquickitem_p.h>

namespace pelorin {

namespace {

bool shown(const QObject* object) {
    const auto* item = qobject_cast<const QQuickItem*>(object);
    return item && item->isVisible();
}

// The children that `Base` would list for `self`, less those not shown.
template <class Base> QList<QAccessibleInterface*> shownChildren(const Base& self) {
    QList<QAccessibleInterface*> children;
    const int count = self.Base::childCount();
    for (int i = 0; i < count; ++i)
        if (QAccessibleInterface* child = self.Base::child(i); child && shown(child->object()))
            children << child;
    return children;
}

class ItemAccessible final : public QAccessibleQuickItem {
public:
    explicit ItemAccessible(QQuickItem* item)
        : QAccessibleQuickItem(item) {
        // Qt Quick sends no event when an item is enabled or disabled.
        QObject::connect(item, &QQuickItem::enabledChanged, item, [item] {
            QAccessible::State changed;
            changed.disabled = true;
            changed.focusable = true;
            QAccessibleStateChangeEvent event(item, changed);
            QAccessible::updateAccessibility(&event);
        });
    }

    QAccessible::Role role() const override {
        // Qt Quick reads every text as a label, also one given another role.
        if (auto* attached = QQuickAccessibleAttached::attachedProperties(item());
            attached && attached->role() != QAccessible::NoRole)
            return attached->role();
        return QAccessibleQuickItem::role();
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleQuickItem::state();
        const bool enabled = item()->isEnabled();
        state.disabled = !enabled;
        // Focusable is what the keyboard reaches: not a label, nothing disabled.
        state.focusable =
            enabled && (item()->activeFocusOnTab() || role() == QAccessible::EditableText);
        return state;
    }

    QStringList actionNames() const override {
        if (!acting())
            return {};
        QStringList names = QAccessibleQuickItem::actionNames();
        // The role's own actions and the item's handlers for them are listed apart.
        names.removeDuplicates();
        return names;
    }

    void doAction(const QString& name) override {
        if (acting() && actionNames().contains(name))
            QAccessibleQuickItem::doAction(name);
    }

    // A progress bar shows a value nobody may set, and its name carries it. From Qt 6.11 it has
    // a value interface, for which the bus offers Increase and Decrease, which would set it.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface && role() == QAccessible::ProgressBar)
            return nullptr;
        return QAccessibleQuickItem::interface_cast(type);
    }

    int childCount() const override {
        return int(shownChildren<QAccessibleQuickItem>(*this).size());
    }
    QAccessibleInterface* child(int index) const override {
        return shownChildren<QAccessibleQuickItem>(*this).value(index);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return int(shownChildren<QAccessibleQuickItem>(*this).indexOf(
            const_cast<QAccessibleInterface*>(child)));
    }

private:
    bool acting() const { return item()->isEnabled() && item()->isVisible(); }
};

class WindowAccessible final : public QAccessibleQuickWindow {
public:
    using QAccessibleQuickWindow::QAccessibleQuickWindow;

    int childCount() const override {
        return int(shownChildren<QAccessibleQuickWindow>(*this).size());
    }
    QAccessibleInterface* child(int index) const override {
        return shownChildren<QAccessibleQuickWindow>(*this).value(index);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return int(shownChildren<QAccessibleQuickWindow>(*this).indexOf(
            const_cast<QAccessibleInterface*>(child)));
    }
};

// Asked first for every class an object is made of: answers at the most derived one, before
// Qt Quick's own factory is asked for its base classes.
QAccessibleInterface* makeAccessible(const QString&, QObject* object) {
    if (auto* window = qobject_cast<QQuickWindow*>(object))
        return new WindowAccessible(window);
    auto* item = qobject_cast<QQuickItem*>(object);
    if (!item || !QQuickItemPrivate::get(item)->isAccessible)
        return nullptr;
    return new ItemAccessible(item);
}

} // namespace

void installAccessibleItems() {
    QAccessible::removeFactory(makeAccessible);
    QAccessible::installFactory(makeAccessible);
}

} // namespace pelorin

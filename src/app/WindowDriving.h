#pragma once

#include "EventWait.h"

#include <QQuickItem>

// For the tools that drive the real window from outside (screenshots, benchmarks).
namespace pelorin {

// The first item in `root`'s subtree (depth first) whose objectName is `name`.
inline QQuickItem* findItem(QQuickItem* root, const QString& name) {
    if (!root || root->objectName() == name)
        return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = findItem(child, name))
            return found;
    return nullptr;
}

} // namespace pelorin

/*
 * Keeps a Qt list model in step with a list of windows: update() first removes the rows whose
 * window is gone, then appends rows for new ones, announcing each change to the view around the
 * edit. Each row gets the next number from nextKey_ as its key, so window() still finds the right
 * element after row positions have shifted.
 */
#include "DocumentsModel.h"

#include <algorithm>
#include <unordered_set>

namespace simapp {

void DocumentsModel::update(const std::vector<ax::Element>& windows, const Describe& describe) {
    const std::unordered_set<ax::Element> open(windows.begin(), windows.end());
    // Going backwards keeps the indexes still to be visited valid after an erase.
    for (int i = int(rows_.size()) - 1; i >= 0; --i) {
        if (open.count(rows_[std::size_t(i)].window))
            continue;
        beginRemoveRows({}, i, i);
        rows_.erase(rows_.begin() + i);
        endRemoveRows();
    }
    std::unordered_set<ax::Element> shown;
    for (const Row& row : rows_)
        shown.insert(row.window);
    // New windows must be listed once: shown is not extended in this loop, so a repeated one would
    // get two rows.
    for (const ax::Element& window : windows) {
        if (shown.count(window))
            continue;
        const int at = int(rows_.size());
        beginInsertRows({}, at, at);
        rows_.push_back({window, describe(window), nextKey_++});
        endInsertRows();
    }
}

ax::Element DocumentsModel::window(int key) const {
    const auto row =
        std::find_if(rows_.begin(), rows_.end(), [key](const Row& r) { return r.key == key; });
    return row == rows_.end() ? ax::Element() : row->window;
}

int DocumentsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant DocumentsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(rows_.size()))
        return {};
    const Row& row = rows_[std::size_t(index.row())];
    switch (role) {
    case NameRole:
        return row.document.name;
    case UrlRole:
        return row.document.url;
    case KeyRole:
        return row.key;
    default:
        return {};
    }
}

QHash<int, QByteArray> DocumentsModel::roleNames() const {
    return {{NameRole, "name"}, {UrlRole, "url"}, {KeyRole, "key"}};
}

} // namespace simapp

/*
 * Holds a copy of the items and the selection for a Qt view. update() resets the model when the
 * identifiers differ, and otherwise replaces items in place and signals only the rows that look
 * different.
 */
#include "RowsModel.h"

#include <utility>

namespace simapp {
namespace {

// Order counts: the same identifiers in another order make a different list and lead to a reset.
bool sameRows(const std::vector<sim::Item>& a, const std::vector<sim::Item>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].identifier != b[i].identifier)
            return false;
    return true;
}

// Only the texts the model hands out are compared; a changed length or extension is stored without
// a signal.
bool sameTexts(const sim::Item& a, const sim::Item& b) {
    return a.title == b.title && a.date == b.date && a.kind == b.kind;
}

} // namespace

void RowsModel::update(const std::vector<sim::Item>& items, const QStringList& selected) {
    if (!sameRows(items_, items)) {
        beginResetModel();
        items_ = items;
        selected_ = selected;
        endResetModel();
        return;
    }
    // The new selection must be in place before dataChanged goes out, since a view may read
    // SelectedRole at once. Moving the selection from one row to another signals those two rows
    // only.
    const QStringList before = std::exchange(selected_, selected);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const QString& id = items[i].identifier;
        const bool textChanged = !sameTexts(items_[i], items[i]);
        items_[i] = items[i];
        if (textChanged || before.contains(id) != selected.contains(id))
            emit dataChanged(index(int(i)), index(int(i)));
    }
}

int RowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(items_.size());
}

QVariant RowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const sim::Item& item = items_[std::size_t(index.row())];
    switch (role) {
    case TitleRole:
        return item.title;
    case DateRole:
        return item.date;
    case KindRole:
        return item.kind;
    case IdentifierRole:
        return item.identifier;
    case SelectedRole:
        return selected_.contains(item.identifier);
    default:
        return {};
    }
}

QHash<int, QByteArray> RowsModel::roleNames() const {
    return {{TitleRole, "title"},
            {DateRole, "date"},
            {KindRole, "kind"},
            {IdentifierRole, "identifier"},
            {SelectedRole, "selected"}};
}

} // namespace simapp

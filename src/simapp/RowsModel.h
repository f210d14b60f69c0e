#pragma once

#include "SimLibrary.h"

#include <QAbstractListModel>
#include <QStringList>

namespace simapp {

// The rows of the Team Library table as the window draws them. Rows keep their delegates
// (and so their accessible objects) while the library stays the same; only a different
// library makes new ones.
class RowsModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { TitleRole = Qt::UserRole + 1, DateRole, KindRole, IdentifierRole, SelectedRole };

    using QAbstractListModel::QAbstractListModel;

    void update(const std::vector<sim::Item>& items, const QStringList& selected);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    std::vector<sim::Item> items_;
    QStringList selected_;
};

} // namespace simapp

#pragma once

#include "ax/Element.h"

#include <QAbstractListModel>
#include <functional>
#include <vector>

namespace simapp {

// The open document windows as the simulator lists them. Windows that stay keep their rows,
// so only an opened or closed window makes or drops a delegate: a new document does not
// redraw every window before it.
class DocumentsModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { NameRole = Qt::UserRole + 1, UrlRole, KeyRole };

    struct Document {
        QString name, url;
    };
    using Describe = std::function<Document(const ax::Element& window)>;

    using QAbstractListModel::QAbstractListModel;

    // `windows` in creation order; `describe` is asked only about windows not shown yet.
    void update(const std::vector<ax::Element>& windows, const Describe& describe);
    // The window of the row carrying `key`, or a null element.
    ax::Element window(int key) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    struct Row {
        ax::Element window;
        Document document;
        int key;
    };
    std::vector<Row> rows_;
    int nextKey_ = 1;
};

} // namespace simapp

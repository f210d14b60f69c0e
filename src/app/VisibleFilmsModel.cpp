/*
 * Keeps a snapshot of the source's films and answers the view from it, so what the view reads
 * changes only inside a refresh, together with the matching signal. A refresh fetches a new list,
 * compares it with the snapshot, and either resets the model or updates the changed rows in place.
 */
#include "VisibleFilmsModel.h"

namespace pelorin {

namespace {

// Order matters: ids 1, 2 against 2, 1 differ, which leads to a reset.
bool sameIds(const FilmList& a, const FilmList& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].id != b[i].id)
            return false;
    return true;
}

// Compares the stored fields behind the roles; the detail and chip texts derive from them. A new
// role that reads another field needs it here too, or its changes go unannounced.
bool sameShown(const Film& a, const Film& b) {
    return a.title == b.title && a.date == b.date && a.kind == b.kind && a.selected == b.selected &&
           a.status == b.status;
}

} // namespace

// The source is called at once, so it must be callable and ready here.
VisibleFilmsModel::VisibleFilmsModel(Source source, QObject* parent)
    : QAbstractListModel(parent)
    , source_(std::move(source))
    , rows_(source_()) {}

// A flat list: rows have no children.
int VisibleFilmsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant VisibleFilmsModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Film& f = rows_.at(index.row());
    switch (role) {
    case IdRole:
        return f.id;
    case Qt::DisplayRole:
    case TitleRole:
        return f.title;
    case DateRole:
        return f.date;
    case KindRole:
        return f.kind;
    case SelectedRole:
        return f.selected;
    case StatusRole:
        return f.status;
    case DetailRole:
        return detail(f);
    case ChipRole:
        return chipText(f);
    case ChipFinishedRole:
        return chipFinished(f);
    default:
        return {};
    }
}

QHash<int, QByteArray> VisibleFilmsModel::roleNames() const {
    return {
        {IdRole, "filmId"},     {TitleRole, "title"},       {DateRole, "date"},
        {KindRole, "kind"},     {SelectedRole, "selected"}, {StatusRole, "status"},
        {DetailRole, "detail"}, {ChipRole, "chip"},         {ChipFinishedRole, "chipFinished"},
    };
}

QString VisibleFilmsModel::detail(const Film& film) {
    QStringList parts;
    if (!film.date.isEmpty())
        parts << film.date;
    if (!film.kind.isEmpty())
        parts << film.kind;
    return parts.join(QStringLiteral("  \u2022  "));
}

// Only the displayed text is replaced; the status role still returns the stored value.
QString VisibleFilmsModel::chipText(const Film& film) {
    if (film.status == status::unselected && film.selected)
        return QStringLiteral("選択済み");
    return film.status;
}

// A prefix test, so a status with more text after the word counts as well.
bool VisibleFilmsModel::chipFinished(const Film& film) {
    return film.status.startsWith(QStringLiteral("完了"));
}

void VisibleFilmsModel::refresh() {
    FilmList next = source_();
    if (!sameIds(rows_, next)) {
        beginResetModel();
        rows_ = std::move(next);
        endResetModel();
        return;
    }
    // Announce each run of changed rows once.
    qsizetype i = 0;
    // Equal ids guarantee equal lengths, so one index serves both lists. With rows 1, 2 and 4
    // changed, this announces 1 to 2, then 4 to 4; with none changed, nothing.
    while (i < next.size()) {
        if (sameShown(rows_[i], next[i])) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end + 1 < next.size() && !sameShown(rows_[end + 1], next[end + 1]))
            ++end;
        // The run is stored before the signal, because views read the new values back through
        // data() in response.
        for (qsizetype k = i; k <= end; ++k)
            rows_[k] = next[k];
        emit dataChanged(index(int(i)), index(int(end)));
        i = end + 1;
    }
}

} // namespace pelorin

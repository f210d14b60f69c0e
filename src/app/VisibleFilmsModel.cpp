/*
 * Serves a list view from a snapshot: rows_ holds the films and saved_ the record's entry for
 * each, at the same index. The constructor takes the first snapshot and refresh() each later one;
 * data() reads only the snapshot, so a change in the sources stays unseen until refresh() runs.
 * The two lists must therefore be replaced together, within the signals that tell the view.
 */
#include "VisibleFilmsModel.h"

#include "FilmStatus.h"

namespace pelorin {

namespace {

bool sameIds(const FilmList& a, const FilmList& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].id != b[i].id)
            return false;
    return true;
}

// Compares the fields that data() serves or derives from: detail comes from date and kind, the
// chip from status and selected. A role that reads another field needs it added here, or refresh()
// will not announce its changes.
bool sameShown(const Film& a, const Film& b) {
    return a.title == b.title && a.date == b.date && a.kind == b.kind && a.selected == b.selected &&
           a.status == b.status;
}

bool sameSaved(const SavedRecord::Saved& a, const SavedRecord::Saved& b) {
    return a.path == b.path && a.missing == b.missing;
}

} // namespace

VisibleFilmsModel::VisibleFilmsModel(Source source, QObject* parent)
    : VisibleFilmsModel(std::move(source), {}, parent) {}

// The initialisers depend on the members' declaration order: savedOf() calls savedSource_ and
// reads rows_, so saved_ has to come last.
VisibleFilmsModel::VisibleFilmsModel(Source source, SavedSource saved, QObject* parent)
    : QAbstractListModel(parent)
    , source_(std::move(source))
    , savedSource_(std::move(saved))
    , rows_(source_())
    , saved_(savedOf(rows_)) {}

QList<SavedRecord::Saved> VisibleFilmsModel::savedOf(const FilmList& rows) const {
    QList<SavedRecord::Saved> saved;
    saved.reserve(rows.size());
    // Without a saved source each row still gets a default entry, which keeps the index shared
    // with rows_ valid.
    for (const Film& f : rows)
        saved.append(savedSource_ ? savedSource_(f.id) : SavedRecord::Saved{});
    return saved;
}

int VisibleFilmsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant VisibleFilmsModel::data(const QModelIndex& index, int role) const {
    // Past this check the row is within rows_, and so within saved_ as well.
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
    case SavedPathRole:
        return saved_.at(index.row()).path;
    case SavedMissingRole:
        return saved_.at(index.row()).missing;
    default:
        return {};
    }
}

QHash<int, QByteArray> VisibleFilmsModel::roleNames() const {
    return {
        {IdRole, "filmId"},
        {TitleRole, "title"},
        {DateRole, "date"},
        {KindRole, "kind"},
        {SelectedRole, "selected"},
        {StatusRole, "status"},
        {DetailRole, "detail"},
        {ChipRole, "chip"},
        {ChipFinishedRole, "chipFinished"},
        {SavedPathRole, "savedPath"},
        {SavedMissingRole, "savedMissing"},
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

QString VisibleFilmsModel::chipText(const Film& film) {
    // Only the text shown changes; film.status keeps its value, and chipFinished() judges by that.
    if (statusKind(film) == StatusKind::unselected && film.selected)
        return QStringLiteral("選択済み");
    return film.status;
}

bool VisibleFilmsModel::chipFinished(const Film& film) {
    // Only a text this program does not know is read for its wording: one a later version
    // wrote that tells of a finished item shows as finished.
    const StatusKind kind = statusKind(film);
    return kind == StatusKind::finished ||
           (kind == StatusKind::unknown && film.status.startsWith(QStringLiteral("完了")));
}

void VisibleFilmsModel::refresh() {
    FilmList next = source_();
    QList<SavedRecord::Saved> nextSaved = savedOf(next);
    // Past this branch both snapshots have equal length and order, so one index fits all four
    // lists.
    if (!sameIds(rows_, next)) {
        beginResetModel();
        rows_ = std::move(next);
        saved_ = std::move(nextSaved);
        endResetModel();
        return;
    }
    const auto same = [&](qsizetype k) {
        return sameShown(rows_[k], next[k]) && sameSaved(saved_[k], nextSaved[k]);
    };
    // Announce each run of changed rows once.
    qsizetype i = 0;
    while (i < next.size()) {
        if (same(i)) {
            ++i;
            continue;
        }
        // With rows 1, 2 and 4 changed, the first run ends at 2 and the next is 4 alone: two
        // signals, (1, 2) and (4, 4).
        qsizetype end = i;
        while (end + 1 < next.size() && !same(end + 1))
            ++end;
        // The new values go in before the signal, because a connected view may call data() while
        // it is being emitted.
        for (qsizetype k = i; k <= end; ++k) {
            rows_[k] = next[k];
            saved_[k] = nextSaved[k];
        }
        emit dataChanged(index(int(i)), index(int(end)));
        i = end + 1;
    }
}

} // namespace pelorin

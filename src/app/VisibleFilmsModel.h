#pragma once

#include "Film.h"
#include "SavedRecord.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace pelorin {

// The rows of the item list: the model's visible items, read afresh on every refresh.
// When the same items are shown in the same order only the changed rows are announced, so
// the list redraws them in place and keeps its scroll position; otherwise it resets.
class VisibleFilmsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the shell from the queue model")

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        TitleRole,
        DateRole,
        KindRole,
        SelectedRole,
        StatusRole,
        DetailRole,
        ChipRole,
        ChipFinishedRole,
        SavedPathRole,    // the newest file the record holds for the item, or empty
        SavedMissingRole, // that file was gone when the user asked to see it
    };

    using Source = std::function<FilmList()>;
    using SavedSource = std::function<SavedRecord::Saved(const QString& id)>;

    explicit VisibleFilmsModel(Source source, QObject* parent = nullptr);
    VisibleFilmsModel(Source source, SavedSource saved, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The detail line: date and kind, each left out when empty.
    static QString detail(const Film& film);
    // The status chip's text: a ticked, not yet started item reads "選択済み".
    static QString chipText(const Film& film);
    // Whether the chip is drawn in green; decided from the stored status only.
    static bool chipFinished(const Film& film);

public slots:
    void refresh();

private:
    QList<SavedRecord::Saved> savedOf(const FilmList& rows) const;

    Source source_;
    SavedSource savedSource_;
    FilmList rows_;
    QList<SavedRecord::Saved> saved_; // one per row
};

} // namespace pelorin

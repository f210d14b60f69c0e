/*
 * Builds a library snapshot one row at a time and checks it before handing it back.
 * referenceSnapshot has referenceFilm turn each row into a record, from the texts of its cells and
 * its identifier, and leaves out rows that give none. It throws if no row could be read, if the
 * team changed meanwhile or if two records share an id.
 */
#include "ReferenceSnapshot.h"

#include "Film.h"
#include "TextRules.h"

#include <QSet>
#include <algorithm>

namespace drivertest {

using pelorin::Film;
using pelorin::SCError;
using pelorin::SCUI;

namespace {

const QString roleName = QStringLiteral("AXRole");

// The texts of the cell's static texts and text fields, each once (canonically), joined by one
// space.
QString cellText(const SCUI& ui, const ax::Element& cell) {
    QStringList kept;
    for (const ax::Element& element : ui.walk(cell)) {
        const QString role = ui.string(element, roleName);
        if (role != QLatin1String("AXStaticText") && role != QLatin1String("AXTextField"))
            continue;
        QString text = ui.string(element, QStringLiteral("AXValue"));
        // The title counts only when the value is empty; an element with both gives its value
        // alone.
        if (text.isEmpty())
            text = ui.string(element, QStringLiteral("AXTitle"));
        // Whole texts are compared: "A", "B", "A" gives "A B", but "A" and "A B" are both kept.
        if (!text.isEmpty() && std::none_of(kept.begin(), kept.end(), [&](const QString& k) {
                return pelorin::canonicallyEqual(k, text);
            }))
            kept.append(text);
    }
    return kept.join(u' ');
}

// The first row identifier in the walk's order from the row itself.
std::optional<QString> stableID(const SCUI& ui, const ax::Element& row) {
    for (const ax::Element& element : ui.walk(row)) {
        const QString identifier = ui.string(element, QStringLiteral("AXIdentifier"));
        if (identifier.startsWith(QLatin1String("libraryDataIndicator-")))
            return identifier;
    }
    // A row without such an identifier is no error here; libraryFilm is still called, with
    // nullopt.
    return std::nullopt;
}

} // namespace

std::optional<Film> referenceFilm(const SCUI& ui, const ax::Element& row) {
    QStringList columns;
    // A cell without text still adds an empty string, so the columns after it keep their
    // positions.
    for (const ax::Element& child : ui.children(row))
        if (ui.string(child, roleName) == QLatin1String("AXCell"))
            columns.append(cellText(ui, child));
    return pelorin::libraryFilm(columns, stableID(ui, row));
}

SCUI::Snapshot referenceSnapshot(const SCUI& ui) {
    const ax::Element window = ui.library();
    SCUI::Snapshot result{ui.team(window), {}};
    const auto [table, rows] = ui.rows(window);
    for (const ax::Element& row : rows)
        if (auto record = referenceFilm(ui, row))
            result.films.append(std::move(*record));

    // An empty table is a valid, empty snapshot. Only rows that all fail throw; one readable row
    // is enough.
    if (!rows.empty() && result.films.isEmpty())
        throw SCError::libraryStructure(
            QStringLiteral("一覧は見つかりましたが項目を読み取れません（") +
            QString::number(rows.size()) +
            QStringLiteral("行）。Sportscodeのバージョンと画面の表示形式を確認して"
                           "ください。"));
    // Must come after the last row is read, since the first reading of the team was taken before
    // the rows.
    if (!pelorin::canonicallyEqual(ui.team(window), result.team))
        throw SCError(QStringLiteral("読み込み中にチームが変わりました。再読込してください。"));
    QSet<QString> ids;
    for (const Film& record : result.films) {
        // Ids are compared in normalized form, so two spellings of the same accented text count as
        // duplicates.
        if (ids.contains(pelorin::nfc(record.id)))
            throw SCError(QStringLiteral("同じ識別情報の項目が複数あります。Sportscodeの検索で"
                                         "対象を絞り込んでください。"));
        ids.insert(pelorin::nfc(record.id));
    }
    return result;
}

} // namespace drivertest

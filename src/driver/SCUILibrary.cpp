/*
 * Finds the library window and turns its table rows into film records. library() picks the window,
 * rows() the table and its rows, and readRow() or readRows() supply the texts that libraryFilm()
 * makes a record from. snapshot() runs the whole sequence and rejects a result that is empty
 * despite rows, mixes teams or repeats an identifier.
 */
#include "RowWalk.h"
#include "SCNames.h"
#include "SCUI.h"
#include "TextRules.h"

#include <QSet>

namespace pelorin {

namespace {

// A row gave no record: whether it still looks like an item.
bool looksLikeItem(const RowTexts& texts) {
    return !texts.columns.isEmpty() || texts.stableID.has_value();
}

} // namespace

bool SCUI::isLibraryTitle(const QString& title) {
    for (const QString& name : {QStringLiteral("Team Library"), QStringLiteral("チームライブラリ"),
                                QStringLiteral("チームライブラリー")})
        if (canonicallyEqual(title, name))
            return true;
    return false;
}

ax::Element SCUI::library() const {
    const auto isSwitcher = [this](const ax::Element& e) {
        return string(e, ax::attr::identifier) == sc::teamSwitcherID;
    };
    for (const ax::Element& window : windows()) {
        // Ordered from cheap to costly: identifier and title take a request each, while find() may
        // walk much of the window and runs when both fail.
        if (string(window, ax::attr::identifier) == QLatin1String("HudlLibraryWindowController") ||
            isLibraryTitle(string(window, ax::attr::title)) || find(window, isSwitcher))
            return window;
    }
    throw SCError::libraryStructure(
        QStringLiteral("Sportscodeの File → Open from Hudl からTeam "
                       "Libraryを開き、① 一覧を読み込むを押してください。"));
}

QString SCUI::team(const ax::Element& window) const {
    const auto switcher = find(window, [this](const ax::Element& e) {
        return string(e, ax::attr::identifier) == sc::teamSwitcherID;
    });
    if (!switcher)
        return {};
    QString value = string(*switcher, ax::attr::value);
    // The title stands in when the value is absent, empty or not text.
    return value.isEmpty() ? string(*switcher, ax::attr::title) : value;
}

std::pair<ax::Element, SCUI::Elements> SCUI::rows(const ax::Element& window) const {
    const auto table = find(window, [this](const ax::Element& e) {
        return ax::isTableRole(string(e, ax::attr::role));
    });
    if (!table)
        throw SCError::libraryStructure(QStringLiteral("Team Libraryの項目一覧を読み取れません。"));
    Elements rows = children(*table, ax::attr::rows);
    // Falls back to direct children with the row role when the rows attribute gives nothing. A
    // table without rows yields an empty list, not an error; just a missing table throws.
    if (rows.empty())
        for (const ax::Element& child : children(*table))
            if (string(child, ax::attr::role) == ax::role::row)
                rows.push_back(child);
    return {*table, std::move(rows)};
}

// One walk of the row, each element asked once for everything the row's texts need.
std::optional<Film> SCUI::film(const ax::Element& row) const {
    const RowTexts texts = readRow(*this, row);
    return libraryFilm(texts.columns, texts.stableID);
}

std::vector<std::optional<Film>> SCUI::films(const Elements& rows) const {
    std::vector<std::optional<Film>> found;
    found.reserve(rows.size());
    // One entry per row in the same order, empty where no record came out, because start() matches
    // records[i] to rowElements[i].
    for (const RowTexts& texts : readRows(*this, rows))
        found.push_back(libraryFilm(texts.columns, texts.stableID));
    return found;
}

bool SCUI::offers(const ax::Element& element, const QString& action) const {
    QStringList names;
    const ax::ErrorCode code = platform_->copyActionNames(element, names);
    // A lost answer throws instead of reading as "not offered", which would make snapshot() skip
    // the scroll and miscount the row.
    if (lostAnswer(code))
        throw connectionError(code);
    return code == ax::success && names.contains(action);
}

SCUI::Snapshot SCUI::snapshot() const {
    const ax::Element window = library();
    // The team is read before the rows and again after them, so that a switch in between can be
    // noticed.
    Snapshot result{team(window), {}};
    const auto [table, rowElements] = rows(window);
    const std::vector<RowTexts> texts = readRows(*this, rowElements);
    for (std::size_t i = 0; i < rowElements.size(); ++i) {
        std::optional<Film> record = libraryFilm(texts[i].columns, texts[i].stableID);
        bool unreadable = !record && looksLikeItem(texts[i]);
        // Some tables fill a row's cells only once it has been in view.
        if (!record && offers(rowElements[i], ax::action::scrollToVisible) &&
            platform_->performAction(rowElements[i], ax::action::scrollToVisible) == ax::success) {
            // Read again after the scroll, for this row alone; rows that gave a record at first
            // are not scrolled.
            const RowTexts again = readRow(*this, rowElements[i]);
            record = libraryFilm(again.columns, again.stableID);
            // Either reading is enough to count the row: one with cells at first and none after
            // the scroll is still unreadable.
            unreadable = !record && (unreadable || looksLikeItem(again));
        }
        if (record)
            result.films.append(std::move(*record));
        else if (unreadable)
            ++result.unreadableRows;
    }

    // An empty table passes as an empty library. Rows without a single record fail, so an
    // unreadable list is not shown as an empty one.
    if (!rowElements.empty() && result.films.isEmpty())
        throw SCError::libraryStructure(
            QStringLiteral("一覧は見つかりましたが項目を読み取れません（") +
            QString::number(rowElements.size()) +
            QStringLiteral("行）。Sportscodeのバージョンと画面の表示形式を確認して"
                           "ください。"));
    // Compared after the last row has been read, because rows read across a switch could belong to
    // two teams.
    if (!canonicallyEqual(team(window), result.team))
        throw SCError(QStringLiteral("読み込み中にチームが変わりました。再読込してください。"));
    QSet<QString> ids;
    ids.reserve(result.films.size());
    for (const Film& record : result.films) {
        // Normalised so that two spellings of the same characters count as one identifier. start()
        // compares identifiers canonically and needs exactly one match, so a duplicate could not
        // be downloaded.
        const QString id = nfc(record.id);
        if (ids.contains(id))
            throw SCError(QStringLiteral("同じ識別情報の項目が複数あります。Sportscodeの検索で"
                                         "対象を絞り込んでください。"));
        ids.insert(id);
    }
    return result;
}

} // namespace pelorin

/*
 * Presses controls and starts a download. start() finds the library window, selects the one row
 * that holds the item, reads the selection back and then presses the button that downloadButton()
 * finds. The steps must keep this order, since the button acts on whatever is selected.
 */
#include "SCUI.h"
#include "TextRules.h"

namespace pelorin {

SCError pressFailure() {
    return SCError(
        QStringLiteral("Sportscodeのボタンを操作できませんでした。画面を確認してください。"),
        SCError::Kind::press);
}

void SCUI::press(const ax::Element& element) const {
    // A disabled element is refused before anything is sent. A time-out counts as failure here,
    // unlike in pressAnsweredLate().
    if (!enabled(element) || platform_->performAction(element, ax::action::press) != ax::success)
        throw pressFailure();
}

SCUI::Pressed SCUI::pressAnsweredLate(const ax::Element& element) const {
    if (!enabled(element))
        throw pressFailure();
    switch (platform_->performAction(element, ax::action::press)) {
    case ax::success:
        return Pressed::confirmed;
    case ax::errorCannotComplete:
        return Pressed::unconfirmed;
    default:
        throw pressFailure();
    }
}

std::optional<ax::Element> SCUI::downloadButton(const ax::Element& window) const {
    return find(window, [this](const ax::Element& e) {
        // The role is compared first, so titles are asked of buttons alone.
        return string(e, ax::attr::role) == ax::role::button &&
               isDownloadLabel(string(e, ax::attr::title));
    });
}

// Selects the item's row, checks that Sportscode holds exactly that selection and presses
// Download; every check comes before the step it guards, so Download is never pressed for
// another item.
SCUI::Started SCUI::start(const Film& item, const QString& expectedTeam,
                          const std::function<void()>& beforePress) const {
    const std::int32_t pid = connection().pid;
    const ax::Element window = library();
    if (!canonicallyEqual(team(window), expectedTeam))
        throw SCError(QStringLiteral("チームが変更されました。一覧を読み直してください。"));

    const auto [table, rowElements] = rows(window);
    const auto isItem = [&](const std::optional<Film>& record) {
        return record && canonicallyEqual(record->id, item.id);
    };
    Elements matches;
    const std::vector<std::optional<Film>> records = films(rowElements);
    for (std::size_t i = 0; i < rowElements.size(); ++i)
        if (isItem(records[i]))
            matches.push_back(rowElements[i]);
    // No match and several matches are both refused, so the selection set below holds exactly one
    // row.
    if (matches.size() != 1)
        throw SCError(QStringLiteral("対象項目が一覧にありません。一覧を読み直してください：") +
                      item.title);

    if (platform_->setAttributeValue(table, ax::attr::selectedRows, matches) != ax::success)
        throw SCError(QStringLiteral("Sportscodeで項目を選択できませんでした。"));
    // A successful set is not taken as proof: the selection is read back and its record compared
    // by identifier, not by element.
    const Elements selected = children(table, ax::attr::selectedRows);
    if (selected.size() != 1 || !isItem(film(selected.front())))
        throw SCError(QStringLiteral("選択した項目を確認できないため停止しました。"));

    const auto button = downloadButton(window);
    if (!button)
        throw SCError::libraryStructure(QStringLiteral("Downloadボタンが見つかりません。"));
    // Comes after the last check in this method, yet pressAnsweredLate() can still refuse a
    // disabled button, so the callback does not prove that a press was sent.
    if (beforePress)
        beforePress();
    return {window, pressAnsweredLate(*button), pid};
}

} // namespace pelorin

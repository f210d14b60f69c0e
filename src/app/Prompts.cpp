/*
 * Shows the updater's messages as message boxes built afresh for each call. Running a box spins a
 * nested event loop, so the caller waits for the answer while timers and other events are still
 * delivered.
 */
#include "Prompts.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTextDocument>

namespace pelorin {

void MessageBoxPrompts::showUpToDate(const QString& version) {
    QMessageBox box(QMessageBox::Information, QStringLiteral("Pelorin"),
                    QStringLiteral("最新の状態です"), QMessageBox::Ok);
    box.setInformativeText(
        QStringLiteral("Pelorin %1 は現在提供されている最新のバージョンです。").arg(version));
    box.exec();
}

update::UpdatePrompts::Choice MessageBoxPrompts::offerUpdate(const QString& version,
                                                             const QString& notes) {
    QMessageBox box(QMessageBox::Information, QStringLiteral("Pelorin"),
                    QStringLiteral("新しいバージョン %1 があります").arg(version));
    // Plain text keeps a version containing markup characters from being read as rich text.
    box.setTextFormat(Qt::PlainText);
    // The notes are shown as written: never as markup, never with links.
    box.setInformativeText(Qt::convertFromPlainText(notes));
    QPushButton* install = box.addButton(QStringLiteral("インストール"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("後で"), QMessageBox::RejectRole);
    // Return accepts the update.
    box.setDefaultButton(install);
    box.exec();
    // Only the install button counts as consent; closing the box by any other way, Escape
    // included, yields Later.
    return box.clickedButton() == install ? Choice::Install : Choice::Later;
}

void MessageBoxPrompts::showError(const QString& description) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Pelorin"),
                    QStringLiteral("アップデートできませんでした"), QMessageBox::Ok);
    box.setInformativeText(description);
    box.exec();
}

// Unlike the update messages above, both texts come from the caller, and there is nothing to
// choose, so no result is returned.
void MessageBoxPrompts::alert(const QString& message, const QString& informative) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Pelorin"), message, QMessageBox::Ok);
    box.setInformativeText(informative);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
}

} // namespace pelorin

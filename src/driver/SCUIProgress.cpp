#include "FileName.h"
#include "SCNames.h"
#include "SCUI.h"
#include "TextRules.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace pelorin {

namespace {

// One member per file however its path was spelled ("." and ".." segments, trailing slash).
QUrl standardised(const QUrl& url) {
    return QUrl::fromLocalFile(QDir::cleanPath(url.toLocalFile()));
}

// A title or a saved file's name without its last extension, normalised, with "/" and ":"
// read as one character: a file name cannot hold "/", so the desktop stores a title's "/" as
// ":" (and shows it back as "/"), while a title's ":" stays ":". Nothing else is folded.
QString comparable(const QString& text) {
    QString name = normalizedLibraryTitle(text);
    name.replace(u'/', u':');
    return name;
}

QString savedBaseName(const QUrl& url) {
    return deletingPathExtension(QFileInfo(url.toLocalFile()).fileName());
}

} // namespace

SCUI::Progress SCUI::progress() const {
    Elements collected;
    for (const ax::Element& window : windows()) {
        Elements found = walk(window, {.skipTables = true});
        collected.insert(collected.end(), found.begin(), found.end());
    }
    return progressAmong(collected);
}

// The download's sheet and its alerts hang on the Team Library window, so reading that window
// alone gives what reading every window gives, at a cost that does not grow with the document
// windows piling up beside it. A window that has gone is read the long way, which tells why; an
// application that does not answer stops the reading as reading every window would.
SCUI::Progress SCUI::progressIn(const ax::Element& window, std::int32_t pid) const {
    const std::int32_t running = connection().pid;
    const ax::ErrorCode code = platform_->copyAttributeValue(window, ax::attr::role).code;
    if (code == ax::errorCannotComplete) // no answer: the application hangs, as windows() finds
        throw connectionError(code);
    if (code != ax::success && pid != 0 && running != pid)
        throw SCError::unreachable(
            QStringLiteral("Sportscodeが再起動されたため、ダウンロード中の項目を確認できません。"));
    if (code != ax::success)
        return progress();
    return progressAmong(walk(window, {.skipTables = true}));
}

SCUI::Progress SCUI::progressAmong(const Elements& collected) const {
    const auto firstIdentified = [&](const QString& identifier) -> std::optional<ax::Element> {
        for (const ax::Element& element : collected)
            if (string(element, ax::attr::identifier) == identifier)
                return element;
        return std::nullopt;
    };

    Progress result;
    if (const auto indicator = firstIdentified(QStringLiteral("downloadProgress"))) {
        result.exists = true;
        const ax::Value value = attribute(*indicator, ax::attr::value);
        if (auto* number = std::get_if<double>(&value))
            result.value = *number;
    }
    if (const auto title = firstIdentified(QStringLiteral("title")))
        result.title = string(*title, ax::attr::value);
    if (const auto information = firstIdentified(QStringLiteral("information")))
        result.information = string(*information, ax::attr::value);
    result.alert = std::any_of(collected.begin(), collected.end(), [&](const ax::Element& e) {
        return string(e, ax::attr::role) == ax::role::sheet &&
               string(e, ax::attr::description) == sc::alertDescription;
    });
    for (const ax::Element& element : collected)
        if (string(element, ax::attr::identifier) == QLatin1String("open") && enabled(element)) {
            result.open = element;
            break;
        }
    return result;
}

// Read in one batch: the windows pile up, one for each saved file.
SCUI::UrlSet SCUI::documentURLs() const {
    const Elements all = windows();
    const auto readings = readingsOfEach(all, documentNames());
    UrlSet urls;
    for (const std::vector<ax::Reading>& of : readings)
        urls.unite(documentURLsAmong(of));
    return urls;
}

SCUI::UrlSet SCUI::documentURLsOf(const ax::Element& window) const {
    std::vector<ax::Reading> of;
    for (const QString& name : documentNames())
        of.push_back(platform_->copyAttributeValue(window, name));
    return documentURLsAmong(of);
}

QStringList SCUI::documentNames() {
    return {ax::attr::document, ax::attr::url};
}

SCUI::UrlSet SCUI::documentURLsAmong(const std::vector<ax::Reading>& readings) const {
    UrlSet urls;
    for (const ax::Reading& reading : readings) {
        const ax::Value value = valueOf(reading);
        if (auto* url = std::get_if<QUrl>(&value); url && url->isLocalFile()) {
            urls.insert(standardised(*url));
        } else if (auto* text = std::get_if<QString>(&value)) {
            const QUrl parsed(*text);
            if (parsed.isValid() && parsed.isLocalFile())
                urls.insert(standardised(parsed));
        }
    }
    return urls;
}

// Only a window that was not among `before` (compared as elements) and that shows `file` is
// closed, so a document the user had open before the item's download is never touched.
bool SCUI::closeNewDocument(const QUrl& file, const Elements& before) const {
    const QUrl wanted = file.isLocalFile() ? standardised(file) : file;
    for (const ax::Element& window : windows()) {
        if (std::find(before.begin(), before.end(), window) != before.end() ||
            !documentURLsOf(window).contains(wanted))
            continue;
        const ax::Value button = attribute(window, ax::attr::closeButton);
        const auto* close = std::get_if<ax::Element>(&button);
        if (!close)
            return false;
        if (pressAnsweredLate(*close) == Pressed::unconfirmed) {
            const Elements after = windows();
            if (std::find(after.begin(), after.end(), window) != after.end())
                throw pressFailure();
        }
        return true;
    }
    return false;
}

std::optional<QUrl> SCUI::newDocumentFor(const QString& title, const UrlSet& previouslyOpen) const {
    UrlSet earlier;
    for (const QUrl& url : previouslyOpen)
        earlier.insert(url.isLocalFile() ? standardised(url) : url);

    const QString wanted = comparable(title);
    std::vector<QUrl> matches;
    for (const QUrl& url : documentURLs())
        if (!earlier.contains(url) && comparable(savedBaseName(url)) == wanted)
            matches.push_back(url);

    if (matches.size() > 1)
        throw SCError(
            QStringLiteral("保存先が複数見つかりました。拡張子の設定を確認してください。"));
    if (matches.empty())
        return std::nullopt;
    return matches.front();
}

std::optional<QUrl> SCUI::finishFile(const QString& title, const UrlSet& previouslyOpen) const {
    const std::optional<QUrl> file = newDocumentFor(title, previouslyOpen);
    if (file)
        hideDownloadedExtension(*file, *flag_);
    return file;
}

} // namespace pelorin

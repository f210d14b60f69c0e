#pragma once

#include "ExtensionHider.h"
#include "Film.h"
#include "SCError.h"
#include "ax/Names.h"
#include "ax/Platform.h"

#include <QSet>
#include <QUrl>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace pelorin {

// "Sportscodeへの接続に失敗しました（AX <code>）…": Sportscode did not answer, or went away.
SCError connectionError(ax::ErrorCode code);
// "Sportscodeが応答しません。…": Sportscode is there but answers nothing within the time-out.
SCError notAnswering();
// "Sportscodeのボタンを操作できませんでした。…": a press that failed, or did nothing.
SCError pressFailure();

// How SCUI::walk() goes down the tree.
struct WalkOptions {
    // A table's own element is returned, its contents are not read.
    bool skipTables = false;
};

// Operates Sportscode through the accessibility port. Every call reads the application afresh:
// nothing read is kept. It holds the port and the extension flag it hides saved files with, both
// given by whoever builds it and outliving it.
//
// Every reader follows one rule: a value that is not there ("no value", "attribute
// unsupported", or an answer the backend refused or could not make sense of) reads as absent
// (empty text, empty list, false); a lost answer (a time-out, a vanished element) throws
// connectionError(), so that a reading cut short never passes for a whole one.
class SCUI {
public:
    using Elements = std::vector<ax::Element>;
    using UrlSet = QSet<QUrl>;

    struct Snapshot {
        QString team;
        FilmList films;
        // Rows that look like items (they have cells or an identifier) but gave no record.
        int unreadableRows = 0;
    };

    struct Progress {
        std::optional<double> value;
        QString title;
        QString information;
        bool alert = false;
        std::optional<ax::Element> open;
        bool exists = false;
    };

    static inline const QString bundleID = QStringLiteral("com.hudl.Sportscode64");

    SCUI(ax::Platform& platform, ExtensionFlag& flag);

    ax::Platform& platform() const { return *platform_; }

    // A time-out or a vanished element: the answer is lost, not absent.
    static bool lostAnswer(ax::ErrorCode code);
    // The readers' rule applied to one reading: its value; absent for any failure but a lost
    // answer, which throws connectionError().
    static ax::Value valueOf(ax::Reading reading);

    ax::Value attribute(const ax::Element& element, const QString& name) const;
    QString string(const ax::Element& element, const QString& name) const;
    // Several attributes of one element in one request, one reading per name (a failed one holds
    // no value, and its code); the caller reads with valueOf() those it uses, so an attribute
    // asked for but not needed loses nothing when its answer is lost.
    std::vector<ax::Reading> readings(const ax::Element& element, const QStringList& names) const;
    // The same attributes of several elements, their requests in flight together where the
    // platform allows.
    std::vector<std::vector<ax::Reading>> readingsOfEach(const Elements& elements,
                                                         const QStringList& names) const;
    Elements children(const ax::Element& element, const QString& name = ax::attr::children) const;
    bool enabled(const ax::Element& element) const;
    // Whether the element lists the action.
    bool offers(const ax::Element& element, const QString& action) const;

    // Bounded breadth-first searches.
    Elements walk(const ax::Element& root, WalkOptions options = {}) const;
    std::optional<ax::Element> find(const ax::Element& root,
                                    const std::function<bool(const ax::Element&)>& test) const;

    ax::Element app() const;
    // The application's version as the platform tells it; empty when it cannot.
    QString applicationVersion(std::int32_t pid) const;
    Elements windows() const;

    // Team Library.
    static bool isLibraryTitle(const QString& title);
    ax::Element library() const;
    QString team(const ax::Element& window) const;
    std::pair<ax::Element, Elements> rows(const ax::Element& window) const;
    std::optional<Film> film(const ax::Element& row) const;
    // Each row as film() reads it, the rows read together; the first failing row's error.
    std::vector<std::optional<Film>> films(const Elements& rows) const;
    Snapshot snapshot() const;

    // Downloading.
    void press(const ax::Element& element) const;
    // The Download button, found by its label.
    std::optional<ax::Element> downloadButton(const ax::Element& window) const;
    // AppKit applications often perform a press that opens a sheet, a modal or a document and
    // answer it only after the messaging time-out. For those presses (Download, open, a
    // document window's close button) that code means sent, not confirmed: the next reading
    // decides whether it took. A disabled button and every other code fail as press() does.
    enum class Pressed { confirmed, unconfirmed };
    Pressed pressAnsweredLate(const ax::Element& element) const;
    struct Started {
        ax::Element window; // the Team Library window Download was pressed in
        Pressed press = Pressed::confirmed;
        std::int32_t pid = 0; // the process that showed it
    };
    // `beforePress` is told just before the press is sent: a failure after it may have started
    // the download all the same.
    Started start(const Film& film, const QString& expectedTeam,
                  const std::function<void()>& beforePress = {}) const;

    // Progress sheet and saved files.
    // The progress sheet, read in every window.
    Progress progress() const;
    // The same, read in the Team Library window that start() returned. With the pid start()
    // returned, a window that has gone with its process fails as Sportscode being unreachable:
    // the application was started again, and nothing of the download can be read any more.
    Progress progressIn(const ax::Element& libraryWindow, std::int32_t pid = 0) const;
    UrlSet documentURLs() const;
    UrlSet documentURLsOf(const ax::Element& window) const;
    // Presses the close button of the window showing `file` that is not among `before`;
    // false when there is none (or it has no close button). A press answered late counts
    // when the window is gone at the next reading.
    bool closeNewDocument(const QUrl& file, const Elements& before) const;
    // The one document shown since `previouslyOpen` whose file is named after the item (its
    // title and the file's name compared as normalizedLibraryTitle() reads them); several are
    // refused. Reads only, so that a replayed tree answers it without the files.
    std::optional<QUrl> newDocumentFor(const QString& title, const UrlSet& previouslyOpen) const;
    // The same document, its file's extension hidden.
    std::optional<QUrl> finishFile(const QString& title, const UrlSet& previouslyOpen) const;

    // The permission prompt and the accessibility settings pane.
    void requestPermission() const;

private:
    struct Connection {
        ax::Element application;
        std::int32_t pid = 0;
    };
    Connection connection() const;
    // The walk's visit: each element returned together with the role read while expanding it,
    // so that callers filtering by role need not ask for it a second time.
    using Visit = std::function<void(const ax::Element& element, const QString& role)>;
    void visitWalk(const ax::Element& root, WalkOptions options, const Visit& visit) const;
    Progress progressAmong(const Elements& collected) const;
    static QStringList documentNames();
    UrlSet documentURLsAmong(const std::vector<ax::Reading>& readings) const;

    ax::Platform* platform_;
    ExtensionFlag* flag_;
};

} // namespace pelorin

#pragma once

#include "Clock.h"
#include "SimFaults.h"
#include "SimLayout.h"
#include "SimLibrary.h"
#include "SimTransfer.h"
#include "ax/MemoryTree.h"
#include "ax/Names.h"

#include <QHash>
#include <QMap>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace sim {

inline const QString bundleID = QStringLiteral("com.hudl.Sportscode64");

// The video-analysis application as its accessibility interface shows it: the behaviour the
// driver meets on the desktop, on an in-memory element tree. It is the program's Linux
// default (demo library, system clock) and the tests' peer (manual clock, fault knobs).
//
// What it shows:
//   application (pid, "AXWindows", "AXFocusedWindow", "AXMainWindow", children)
//   └ Team Library window ("HudlLibraryWindowController", "Team Library"; see Layout)
//     ├ toolbar └ team switcher "hudlLibraryTeamSwitcher" (team in "AXValue" or "AXTitle")
//     ├ scroll area └ table: rows ("AXRows"), columns, header, "AXSelectedRows"
//     │   └ row └ cells (title, date, kind) └ static texts / text fields, and an image
//     │           identified "libraryDataIndicator-…"
//     ├ Download button
//     └ "AXSheets": the progress sheet ("downloadProgress", "title", "information", "open")
//       and alert sheets ("AXDescription" "alert")
//   └ one document window per saved file, naming it in "AXDocument" (or "AXURL"), with its
//     close button ("AXCloseButton", also among its children)
//
// How it behaves:
//   - Setting the table's "AXSelectedRows" selects rows (see Faults::selection).
//   - Pressing Download with one row selected starts that item's transfer; its sheet's value
//     moves with the clock over Item::seconds; at 1 the open control becomes enabled.
//     Pressing Download while a sheet is shown is refused; otherwise a press that does not
//     start a transfer (no single selection, a transfer pending) succeeds and does nothing.
//   - Pressing open closes the sheet, writes the file title + "." + extension into the
//     download folder and shows its document window (see Faults for delays and failures).
//   - Every state that depends on time is computed from the clock when the application is
//     asked anything, so a test moves transfers by advancing its ManualClock, and the
//     program's default needs no timer of its own: its SystemClock is enough.
//   - Pressing a document window's close button closes that window; the file stays.
//
// Test API (every member is thread-safe: the simulator's own state sits behind its mutex, the
// element tree behind the tree's):
//   sim.addItem({"Match A", "2024/05/01"})      → identifier; also insertItem, removeItem,
//   sim.changeItem(id, item), sim.load(library), sim.switchTeam("B")
//   sim.faults().stallAt = 0.1 …                  knobs of SimFaults.h (set them while no
//                                                 other thread is inside the simulator)
//   sim.setAttributeError(Part::Table, "AXRows", -25204), sim.setAttributeTimeout(…),
//   sim.setActionError(Part::DownloadButton, code)
//   sim.afterReads(Part::TeamSwitcher, "AXValue", 1, [&] { sim.switchTeam("B"); })
//                                                 runs once, after the n-th such read
//   sim.quit(), sim.launch(), sim.setTrusted(false), sim.setPromptGrants(true),
//   sim.setVersion("14.3.2 (14320)")
//   sim.setDownloadEnabled(false), sim.showAlert(text), sim.dismissAlert(),
//   sim.closeDocuments()
//   sim.downloadPresses(), sim.selectedItems(), sim.savedFiles(), sim.elements(Part)
//   sim.tree()                                    request counters and delays
class Sportscode final : public ax::Platform {
public:
    static constexpr std::int32_t firstPid = 4242;

    // Each Download press the button took (enabled, no action fault), with the rows selected
    // at that moment.
    struct DownloadPress {
        pelorin::TimePoint at;
        QStringList selected; // item identifiers
        QString started;      // the item whose transfer started; empty when none did
    };

    // Starts running, trusted, with an empty library of Library{}.team.
    Sportscode(const pelorin::Clock& clock, QString downloadFolder, Layout layout = {});
    ~Sportscode() override;
    Sportscode(const Sportscode&) = delete;
    Sportscode& operator=(const Sportscode&) = delete;

    ax::Platform& platform() { return *this; }
    ax::MemoryTree& tree() { return tree_; }
    QString downloadFolder() const { return folder_; }

    // ---- the library ----------------------------------------------------------------------
    // Stores the library under its team and shows it.
    void load(const Library& library);
    // Adds an item to the shown team's table (at the end, or before row `index`); returns
    // its identifier.
    QString addItem(Item item);
    QString insertItem(int index, Item item);
    void removeItem(const QString& identifier);
    // New cell texts (and transfer settings) on the same row element.
    void changeItem(const QString& identifier, Item item);
    // Shows another team's library (empty when the team is new); the selection is cleared.
    void switchTeam(const QString& team);
    QString team() const;
    std::vector<Item> items() const;

    // ---- the application ------------------------------------------------------------------
    // Quitting drops every element (old handles answer errorInvalidElement) and any
    // transfer; launching again builds the interface afresh under a new pid.
    void quit();
    void launch();
    bool isRunning() const;
    std::int32_t currentPid() const;
    // The version the application reports (the simulator's own by default); empty: none. It
    // holds across launches.
    void setVersion(const QString& version);
    void setTrusted(bool trusted);
    // Whether the permission prompt grants the permission (as the user would).
    void setPromptGrants(bool grants);
    void setDownloadEnabled(bool enabled);
    // An alert sheet on the Team Library window, outside any transfer.
    void showAlert(const QString& text);
    void dismissAlert();
    // Closes every document window (the saved files stay).
    void closeDocuments();
    // Saves `count` files of earlier work and shows a document window for each, as a session
    // that has been saving for hours would.
    void openDocuments(int count);

    // ---- faults and hooks -----------------------------------------------------------------
    Faults& faults() { return faults_; }
    // Reads of `attribute` on every element of `part` (present and future) give `code`;
    // success (0) removes the fault.
    void setAttributeError(Part part, const QString& attribute, ax::ErrorCode code);
    // Reads time out: errorCannotComplete, counted as the messaging time-out's delay.
    void setAttributeTimeout(Part part, const QString& attribute);
    // "AXPress" on that part gives `code` and does nothing; success removes the fault.
    void setActionError(Part part, ax::ErrorCode code);
    // Runs `action` once, right after the `count`-th read of `attribute` on elements of
    // `part` (counted from now); the action may change the simulator.
    void afterReads(Part part, const QString& attribute, int count, std::function<void()> action);

    // ---- observation ----------------------------------------------------------------------
    // The logs keep the most recent logLimit entries at least, so hours of use stay flat.
    static constexpr std::size_t logLimit = 1024;
    std::vector<DownloadPress> downloadPresses() const;
    QStringList selectedItems() const;
    // Paths of the files saved so far, in order.
    QStringList savedFiles() const;
    // The live elements of a part, in creation order.
    std::vector<ax::Element> elements(Part part) const;
    // The transfer under way, as it shows now.
    std::optional<TransferView> transfer() const;

    // ---- the port -------------------------------------------------------------------------
    bool isProcessTrusted() override;
    void promptForTrust() override;
    std::vector<std::int32_t> runningApplications(const QString& bundleID) override;
    ax::Element applicationElement(std::int32_t pid) override;
    ax::ErrorCode applicationVersion(std::int32_t pid, QString& version) override;
    void setMessagingTimeout(const ax::Element& application, double seconds) override;
    ax::Reading copyAttributeValue(const ax::Element& element, const QString& attribute) override;
    std::vector<ax::Reading> copyMultipleAttributeValues(const ax::Element& element,
                                                         const QStringList& attributes) override;
    ax::ErrorCode attributeValueCount(const ax::Element& element, const QString& attribute,
                                      std::int64_t& count) override;
    ax::ErrorCode copyAttributeNames(const ax::Element& element, QStringList& names) override;
    ax::ErrorCode pid(const ax::Element& element, std::int32_t& pid) override;
    ax::ErrorCode setAttributeValue(const ax::Element& element, const QString& attribute,
                                    const ax::Value& value) override;
    ax::ErrorCode performAction(const ax::Element& element, const QString& action) override;
    ax::ErrorCode copyActionNames(const ax::Element& element, QStringList& names) override;
    void openAccessibilitySettings() override;

private:
    using Lock = std::lock_guard<std::recursive_mutex>;
    struct Row {
        QString identifier;
        ax::Element element;
    };
    struct AttributeFault {
        Part part;
        QString attribute;
        ax::ErrorCode code;
        bool timeout;
    };
    struct Trigger {
        Part part;
        QString attribute;
        int remaining;
        std::function<void()> action;
    };
    struct Document {
        QString path;
        ax::Element window;
    };

    // Building (SportscodeTree.cpp).
    ax::Element make(Part part, ax::MemoryTree::Attributes attributes);
    ax::Element child(const ax::Element& parent, Part part, ax::MemoryTree::Attributes attributes);
    void put(const ax::Element& element, const QString& attribute, ax::Value value);
    void drop(const ax::Element& element);
    void applyFaults(const ax::Element& element, Part part);
    void build();
    void buildLibraryWindow();
    ax::Element makeRow(const Item& item);
    void fillRow(const ax::Element& row, const Item& item);
    void rebuildRows();
    void refreshTable();
    void refreshWindows();
    void refreshSheets();
    void refreshDownload();
    bool downloadShownEnabled() const;
    void buildSidebar();
    std::vector<Item>& shownItems();
    Item* findItem(const QString& identifier);

    // Behaviour (SportscodeBehaviour.cpp).
    void sync();
    void showTransfer(const TransferView& view);
    void removeProgressSheet();
    void showTransferAlert(bool shown);
    // An alert sheet telling `message`, its OK button pressable.
    ax::Element makeAlertSheet(const QString& message);
    void saveFiles(const Item& item);
    ax::ErrorCode selectRows(const ax::Value& requested);
    ax::ErrorCode pressDownload();
    ax::ErrorCode pressOpen();
    ax::ErrorCode pressAlertButton(const ax::Element& alert);
    ax::ErrorCode closeDocument(const ax::Element& window);
    std::optional<ax::ErrorCode> actionError(Part part) const;
    // What a press that was performed answers, given how long its answer takes.
    ax::ErrorCode answerAfter(double seconds) const;
    void noteRead(const ax::Element& element, const QString& attribute);

    mutable std::recursive_mutex mutex_;
    const pelorin::Clock& clock_;
    QString folder_;
    Layout layout_;
    Faults faults_;
    ax::MemoryTree tree_;

    // The library.
    QMap<QString, std::vector<Item>> libraries_;
    QString team_ = Library{}.team;
    int nextIdentifier_ = 1;

    // The application.
    bool running_ = false;
    std::int32_t pid_ = firstPid - 1;
    QString version_;
    bool promptGrants_ = false;
    bool downloadEnabled_ = true;
    QStringList selected_;
    // A selection asked for that shows only later (Faults::selectionDelaySeconds).
    std::optional<std::pair<QStringList, pelorin::TimePoint>> pendingSelection_;
    bool downloadShown_ = true;
    std::optional<Transfer> transfer_;
    std::optional<QString> manualAlert_;

    // Faults, hooks and logs.
    std::vector<AttributeFault> attributeFaults_;
    QHash<int, ax::ErrorCode> actionErrors_;
    std::vector<Trigger> triggers_;
    std::vector<DownloadPress> presses_;
    QStringList saved_;

    // The elements shown now, and the same by part in creation order: the window's view asks
    // for a few parts ten times a second, so it must not scan every row's elements to find them.
    std::unordered_map<ax::Element, Part> parts_;
    std::map<Part, std::map<std::uint64_t, ax::Element>> byPart_;
    ax::Element app_, menuBar_, window_, switcher_, table_, download_;
    std::vector<ax::Element> tableExtras_; // columns and header, after the rows
    std::vector<Row> rows_;
    ax::Element sheet_, indicator_, sheetTitle_, information_, open_;
    TransferView shown_; // what the progress sheet's elements hold
    ax::Element transferAlert_, manualAlertSheet_;
    std::vector<Document> documents_;
};

} // namespace sim

namespace sim {

// The program's default: the demo library, saving under defaultDownloadFolder(), running on
// `clock`. The permission starts missing and the prompt grants it, as a user would.
std::unique_ptr<Sportscode> makeDemo(const pelorin::Clock& clock);

} // namespace sim

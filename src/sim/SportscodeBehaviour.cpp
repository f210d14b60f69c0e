// What the simulated application does and how its tests steer it: transfers, presses, selection,
// alerts, saved files and their documents, the library's changes, quitting and launching, the
// faults set on attributes and actions, and the accessibility port it answers through.
#include "SCNames.h"
#include "SimValues.h"
#include "Sportscode.h"
#include "ax/BoundedLog.h"

#include <QDir>
#include <QFile>
#include <QUrl>
#include <algorithm>

namespace sim {
namespace {

// A title as a file name: the path separator cannot appear in one, so it is swapped for the
// character that stands in for it in the desktop's own file names.
QString fileNameOf(const QString& title, const QString& extension) {
    QString name = title;
    // The title "A/B" with the extension "mov" becomes "A:B.mov".
    name.replace(u'/', u':');
    return name + u'.' + extension;
}

} // namespace

// Brings the interface up to the clock: the transfer's sheet and value, its alert, its saved
// files. Called before every request, so what is read is what the clock says.
void Sportscode::sync() {
    if (!running_)
        return;
    // No timer applies a delayed selection: it lands on the first call at or after its due time,
    // and refreshTable then shows it.
    if (pendingSelection_ && clock_.now() >= pendingSelection_->second) {
        selected_ = pendingSelection_->first;
        pendingSelection_.reset();
        refreshTable();
    }
    if (downloadShown_ != downloadShownEnabled())
        refreshDownload();
    if (!transfer_)
        return;
    const TransferView view = viewAt(*transfer_, faults_, clock_.now());
    showTransfer(view);
    // filesSaved is set so that the files are written once; without it each request would write
    // them again and open another window for as long as view.saved holds.
    if (view.saved && !transfer_->filesSaved) {
        transfer_->filesSaved = true;
        saveFiles(transfer_->item);
    }
    // Cleared last: saveFiles needs the item, and once transfer_ is empty sync returns above, so
    // only the final view just shown can take the sheet and alert away.
    if (view.over)
        transfer_.reset();
}

// The sheet is built on the first view that has one and then kept, so a client's handles to its
// parts stay good while the values move. A view without a sheet drops it.
void Sportscode::showTransfer(const TransferView& view) {
    if (!view.sheet) {
        removeProgressSheet();
    } else {
        // shown_ still holds the last view of the previous sheet, so a new sheet stores each value
        // whatever the comparison says. Two transfers with the same title would otherwise leave
        // the second sheet's title without a value.
        const bool fresh = sheet_.isNull();
        if (fresh) {
            sheet_ = make(Part::ProgressSheet, {{ax::attr::role, text(ax::role::sheet)},
                                                {ax::attr::description, text("Download")}});
            indicator_ = child(sheet_, Part::ProgressIndicator,
                               {{ax::attr::role, text(ax::role::progressIndicator)},
                                {ax::attr::identifier, text("downloadProgress")},
                                {ax::attr::minValue, 0.0},
                                {ax::attr::maxValue, 1.0}});
            sheetTitle_ = child(sheet_, Part::SheetTitle,
                                {{ax::attr::role, text(ax::role::staticText)},
                                 {ax::attr::identifier, text("title")}});
            information_ = child(sheet_, Part::SheetInformation,
                                 {{ax::attr::role, text(ax::role::staticText)},
                                  {ax::attr::identifier, text("information")}});
            open_ = child(sheet_, Part::OpenButton,
                          {{ax::attr::role, text(ax::role::button)},
                           {ax::attr::identifier, text("open")},
                           {ax::attr::title, text("Open")}});
            tree_.onAction(open_, ax::action::press, [this] { return pressOpen(); });
            refreshSheets();
        }
        // Only what changed is stored: this runs before every request.
        if (fresh || view.value != shown_.value)
            put(indicator_, ax::attr::value, view.value);
        if (fresh || view.title != shown_.title)
            put(sheetTitle_, ax::attr::value, view.title);
        if (fresh || view.information != shown_.information)
            put(information_, ax::attr::value, view.information);
        if (fresh || view.openEnabled != shown_.openEnabled)
            put(open_, ax::attr::enabled, flag(view.openEnabled));
        shown_ = view;
    }
    showTransferAlert(view.alert);
}

void Sportscode::removeProgressSheet() {
    if (sheet_.isNull())
        return;
    drop(sheet_);
    sheet_ = indicator_ = sheetTitle_ = information_ = open_ = ax::Element();
    refreshSheets();
}

// Builds the alert without attaching it to the window. The caller stores the handle in
// transferAlert_ or manualAlertSheet_ and then calls refreshSheets, which lists it.
ax::Element Sportscode::makeAlertSheet(const QString& message) {
    const ax::Element alert =
        make(Part::AlertSheet, {{ax::attr::role, text(ax::role::sheet)},
                                {ax::attr::description, sc::alertDescription}});
    child(alert, Part::AlertText,
          {{ax::attr::role, text(ax::role::staticText)}, {ax::attr::value, message}});
    const ax::Element ok = child(alert, Part::AlertButton,
                                 {{ax::attr::role, text(ax::role::button)},
                                  {ax::attr::title, text("OK")},
                                  {ax::attr::enabled, 1.0}});
    tree_.onAction(ok, ax::action::press, [this, alert] { return pressAlertButton(alert); });
    return alert;
}

void Sportscode::showTransferAlert(bool shown) {
    if (shown == !transferAlert_.isNull())
        return;
    if (shown) {
        transferAlert_ = makeAlertSheet(faults_.alertText);
    } else {
        drop(transferAlert_);
        transferAlert_ = ax::Element();
    }
    refreshSheets();
}

// Writes the item's file(s) and shows each in a document window, the newest in front.
void Sportscode::saveFiles(const Item& item) {
    QStringList extensions{item.extension};
    if (faults_.twoFiles)
        extensions.append(faults_.secondExtension);
    QDir().mkpath(folder_);
    for (const QString& extension : extensions) {
        const QString name = fileNameOf(item.title, extension);
        const QString path = QDir(folder_).filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write("Sportscode simulator: " + item.title.toUtf8() + '\n');
            // The file is lengthened but not cut. For the title "Match" the line written takes 28
            // bytes: an item of 100 bytes is resized to 100, one of 10 stays at 28.
            if (item.bytes > file.size())
                file.resize(item.bytes);
        }
        ax::appendBounded(saved_, path, logLimit);

        const QUrl url = QUrl::fromLocalFile(path);
        ax::MemoryTree::Attributes attributes{{ax::attr::role, text(ax::role::window)},
                                              {ax::attr::title, name}};
        // The layout picks how the window names its file: encoded text under the document
        // attribute, where a space reads %20, or a URL value under the url attribute. A window
        // carries one of them, not both.
        if (layout_.documentAsText)
            attributes.emplace_back(ax::attr::document, url.toString(QUrl::FullyEncoded));
        else
            attributes.emplace_back(ax::attr::url, url);
        const ax::Element window = make(Part::DocumentWindow, std::move(attributes));
        child(window, Part::ScrollArea, {{ax::attr::role, text(ax::role::group)}});
        const ax::Element close = child(window, Part::CloseButton,
                                        {{ax::attr::role, text(ax::role::button)},
                                         {ax::attr::subrole, text(ax::subrole::closeButton)},
                                         {ax::attr::enabled, 1.0}});
        put(window, ax::attr::closeButton, close);
        tree_.onAction(close, ax::action::press, [this, window] { return closeDocument(window); });
        documents_.push_back({path, window});
    }
    refreshWindows();
}

// ---- presses and selection ----------------------------------------------------------------

std::optional<ax::ErrorCode> Sportscode::actionError(Part part) const {
    // The press handlers ask this first and return the error before they change anything, so a
    // press that fails this way has no effect.
    const int key = static_cast<int>(part);
    if (!actionErrors_.contains(key))
        return std::nullopt;
    return actionErrors_.value(key);
}

// No time passes here: the delay is compared with the client's timeout to decide the answer.
// Callers have already carried the press out, so errorCannotComplete can come with a press that
// worked. With no timeout set, 5.9 seconds gives success and 6.0 an error.
ax::ErrorCode Sportscode::answerAfter(double seconds) const {
    // The system's default when the driver set none.
    const double timeout = tree_.messagingTimeout(app_).value_or(6.0);
    return seconds >= timeout ? ax::errorCannotComplete : ax::success;
}

// Reached from performAction, which already holds the lock, so mutex_ has to let the same thread
// in again.
ax::ErrorCode Sportscode::pressDownload() {
    Lock lock(mutex_);
    if (auto code = actionError(Part::DownloadButton))
        return *code;
    if (!downloadShownEnabled())
        return ax::errorCannotComplete;
    // Logged before the sheets and the selection are looked at, so a press that starts nothing is
    // on record too, with started left empty. A press refused by a set error or a disabled button
    // is not.
    ax::appendBounded(presses_, DownloadPress{clock_.now(), selected_, {}}, logLimit);
    // A sheet makes the window modal: its controls do not answer.
    if (!sheet_.isNull() || !transferAlert_.isNull() || !manualAlertSheet_.isNull())
        return ax::errorCannotComplete;
    if (selected_.size() != 1 || transfer_)
        return ax::success;
    // A delayed selection can name an item that was removed before it came due, so the lookup may
    // find none.
    const Item* item = findItem(selected_.front());
    if (!item)
        return ax::success;
    transfer_ = Transfer{*item, clock_.now(), std::nullopt, false, false};
    presses_.back().started = item->identifier;
    sync();
    return answerAfter(faults_.downloadAnswerSeconds);
}

ax::ErrorCode Sportscode::pressOpen() {
    Lock lock(mutex_);
    if (auto code = actionError(Part::OpenButton))
        return *code;
    if (!transfer_ || transfer_->opened || !viewAt(*transfer_, faults_, clock_.now()).openEnabled)
        return ax::errorCannotComplete;
    transfer_->opened = clock_.now();
    sync();
    return answerAfter(faults_.openAnswerSeconds);
}

ax::ErrorCode Sportscode::pressAlertButton(const ax::Element& alert) {
    Lock lock(mutex_);
    if (auto code = actionError(Part::AlertButton))
        return *code;
    // The alert from showAlert is dropped here. The transfer's is only marked dismissed, and sync
    // takes it down when viewAt no longer asks for it; dropping it here would let a view that
    // still wants it put it up again.
    if (alert == manualAlertSheet_) {
        dismissAlert();
    } else if (alert == transferAlert_ && transfer_) {
        transfer_->alertDismissed = true;
        sync();
    }
    return ax::success;
}

// Runs when a client sets the table's selectedRows. It turns the elements into row indexes, bends
// them by the selection fault and keeps the result as identifiers, now or after a delay.
ax::ErrorCode Sportscode::selectRows(const ax::Value& requested) {
    Lock lock(mutex_);
    if (faults_.selection == Selection::Refused)
        return faults_.selectionError;
    const auto* list = std::get_if<std::vector<ax::Element>>(&requested);
    if (!list)
        return ax::errorIllegalArgument;
    std::vector<int> indexes;
    for (const ax::Element& element : *list) {
        const auto row = std::find_if(rows_.begin(), rows_.end(),
                                      [&](const Row& r) { return r.element == element; });
        // One element that is not a row refuses the whole request, and the selection stays as it
        // was.
        if (row == rows_.end())
            return ax::errorIllegalArgument;
        indexes.push_back(static_cast<int>(row - rows_.begin()));
    }

    const int count = static_cast<int>(rows_.size());
    // The next row, or the one before for the last: of 3 rows, 0 gives 1, 1 gives 2 and 2 gives 1.
    // With a single row it would give -1, hence the count checks below.
    const auto neighbour = [&](int index) { return index + 1 < count ? index + 1 : index - 1; };
    QStringList chosen;
    for (int index : indexes) {
        switch (faults_.selection) {
        case Selection::AnotherRow:
            if (count > 1)
                chosen.append(rows_[neighbour(index)].identifier);
            break;
        case Selection::TwoRows:
            chosen.append(rows_[index].identifier);
            if (count > 1)
                chosen.append(rows_[neighbour(index)].identifier);
            break;
        case Selection::NoRow:
            break;
        default:
            chosen.append(rows_[index].identifier);
        }
    }
    // Choices can overlap: TwoRows asked for rows 0 and 1 of 3 gathers 0, 1, 1, 2. Left in,
    // repeats would upset the checks for exactly one selected row.
    chosen.removeDuplicates();
    // The request succeeds at once while selected_ keeps the old rows until sync finds the time
    // reached. A second delayed request replaces the one waiting.
    if (faults_.selectionDelaySeconds > 0) {
        pendingSelection_.emplace(
            chosen,
            clock_.now() + std::chrono::duration_cast<pelorin::TimePoint::duration>(
                               std::chrono::duration<double>(faults_.selectionDelaySeconds)));
        return ax::success;
    }
    // Drops a selection still waiting, which would otherwise overwrite this one when it came due.
    pendingSelection_.reset();
    selected_ = chosen;
    refreshTable();
    return ax::success;
}

// ---- the library --------------------------------------------------------------------------

void Sportscode::load(const Library& library) {
    Lock lock(mutex_);
    std::vector<Item> items;
    for (Item item : library.items) {
        // The counter is shared by the teams and is not reset by load, so generated numbers do not
        // repeat across libraries.
        if (item.identifier.isEmpty())
            item.identifier = sc::rowIDPrefix + QString::number(nextIdentifier_++);
        items.push_back(std::move(item));
    }
    // Replaces the items of this team and leaves those of other teams alone. When not running, the
    // rows wait for launch, whose build makes them from the same list.
    libraries_[library.team] = std::move(items);
    team_ = library.team;
    if (running_)
        rebuildRows();
}

QString Sportscode::addItem(Item item) {
    Lock lock(mutex_);
    return insertItem(static_cast<int>(shownItems().size()), std::move(item));
}

QString Sportscode::insertItem(int index, Item item) {
    Lock lock(mutex_);
    if (item.identifier.isEmpty())
        item.identifier = sc::rowIDPrefix + QString::number(nextIdentifier_++);
    auto& items = shownItems();
    // In a library of 5 items, -3 becomes 0 and 99 becomes 5, the end.
    index = std::clamp(index, 0, static_cast<int>(items.size()));
    items.insert(items.begin() + index, item);
    // rows_ keeps the order of the shown items, so one index serves both. When not running rows_
    // is empty and that index could lie past its end.
    if (running_) {
        rows_.insert(rows_.begin() + index, Row{item.identifier, makeRow(item)});
        refreshTable();
    }
    return item.identifier;
}

void Sportscode::removeItem(const QString& identifier) {
    Lock lock(mutex_);
    std::erase_if(shownItems(), [&](const Item& item) { return item.identifier == identifier; });
    for (const Row& row : rows_)
        if (row.identifier == identifier)
            drop(row.element);
    std::erase_if(rows_, [&](const Row& row) { return row.identifier == identifier; });
    selected_.removeAll(identifier);
    if (running_)
        refreshTable();
}

void Sportscode::changeItem(const QString& identifier, Item item) {
    Lock lock(mutex_);
    Item* stored = findItem(identifier);
    if (!stored)
        return;
    // The stored identifier wins over the one passed in, so the selection and rows_ still find the
    // item.
    item.identifier = identifier;
    *stored = item;
    // Only the cells are renewed: the row element stays, so a client's handle to the row and its
    // place in the selection hold.
    for (const Row& row : rows_)
        if (row.identifier == identifier)
            fillRow(row.element, item);
}

void Sportscode::switchTeam(const QString& team) {
    Lock lock(mutex_);
    team_ = team;
    libraries_[team];
    if (running_)
        rebuildRows();
}

QString Sportscode::team() const {
    Lock lock(mutex_);
    return team_;
}

std::vector<Item> Sportscode::items() const {
    Lock lock(mutex_);
    return libraries_.value(team_);
}

// ---- the application ----------------------------------------------------------------------

void Sportscode::quit() {
    Lock lock(mutex_);
    if (!running_)
        return;
    running_ = false;
    tree_.setRunning(bundleID, {});
    // parts_ has each element that make created, so this also reaches sheets and alerts that are
    // not among the window's children. It walks a copy of the map.
    for (const auto& [element, part] : std::unordered_map(parts_))
        if (tree_.contains(element))
            tree_.remove(element);
    parts_.clear();
    byPart_.clear();
    rows_.clear();
    // The windows go but not their files: saved_, presses_, the libraries, the faults and the read
    // triggers all outlast a quit.
    documents_.clear();
    selected_.clear();
    pendingSelection_.reset();
    transfer_.reset();
    manualAlert_.reset();
    app_ = menuBar_ = window_ = switcher_ = table_ = download_ = ax::Element();
    sheet_ = indicator_ = sheetTitle_ = information_ = open_ = ax::Element();
    transferAlert_ = manualAlertSheet_ = ax::Element();
}

void Sportscode::launch() {
    Lock lock(mutex_);
    if (running_)
        return;
    running_ = true;
    ++pid_;
    build();
}

bool Sportscode::isRunning() const {
    Lock lock(mutex_);
    return running_;
}

std::int32_t Sportscode::currentPid() const {
    Lock lock(mutex_);
    return pid_;
}

void Sportscode::setVersion(const QString& version) {
    Lock lock(mutex_);
    version_ = version;
    if (running_)
        tree_.setApplicationVersion(pid_, version_);
}

void Sportscode::setTrusted(bool trusted) {
    tree_.setTrusted(trusted);
}

void Sportscode::setPromptGrants(bool grants) {
    Lock lock(mutex_);
    promptGrants_ = grants;
}

void Sportscode::setDownloadEnabled(bool enabled) {
    Lock lock(mutex_);
    downloadEnabled_ = enabled;
    if (running_)
        refreshDownload();
}

void Sportscode::showAlert(const QString& message) {
    Lock lock(mutex_);
    // The old alert must go first, since its handle is about to be overwritten and its elements
    // would be left behind in the tree.
    dismissAlert();
    manualAlert_ = message;
    if (!running_)
        return;
    manualAlertSheet_ = makeAlertSheet(message);
    refreshSheets();
}

void Sportscode::dismissAlert() {
    Lock lock(mutex_);
    manualAlert_.reset();
    if (manualAlertSheet_.isNull())
        return;
    drop(manualAlertSheet_);
    manualAlertSheet_ = ax::Element();
    refreshSheets();
}

// The window goes; its file stays.
ax::ErrorCode Sportscode::closeDocument(const ax::Element& window) {
    // Takes no lock itself: it runs as the close button's handler inside performAction, which
    // holds it.
    if (const auto error = actionError(Part::CloseButton))
        return *error;
    const auto closed = std::find_if(documents_.begin(), documents_.end(),
                                     [&](const Document& d) { return d.window == window; });
    if (closed == documents_.end())
        return ax::errorInvalidElement;
    drop(closed->window);
    documents_.erase(closed);
    refreshWindows();
    return answerAfter(faults_.closeAnswerSeconds);
}

// Numbered from 1, so the highest number is in front. These pass through saveFiles like a
// transfer's files, so they are written to disk, listed in saved_ and shaped by twoFiles and the
// layout.
void Sportscode::openDocuments(int count) {
    Lock lock(mutex_);
    for (int i = 1; i <= count; ++i)
        saveFiles(Item(QStringLiteral("Earlier document %1").arg(i)));
}

void Sportscode::closeDocuments() {
    Lock lock(mutex_);
    for (const Document& document : documents_)
        drop(document.window);
    documents_.clear();
    if (running_)
        refreshWindows();
}

// ---- faults and hooks ---------------------------------------------------------------------

void Sportscode::setAttributeError(Part part, const QString& attribute, ax::ErrorCode code) {
    Lock lock(mutex_);
    // One entry per part and attribute: the old one is taken out first, and success stops there,
    // which is how a fault is lifted.
    std::erase_if(attributeFaults_, [&](const AttributeFault& fault) {
        return fault.part == part && fault.attribute == attribute;
    });
    if (code != ax::success)
        attributeFaults_.push_back({part, attribute, code, false});
    // Elements already on screen take the change now; those made later get it in make. The old
    // fault is cleared first because applyFaults sets faults and does not lift them.
    for (const auto& [element, elementPart] : parts_)
        if (elementPart == part) {
            tree_.clearError(element, attribute);
            applyFaults(element, part);
        }
}

void Sportscode::setAttributeTimeout(Part part, const QString& attribute) {
    Lock lock(mutex_);
    // Lifts an error on the same attribute, so that a timeout and an error are not both listed for
    // it.
    setAttributeError(part, attribute, ax::success);
    attributeFaults_.push_back({part, attribute, ax::errorCannotComplete, true});
    for (const auto& [element, elementPart] : parts_)
        if (elementPart == part)
            applyFaults(element, part);
}

void Sportscode::setActionError(Part part, ax::ErrorCode code) {
    Lock lock(mutex_);
    if (code == ax::success)
        actionErrors_.remove(static_cast<int>(part));
    else
        actionErrors_.insert(static_cast<int>(part), code);
}

// Runs the action on the count-th read of the attribute, counted over all elements of the part
// together. A count of 1 or less means the next read.
void Sportscode::afterReads(Part part, const QString& attribute, int count,
                            std::function<void()> action) {
    Lock lock(mutex_);
    triggers_.push_back({part, attribute, count, std::move(action)});
}

void Sportscode::noteRead(const ax::Element& element, const QString& attribute) {
    const auto part = parts_.find(element);
    if (part == parts_.end())
        return;
    for (auto trigger = triggers_.begin(); trigger != triggers_.end(); ++trigger) {
        // The order of the tests matters: remaining goes down only when part and attribute match.
        // From 3 it goes 2, 1, 0, and the third read gets past.
        if (trigger->part != part->second || trigger->attribute != attribute ||
            --trigger->remaining > 0)
            continue;
        // The trigger is taken out before its action runs, since the action may call afterReads
        // and change the list. For the same reason the loop stops here, so a read fires at most
        // one trigger, and those after it do not count this read.
        const auto action = std::move(trigger->action);
        triggers_.erase(trigger);
        action();
        return;
    }
}

// ---- observation --------------------------------------------------------------------------

std::vector<Sportscode::DownloadPress> Sportscode::downloadPresses() const {
    Lock lock(mutex_);
    return presses_;
}

QStringList Sportscode::selectedItems() const {
    Lock lock(mutex_);
    return selected_;
}

QStringList Sportscode::savedFiles() const {
    Lock lock(mutex_);
    return saved_;
}

std::vector<ax::Element> Sportscode::elements(Part part) const {
    Lock lock(mutex_);
    std::vector<ax::Element> found;
    if (const auto members = byPart_.find(part); members != byPart_.end())
        for (const auto& [token, element] : members->second)
            found.push_back(element);
    return found;
}

std::optional<TransferView> Sportscode::transfer() const {
    Lock lock(mutex_);
    // Brings the transfer up to the clock first, so one that is over reads as none. This can write
    // its files and change the interface, though the method is const.
    const_cast<Sportscode*>(this)->sync();
    if (!transfer_)
        return std::nullopt;
    return viewAt(*transfer_, faults_, clock_.now());
}

// ---- the port -----------------------------------------------------------------------------

bool Sportscode::isProcessTrusted() {
    return tree_.isProcessTrusted();
}

void Sportscode::promptForTrust() {
    Lock lock(mutex_);
    tree_.promptForTrust();
    if (promptGrants_)
        tree_.setTrusted(true);
}

std::vector<std::int32_t> Sportscode::runningApplications(const QString& bundle) {
    return tree_.runningApplications(bundle);
}

ax::Element Sportscode::applicationElement(std::int32_t processID) {
    return tree_.applicationElement(processID);
}

ax::ErrorCode Sportscode::applicationVersion(std::int32_t processID, QString& version) {
    return tree_.applicationVersion(processID, version);
}

void Sportscode::setMessagingTimeout(const ax::Element& application, double seconds) {
    tree_.setMessagingTimeout(application, seconds);
}

ax::Reading Sportscode::copyAttributeValue(const ax::Element& element, const QString& attribute) {
    Lock lock(mutex_);
    sync();
    ax::Reading reading = tree_.copyAttributeValue(element, attribute);
    // Counted after the value is taken, so an action set with afterReads changes what the next
    // read finds, not this one.
    noteRead(element, attribute);
    return reading;
}

std::vector<ax::Reading> Sportscode::copyMultipleAttributeValues(const ax::Element& element,
                                                                 const QStringList& attributes) {
    Lock lock(mutex_);
    sync();
    std::vector<ax::Reading> readings = tree_.copyMultipleAttributeValues(element, attributes);
    // All values are read before the first is counted, so an action cannot change them halfway.
    // Each attribute counts as a read of its own, and a name asked for twice counts twice.
    for (const QString& attribute : attributes)
        noteRead(element, attribute);
    return readings;
}

ax::ErrorCode Sportscode::attributeValueCount(const ax::Element& element, const QString& attribute,
                                              std::int64_t& count) {
    Lock lock(mutex_);
    sync();
    return tree_.attributeValueCount(element, attribute, count);
}

ax::ErrorCode Sportscode::copyAttributeNames(const ax::Element& element, QStringList& names) {
    Lock lock(mutex_);
    sync();
    return tree_.copyAttributeNames(element, names);
}

ax::ErrorCode Sportscode::pid(const ax::Element& element, std::int32_t& processID) {
    return tree_.pid(element, processID);
}

ax::ErrorCode Sportscode::setAttributeValue(const ax::Element& element, const QString& attribute,
                                            const ax::Value& value) {
    Lock lock(mutex_);
    sync();
    return tree_.setAttributeValue(element, attribute, value);
}

ax::ErrorCode Sportscode::performAction(const ax::Element& element, const QString& action) {
    Lock lock(mutex_);
    // A press meets the interface as it is now: a selection that has come due or a transfer that
    // is over is settled before the handler looks.
    sync();
    return tree_.performAction(element, action);
}

ax::ErrorCode Sportscode::copyActionNames(const ax::Element& element, QStringList& names) {
    Lock lock(mutex_);
    sync();
    return tree_.copyActionNames(element, names);
}

void Sportscode::openAccessibilitySettings() {
    tree_.openAccessibilitySettings();
}

} // namespace sim

// Building and refreshing the simulated interface's elements.
#include "ProgramVersion.h"
#include "SCNames.h"
#include "SimValues.h"
#include "Sportscode.h"

#include <QDir>

namespace sim {

Sportscode::Sportscode(const pelorin::Clock& clock, QString downloadFolder, Layout layout)
    : clock_(clock)
    , folder_(std::move(downloadFolder))
    , layout_(std::move(layout))
    , version_(pelorin::version) {
    // Gives the first team an empty library before launch builds the rows from it.
    libraries_[team_];
    launch();
}

Sportscode::~Sportscode() = default;

// ---- elements -----------------------------------------------------------------------------

ax::Element Sportscode::make(Part part, ax::MemoryTree::Attributes attributes) {
    // Every element comes from here: the maps filled below let quit, noteRead and put find it.
    // Faults set on the part earlier take hold now, and the element has no parent yet.
    const ax::Element element = tree_.node(std::move(attributes));
    parts_[element] = part;
    byPart_[part].emplace(element.token(), element);
    applyFaults(element, part);
    return element;
}

ax::Element Sportscode::child(const ax::Element& parent, Part part,
                              ax::MemoryTree::Attributes attributes) {
    const ax::Element element = make(part, std::move(attributes));
    tree_.appendChild(parent, element);
    return element;
}

// Storing a value clears a fault set on the attribute; the part's faults hold on.
void Sportscode::put(const ax::Element& element, const QString& attribute, ax::Value value) {
    tree_.set(element, attribute, std::move(value));
    const auto part = parts_.find(element);
    if (part == parts_.end())
        return;
    for (const AttributeFault& fault : attributeFaults_)
        if (fault.part == part->second && fault.attribute == attribute)
            applyFaults(element, part->second);
}

void Sportscode::applyFaults(const ax::Element& element, Part part) {
    for (const AttributeFault& fault : attributeFaults_) {
        if (fault.part != part)
            continue;
        if (fault.timeout)
            tree_.setTimeout(element, fault.attribute);
        else
            tree_.setError(element, fault.attribute, fault.code);
    }
}

// The element and everything below it stop existing.
void Sportscode::drop(const ax::Element& element) {
    // Dropping an element twice does nothing. The caller must still clear its own handle and
    // refresh the list the element stood in.
    if (element.isNull() || !tree_.contains(element))
        return;
    // The children go first, while the tree can still name them.
    for (const ax::Element& below : tree_.childrenOf(element))
        drop(below);
    tree_.remove(element);
    if (const auto part = parts_.find(element); part != parts_.end()) {
        // The entry in parts_ tells which set of byPart_ to erase from, so it has to go second.
        byPart_[part->second].erase(element.token());
        parts_.erase(part);
    }
}

// ---- the interface ------------------------------------------------------------------------

void Sportscode::build() {
    app_ = make(Part::Application, {{ax::attr::role, text(ax::role::application)},
                                    {ax::attr::title, text("Sportscode")}});
    menuBar_ =
        make(Part::MenuBar, {{ax::attr::role, text(ax::role::menuBar)}, {ax::attr::children, {}}});
    buildLibraryWindow();
    tree_.setApplication(pid_, app_);
    tree_.setApplicationVersion(pid_, version_);
    tree_.setRunning(bundleID, {pid_});
    refreshWindows();
}

void Sportscode::buildLibraryWindow() {
    ax::MemoryTree::Attributes attributes{{ax::attr::role, text(ax::role::window)},
                                          {ax::attr::title, text(layout_.windowTitle)},
                                          {ax::attr::sheets, std::vector<ax::Element>{}}};
    if (layout_.windowIdentifier)
        attributes.emplace_back(ax::attr::identifier, text("HudlLibraryWindowController"));
    window_ = make(Part::LibraryWindow, std::move(attributes));

    const ax::Element toolbar =
        child(window_, Part::Toolbar, {{ax::attr::role, text(ax::role::toolbar)}});
    if (layout_.teamSwitcher) {
        // Left blank until rebuildRows below writes the team. In a layout without a switcher the
        // handle stays null, and rebuildRows tests for that.
        switcher_ = child(toolbar, Part::TeamSwitcher,
                          {{ax::attr::role, text(ax::role::popUpButton)},
                           {ax::attr::identifier, sc::teamSwitcherID},
                           {ax::attr::value, text("")},
                           {ax::attr::title, text("")}});
    }
    if (layout_.sidebarOutline)
        buildSidebar();
    const ax::Element scroll =
        child(window_, Part::ScrollArea, {{ax::attr::role, text(ax::role::scrollArea)}});
    table_ = child(scroll, Part::Table, {{ax::attr::role, text(layout_.tableRole)}});
    // A client's selection goes through selectRows, so the faults can bend it; refreshTable then
    // stores the outcome on the same attribute.
    tree_.onSet(table_, ax::attr::selectedRows,
                [this](const ax::Value& requested) { return selectRows(requested); });
    // The old extras were removed from the tree by quit. New ones are made without a parent,
    // because refreshTable writes the table's whole children list, rows first and these after.
    tableExtras_.clear();
    for (const char* column : {"Name", "Date", "Type"})
        tableExtras_.push_back(make(Part::Column, {{ax::attr::role, text(ax::role::column)},
                                                   {ax::attr::title, text(column)}}));
    tableExtras_.push_back(
        make(Part::Header, {{ax::attr::role, text(ax::role::group)},
                            {ax::attr::subrole, text(ax::subrole::tableHeaderView)}}));

    download_ = child(window_, Part::DownloadButton,
                      {{ax::attr::role, text(ax::role::button)},
                       {ax::attr::title, text(layout_.downloadTitle)},
                       {ax::attr::enabled, flag(downloadShownEnabled())}});
    downloadShown_ = downloadShownEnabled();
    tree_.onAction(download_, ax::action::press, [this] { return pressDownload(); });

    // Comes last: it fills the switcher and the table and refreshes the download button, so all of
    // them must be made by now.
    rebuildRows();
}

// The library's sections, as an outline of rows with texts, met before the table.
void Sportscode::buildSidebar() {
    // The whole outline, down to its texts, is made as Part::Sidebar, so a fault set on that part
    // reaches each element of it.
    const ax::Element outline =
        child(window_, Part::Sidebar, {{ax::attr::role, text(ax::role::outline)}});
    std::vector<ax::Element> rows;
    for (const char* section : {"Library", "Playlists", "Shared with me"}) {
        const ax::Element row =
            child(outline, Part::Sidebar, {{ax::attr::role, text(ax::role::row)}});
        const ax::Element cell =
            child(row, Part::Sidebar, {{ax::attr::role, text(ax::role::cell)}});
        child(cell, Part::Sidebar,
              {{ax::attr::role, text(ax::role::staticText)}, {ax::attr::value, text(section)}});
        rows.push_back(row);
    }
    put(outline, ax::attr::rows, rows);
}

ax::Element Sportscode::makeRow(const Item& item) {
    const ax::Element row = make(Part::Row, {{ax::attr::role, text(ax::role::row)},
                                             {ax::attr::subrole, text(ax::subrole::tableRow)}});
    fillRow(row, item);
    return row;
}

// The row's cells: title (with the identifying image), date, kind.
void Sportscode::fillRow(const ax::Element& row, const Item& item) {
    // On a new row there is nothing to drop. changeItem calls this for a row in use, and then the
    // old cells must go before new ones are added.
    for (const ax::Element& old : tree_.childrenOf(row))
        drop(old);
    tree_.setChildren(row, {});

    const ax::Element title = child(row, Part::Cell, {{ax::attr::role, text(ax::role::cell)}});
    // The identifier appears nowhere else in the row, so in a layout without it a client has only
    // the texts to tell rows apart.
    if (layout_.rowIdentifiers)
        child(title, Part::RowIndicator,
              {{ax::attr::role, text(ax::role::image)},
               {ax::attr::identifier, text(item.identifier)}});
    if (layout_.titleTextField)
        child(title, Part::CellText,
              {{ax::attr::role, text(ax::role::textField)}, {ax::attr::value, item.title}});
    child(title, Part::CellText,
          {{ax::attr::role, text(ax::role::staticText)}, {ax::attr::value, item.title}});

    // An empty date or kind still gets its cell, so a row has three cells in the order of the
    // columns Name, Date and Type.
    for (const QString& value : {item.date, item.kind}) {
        const ax::Element cell = child(row, Part::Cell, {{ax::attr::role, text(ax::role::cell)}});
        child(cell, Part::CellText,
              {{ax::attr::role, text(ax::role::staticText)}, {ax::attr::value, value}});
    }
}

void Sportscode::rebuildRows() {
    for (const Row& row : rows_)
        drop(row.element);
    rows_.clear();
    // The selection belongs to the rows just dropped; a pending one left in place would later
    // select identifiers of the old list.
    selected_.clear();
    pendingSelection_.reset();
    for (const Item& item : shownItems())
        rows_.push_back({item.identifier, makeRow(item)});
    if (switcher_.isNull() == false) {
        // The team is written to one attribute and the other is emptied: for team "A" with
        // switcherTitleOnly, the title is "A" and the value is empty.
        put(switcher_, ax::attr::value, layout_.switcherTitleOnly ? QString() : team_);
        put(switcher_, ax::attr::title, layout_.switcherTitleOnly ? team_ : QString());
    }
    refreshTable();
}

void Sportscode::refreshTable() {
    std::vector<ax::Element> rows;
    for (const Row& row : rows_)
        rows.push_back(row.element);
    std::vector<ax::Element> children = rows;
    children.insert(children.end(), tableExtras_.begin(), tableExtras_.end());
    put(table_, ax::attr::children, children);
    // In a layout without rowsAttribute the attribute is an empty list, and the rows are found
    // only among the children.
    put(table_, ax::attr::rows, layout_.rowsAttribute ? rows : std::vector<ax::Element>{});

    // Built in table order, not in the order of selected_; an identifier with no row is passed
    // over.
    std::vector<ax::Element> selected;
    for (const Row& row : rows_)
        if (selected_.contains(row.identifier))
            selected.push_back(row.element);
    put(table_, ax::attr::selectedRows, selected);
    refreshDownload();
}

// With downloadNeedsOneRow set, 0 or 2 selected rows disable the button and 1 enables it. Without
// it the selection plays no part here, and pressDownload itself checks for a single row.
bool Sportscode::downloadShownEnabled() const {
    return downloadEnabled_ && (!faults_.downloadNeedsOneRow || selected_.size() == 1);
}

void Sportscode::refreshDownload() {
    downloadShown_ = downloadShownEnabled();
    if (!download_.isNull())
        put(download_, ax::attr::enabled, flag(downloadShown_));
}

// Front to back: the newest document window, …, the Team Library window.
void Sportscode::refreshWindows() {
    std::vector<ax::Element> windows;
    for (auto document = documents_.rbegin(); document != documents_.rend(); ++document)
        windows.push_back(document->window);
    // The library window is listed whatever documents are open, so front() below has an element.
    // With documents A then B the order is B, A, library.
    windows.push_back(window_);

    put(app_, ax::attr::windows, layout_.windowsListed ? ax::Value(windows) : ax::Value());
    put(app_, ax::attr::focusedWindow, windows.front());
    put(app_, ax::attr::mainWindow, windows.front());
    std::vector<ax::Element> children{menuBar_};
    children.insert(children.end(), windows.begin(), windows.end());
    put(app_, ax::attr::children, children);
}

// The progress sheet under the alerts, as the window stacks them.
void Sportscode::refreshSheets() {
    std::vector<ax::Element> sheets;
    for (const ax::Element& sheet : {sheet_, transferAlert_, manualAlertSheet_})
        if (!sheet.isNull())
            sheets.push_back(sheet);
    put(window_, ax::attr::sheets, sheets);
    if (!layout_.sheetsInChildren)
        return;
    std::vector<ax::Element> children;
    // Keeps what is not a sheet. A sheet just dropped has left parts_, so count tests for it
    // before at(), which would throw. Sheets still up are taken out here and added at the end in
    // stacking order.
    for (const ax::Element& element : tree_.childrenOf(window_))
        if (parts_.count(element) && parts_.at(element) != Part::ProgressSheet &&
            parts_.at(element) != Part::AlertSheet)
            children.push_back(element);
    children.insert(children.end(), sheets.begin(), sheets.end());
    put(window_, ax::attr::children, children);
}

// Adds an empty library if the team has none. The reference points into libraries_, so take it
// again after a team is added.
std::vector<Item>& Sportscode::shownItems() {
    return libraries_[team_];
}

// The pointer goes into the item list, so it is good only until an item is added or removed.
Item* Sportscode::findItem(const QString& identifier) {
    for (Item& item : shownItems())
        if (item.identifier == identifier)
            return &item;
    return nullptr;
}

} // namespace sim

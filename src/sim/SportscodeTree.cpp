// Building and refreshing the simulated interface's elements.
#include "Sportscode.h"

#include <QDir>

namespace sim {
namespace {

ax::Value text(const QString& s) {
    return s;
}
ax::Value text(const char* s) {
    return QString::fromUtf8(s);
}
ax::Value flag(bool on) {
    return on ? 1.0 : 0.0;
}

} // namespace

Sportscode::Sportscode(const pelorin::Clock& clock, QString downloadFolder, Layout layout)
    : clock_(clock)
    , folder_(std::move(downloadFolder))
    , layout_(std::move(layout)) {
    libraries_[team_];
    launch();
}

Sportscode::~Sportscode() = default;

// ---- elements -----------------------------------------------------------------------------

ax::Element Sportscode::make(Part part, ax::MemoryTree::Attributes attributes) {
    const ax::Element element = tree_.node(std::move(attributes));
    parts_[element] = part;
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
    if (element.isNull() || !tree_.contains(element))
        return;
    for (const ax::Element& below : tree_.childrenOf(element))
        drop(below);
    tree_.remove(element);
    parts_.erase(element);
}

// ---- the interface ------------------------------------------------------------------------

void Sportscode::build() {
    app_ = make(Part::Application,
                {{"AXRole", text("AXApplication")}, {"AXTitle", text("Sportscode")}});
    menuBar_ = make(Part::MenuBar, {{"AXRole", text("AXMenuBar")}, {"AXChildren", {}}});
    buildLibraryWindow();
    tree_.setApplication(pid_, app_);
    tree_.setRunning(bundleID, {pid_});
    refreshWindows();
}

void Sportscode::buildLibraryWindow() {
    ax::MemoryTree::Attributes attributes{{"AXRole", text("AXWindow")},
                                          {"AXTitle", text(layout_.windowTitle)},
                                          {"AXSheets", std::vector<ax::Element>{}}};
    if (layout_.windowIdentifier)
        attributes.emplace_back("AXIdentifier", text("HudlLibraryWindowController"));
    window_ = make(Part::LibraryWindow, std::move(attributes));

    const ax::Element toolbar = child(window_, Part::Toolbar, {{"AXRole", text("AXToolbar")}});
    if (layout_.teamSwitcher) {
        switcher_ = child(toolbar, Part::TeamSwitcher,
                          {{"AXRole", text("AXPopUpButton")},
                           {"AXIdentifier", text("hudlLibraryTeamSwitcher")},
                           {"AXValue", text("")},
                           {"AXTitle", text("")}});
    }
    if (layout_.sidebarOutline)
        buildSidebar();
    const ax::Element scroll = child(window_, Part::ScrollArea, {{"AXRole", text("AXScrollArea")}});
    table_ = child(scroll, Part::Table, {{"AXRole", text(layout_.tableRole)}});
    tree_.onSet(table_, QStringLiteral("AXSelectedRows"),
                [this](const ax::Value& requested) { return selectRows(requested); });
    tableExtras_.clear();
    for (const char* column : {"Name", "Date", "Type"})
        tableExtras_.push_back(
            make(Part::Column, {{"AXRole", text("AXColumn")}, {"AXTitle", text(column)}}));
    tableExtras_.push_back(make(
        Part::Header, {{"AXRole", text("AXGroup")}, {"AXSubrole", text("AXTableHeaderView")}}));

    download_ = child(window_, Part::DownloadButton,
                      {{"AXRole", text("AXButton")},
                       {"AXTitle", text(layout_.downloadTitle)},
                       {"AXEnabled", flag(downloadShownEnabled())}});
    downloadShown_ = downloadShownEnabled();
    tree_.onAction(download_, QStringLiteral("AXPress"), [this] { return pressDownload(); });

    rebuildRows();
}

// The library's sections, as an outline of rows with texts, met before the table.
void Sportscode::buildSidebar() {
    const ax::Element outline = child(window_, Part::Sidebar, {{"AXRole", text("AXOutline")}});
    std::vector<ax::Element> rows;
    for (const char* section : {"Library", "Playlists", "Shared with me"}) {
        const ax::Element row = child(outline, Part::Sidebar, {{"AXRole", text("AXRow")}});
        const ax::Element cell = child(row, Part::Sidebar, {{"AXRole", text("AXCell")}});
        child(cell, Part::Sidebar, {{"AXRole", text("AXStaticText")}, {"AXValue", text(section)}});
        rows.push_back(row);
    }
    put(outline, QStringLiteral("AXRows"), rows);
}

ax::Element Sportscode::makeRow(const Item& item) {
    const ax::Element row =
        make(Part::Row, {{"AXRole", text("AXRow")}, {"AXSubrole", text("AXTableRow")}});
    fillRow(row, item);
    return row;
}

// The row's cells: title (with the identifying image), date, kind.
void Sportscode::fillRow(const ax::Element& row, const Item& item) {
    for (const ax::Element& old : tree_.childrenOf(row))
        drop(old);
    tree_.setChildren(row, {});

    const ax::Element title = child(row, Part::Cell, {{"AXRole", text("AXCell")}});
    if (layout_.rowIdentifiers)
        child(title, Part::RowIndicator,
              {{"AXRole", text("AXImage")}, {"AXIdentifier", text(item.identifier)}});
    if (layout_.titleTextField)
        child(title, Part::CellText, {{"AXRole", text("AXTextField")}, {"AXValue", item.title}});
    child(title, Part::CellText, {{"AXRole", text("AXStaticText")}, {"AXValue", item.title}});

    for (const QString& value : {item.date, item.kind}) {
        const ax::Element cell = child(row, Part::Cell, {{"AXRole", text("AXCell")}});
        child(cell, Part::CellText, {{"AXRole", text("AXStaticText")}, {"AXValue", value}});
    }
}

void Sportscode::rebuildRows() {
    for (const Row& row : rows_)
        drop(row.element);
    rows_.clear();
    selected_.clear();
    pendingSelection_.reset();
    for (const Item& item : shownItems())
        rows_.push_back({item.identifier, makeRow(item)});
    if (switcher_.isNull() == false) {
        put(switcher_, QStringLiteral("AXValue"), layout_.switcherTitleOnly ? QString() : team_);
        put(switcher_, QStringLiteral("AXTitle"), layout_.switcherTitleOnly ? team_ : QString());
    }
    refreshTable();
}

void Sportscode::refreshTable() {
    std::vector<ax::Element> rows;
    for (const Row& row : rows_)
        rows.push_back(row.element);
    std::vector<ax::Element> children = rows;
    children.insert(children.end(), tableExtras_.begin(), tableExtras_.end());
    put(table_, QStringLiteral("AXChildren"), children);
    put(table_, QStringLiteral("AXRows"),
        layout_.rowsAttribute ? rows : std::vector<ax::Element>{});

    std::vector<ax::Element> selected;
    for (const Row& row : rows_)
        if (selected_.contains(row.identifier))
            selected.push_back(row.element);
    put(table_, QStringLiteral("AXSelectedRows"), selected);
    refreshDownload();
}

bool Sportscode::downloadShownEnabled() const {
    return downloadEnabled_ && (!faults_.downloadNeedsOneRow || selected_.size() == 1);
}

void Sportscode::refreshDownload() {
    downloadShown_ = downloadShownEnabled();
    if (!download_.isNull())
        put(download_, QStringLiteral("AXEnabled"), flag(downloadShown_));
}

// Front to back: the newest document window, …, the Team Library window.
void Sportscode::refreshWindows() {
    std::vector<ax::Element> windows;
    for (auto document = documents_.rbegin(); document != documents_.rend(); ++document)
        windows.push_back(document->window);
    windows.push_back(window_);

    put(app_, QStringLiteral("AXWindows"),
        layout_.windowsListed ? ax::Value(windows) : ax::Value());
    put(app_, QStringLiteral("AXFocusedWindow"), windows.front());
    put(app_, QStringLiteral("AXMainWindow"), windows.front());
    std::vector<ax::Element> children{menuBar_};
    children.insert(children.end(), windows.begin(), windows.end());
    put(app_, QStringLiteral("AXChildren"), children);
}

// The progress sheet under the alerts, as the window stacks them.
void Sportscode::refreshSheets() {
    std::vector<ax::Element> sheets;
    for (const ax::Element& sheet : {sheet_, transferAlert_, manualAlertSheet_})
        if (!sheet.isNull())
            sheets.push_back(sheet);
    put(window_, QStringLiteral("AXSheets"), sheets);
    if (!layout_.sheetsInChildren)
        return;
    std::vector<ax::Element> children;
    for (const ax::Element& element : tree_.childrenOf(window_))
        if (parts_.count(element) && parts_.at(element) != Part::ProgressSheet &&
            parts_.at(element) != Part::AlertSheet)
            children.push_back(element);
    children.insert(children.end(), sheets.begin(), sheets.end());
    put(window_, QStringLiteral("AXChildren"), children);
}

std::vector<Item>& Sportscode::shownItems() {
    return libraries_[team_];
}

Item* Sportscode::findItem(const QString& identifier) {
    for (Item& item : shownItems())
        if (item.identifier == identifier)
            return &item;
    return nullptr;
}

} // namespace sim

#pragma once

#include "ax/Names.h"

#include <QString>

namespace sim {

// The parts of the simulated interface, for addressing faults and hooks to every element of
// one kind.
enum class Part {
    Application,
    MenuBar,
    LibraryWindow,
    Toolbar,
    TeamSwitcher,
    ScrollArea,
    Table,
    Column,
    Header,
    Row,
    Cell,
    CellText,     // the static texts and text fields inside cells
    RowIndicator, // the element carrying the row's "libraryDataIndicator-…" identifier
    DownloadButton,
    ProgressSheet,
    ProgressIndicator,
    SheetTitle,
    SheetInformation,
    OpenButton,
    AlertSheet,
    AlertText,
    AlertButton,
    DocumentWindow,
    CloseButton, // a document window's
    Sidebar,     // the sidebar outline and everything in it
};

// How the application presents its Team Library; fixed when the interface is built.
struct Layout {
    // The window's "AXIdentifier" "HudlLibraryWindowController"; without it the window is
    // recognised by its title, or (untitled) only by the team switcher inside it.
    bool windowIdentifier = true;
    QString windowTitle = QStringLiteral("Team Library");
    bool teamSwitcher = true;
    // The switcher shows the team in "AXTitle" with an empty "AXValue".
    bool switcherTitleOnly = false;
    // "AXTable" or "AXOutline".
    QString tableRole = ax::role::table;
    // Rows listed in "AXRows"; otherwise "AXRows" is empty and rows are only among the
    // table's children (beside its columns and header).
    bool rowsAttribute = true;
    // Rows carry a "libraryDataIndicator-…" identifier (on an image in the title cell).
    bool rowIdentifiers = true;
    // The title cell holds a text field and a static text showing the same title.
    bool titleTextField = false;
    QString downloadTitle = QStringLiteral("Download");
    // Windows listed in the application's "AXWindows"; otherwise that read gives no value
    // and windows are reachable only as focused/main window and as the application's children.
    bool windowsListed = true;
    // Document windows name their file in "AXDocument" (URL text); otherwise in "AXURL" (a URL).
    bool documentAsText = true;
    // Sheets appear among the window's children too, not only in "AXSheets".
    bool sheetsInChildren = false;
    // A sidebar outline (the library's sections) ahead of the table in the window.
    bool sidebarOutline = false;
};

} // namespace sim

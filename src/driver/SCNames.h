#pragma once

#include <QString>

// What Sportscode itself names its parts, spelled once for the driver that looks for them and
// the simulator that answers to them (its windows read them through their view).
namespace sc {
// The team switcher's identifier, above the library's table.
inline const QString teamSwitcherID = QStringLiteral("hudlLibraryTeamSwitcher");
// The description of an alert sheet.
inline const QString alertDescription = QStringLiteral("alert");
// The start of each row's stable identifier.
inline const QString rowIDPrefix = QStringLiteral("libraryDataIndicator-");
} // namespace sc

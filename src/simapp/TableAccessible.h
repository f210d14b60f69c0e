#pragma once

class QQuickItem;

namespace simapp {

// Qt 6.4's accessible Qt Quick item rebuilds its whole list of children for every child it is
// asked for, so a table of 20,000 rows answers one GetChildren in time quadratic in its rows
// (minutes). The library's table (objectName "libraryTable") answers from a list kept until
// its rows change instead, as a real application's table does. Call after the window is loaded.
void keepTableChildren(QQuickItem* table);

} // namespace simapp

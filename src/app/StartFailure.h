#pragma once

#include <QString>

namespace pelorin {

inline const QString dataFolderUnusable =
    QStringLiteral("データフォルダーを使用できないため、Pelorinを起動できません：");

// Tells why the program cannot start: always on the standard error, and in a dialog when
// there is a display to show one on.
void reportStartFailure(const QString& text);

} // namespace pelorin

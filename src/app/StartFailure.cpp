/*
 * Reports to the standard error before opening the modal dialog, so the reason is already written
 * while the dialog waits; the offscreen and minimal platforms get no dialog.
 */
#include "StartFailure.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <cstdio>

namespace pelorin {

void reportStartFailure(const QString& text) {
    std::fprintf(stderr, "pelorin: %s\n", qPrintable(text));
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal"))
        QMessageBox::critical(nullptr, QStringLiteral("Pelorin"), text);
}

} // namespace pelorin

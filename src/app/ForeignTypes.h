#pragma once

#include "AppUpdater.h"
#include "Diagnostics.h"
#include "QueueModel.h"

#include <QtQml/qqml.h>

namespace pelorin {

// The queue model, the updater and the diagnostics belong to libraries that know nothing of QML.
// The window names them as types all the same, so that every property it reads is checked against
// them; only the shell makes them.

struct QueueModelForeign {
    Q_GADGET
    QML_FOREIGN(pelorin::QueueModel)
    QML_NAMED_ELEMENT(QueueModel)
    QML_UNCREATABLE("The shell's one queue model")
};

struct AppUpdaterForeign {
    Q_GADGET
    QML_FOREIGN(pelorin::AppUpdater)
    QML_NAMED_ELEMENT(AppUpdater)
    QML_UNCREATABLE("The shell's one updater")
};

struct DiagnosticsForeign {
    Q_GADGET
    QML_FOREIGN(pelorin::Diagnostics)
    QML_NAMED_ELEMENT(Diagnostics)
    QML_UNCREATABLE("The shell's connection check and export")
};

} // namespace pelorin

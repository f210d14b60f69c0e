#pragma once

#include <QObject>

namespace pelorin {

// What the queue needs of the update controller: whether an update is being installed.
// The controller implements it; the model holds it without ownership.
class InstallGate : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool isInstalling() const = 0;
};

} // namespace pelorin

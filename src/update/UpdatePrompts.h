#pragma once

#include <QString>

namespace pelorin::update {

// Every window the updates show, so that the update logic stays free of any toolkit.
// All calls are modal: they return once the user has answered.
class UpdatePrompts {
public:
    enum class Choice { Install, Later };

    virtual ~UpdatePrompts() = default;
    virtual void showUpToDate(const QString& version) = 0;
    virtual Choice offerUpdate(const QString& version, const QString& notes) = 0;
    virtual void showError(const QString& description) = 0;
    // A platform alert with one default button.
    virtual void alert(const QString& message, const QString& informative) = 0;
};

} // namespace pelorin::update

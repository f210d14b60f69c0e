#pragma once

#include "UpdatePrompts.h"

namespace pelorin {

// The update windows as the platform's message boxes. Each call is modal.
class MessageBoxPrompts final : public update::UpdatePrompts {
public:
    void showUpToDate(const QString& version) override;
    Choice offerUpdate(const QString& version, const QString& notes) override;
    void showError(const QString& description) override;
    void alert(const QString& message, const QString& informative) override;
};

} // namespace pelorin

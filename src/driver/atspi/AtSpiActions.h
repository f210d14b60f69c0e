#pragma once

#include "AtSpiReplies.h"
#include "AtSpiRounds.h"

namespace ax::atspi {

// Whether an action's (non-localized) name is one that presses: "press", "click", "activate",
// "jump", in any case.
bool isPressName(const QString& name);

// An element's action names as the toolkit names them, not as the user's language does:
// GetActions tells how many there are (and gives the localized names: GTK says 「クリック」, and
// LibreOffice often nothing), then every GetName(i) travels in one round. Where GetName gives
// nothing, the localized name stands.
class ActionNamesReading final : public Rounds {
public:
    ActionNamesReading(Ref ref, const QDBusMessage& actionsReply);
    void take(const std::vector<QDBusMessage>& replies) override;
    // errorAttributeUnsupported: the element has no Action interface.
    const Decoded<QStringList>& result() const { return names_; }

private:
    Decoded<QStringList> names_;
};

QDBusMessage actionsRequest(const Ref& ref);

} // namespace ax::atspi

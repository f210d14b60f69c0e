#pragma once

#include "AtSpiReplies.h"
#include "ax/Element.h"

namespace ax::atspi {

// The handles of the AT-SPI backend: each holds one object's bus name and path, so two handles
// of the same object compare equal however they were reached.
Element elementOf(const void* owner, const Ref& ref);
// The object a handle of `owner` names; a null reference for any other handle.
Ref refOf(const void* owner, const Element& element);

} // namespace ax::atspi

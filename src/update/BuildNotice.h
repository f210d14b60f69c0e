#pragma once

#include <QString>

namespace pelorin::update {

// A line for the About text when this build is not one to hand out: on the Mac one without
// Sparkle's appcast and key (a development build, whose updates are not set up), elsewhere one
// that checks updates with the development key. Empty for a release.
QString buildNotice();

} // namespace pelorin::update

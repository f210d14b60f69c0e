#pragma once

#include <QString>

// What the tests can set of the stand-in's main bundle.
namespace standin {

// The identifier CFBundleGetIdentifier gives for the main bundle; an empty text gives none,
// as for the bare program run from a build folder (the default).
void setMainBundleIdentifier(const QString& identifier);

} // namespace standin

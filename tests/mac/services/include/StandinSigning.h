#pragma once

#include <QString>
#include <Security/Security.h>

// What the tests can do with the stand-in's code signatures. A bundle is signed when its
// Contents/_CodeSignature/CodeResources holds the stand-in's seal: the signing identifier, the
// team of the signing certificate (none for an ad hoc signature) and digests of every other
// file in the bundle, the code nested in Contents/Frameworks and Contents/PlugIns sealed apart.
//
// Requirements understood (clauses joined by "and"): identifier "ID", anchor apple generic
// (signed with a certificate, not ad hoc), certificate leaf[subject.OU] = "TEAM".
namespace standin {

// Seals the bundle as it is now; any later change to a file in it breaks the seal.
void signBundle(const QString& bundle, const QString& identifier, const QString& team = {});
// The flags of the last SecStaticCodeCheckValidity call.
SecCSFlags lastValidityFlags();

} // namespace standin

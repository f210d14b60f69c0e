#pragma once

#include <QString>
#include <memory>

namespace pelorin::update {

// Checks the code signature of an application bundle before it may replace the installed one.
class CodeCheck {
public:
    virtual ~CodeCheck() = default;
    // Throws a DomainError with the reason unless the bundle at `bundle` is validly signed and
    // satisfies the requirement the check was made with.
    virtual void check(const QString& bundle) const = 0;
};

// The platform's check against `requirement`, a code requirement in the system's requirement
// language (for example `identifier "org.pelorin.Pelorin" and anchor apple generic`).
std::shared_ptr<const CodeCheck> platformCodeCheck(const QString& requirement);
// Only the bundle's layout: the Info.plist's identifier against the requirement's, and the
// executable. The platform's check where the system has no code signatures.
std::shared_ptr<const CodeCheck> layoutCodeCheck(const QString& requirement);

// The text shown when a check fails, followed by the reason.
inline QString codeCheckFailure() {
    return QStringLiteral("新しい版の署名を確認できません：");
}

} // namespace pelorin::update

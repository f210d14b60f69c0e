#pragma once

#include "CodeCheck.h"

#include <QString>
#include <functional>
#include <memory>

namespace pelorin::update {

// Installs an application bundle (a folder) as a whole: the verified release archive is
// unpacked into a private staging folder next to the installed bundle, the new bundle's code
// signature is checked, and the two bundles are exchanged in one atomic step. The installed
// bundle is never half replaced: on any failure it stays as it was, and the old one is removed
// only once the new one is in place.
class BundleInstaller {
public:
    // Exchanges two entries as exchangeEntries() does; replaceable so that a failing exchange
    // can be tried.
    using Exchange =
        std::function<int(int fromFolder, const char* from, int toFolder, const char* to)>;

    BundleInstaller(QString bundle, std::shared_ptr<const CodeCheck> check);
    BundleInstaller(QString bundle, std::shared_ptr<const CodeCheck> check, Exchange exchange);

    const QString& bundle() const { return bundle_; }
    // Installs the release archive open as `archive` (`shown` names it in messages). Throws a
    // DomainError on failure, the installed bundle untouched.
    void replace(int archive, const QString& shown) const;

private:
    QString bundle_;
    std::shared_ptr<const CodeCheck> check_;
    Exchange exchange_;
};

} // namespace pelorin::update

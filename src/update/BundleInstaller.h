#pragma once

#include "CodeCheck.h"
#include "UnpackArchive.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <sys/types.h>

namespace pelorin::update {

class StagingFolder;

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
    BundleInstaller(QString bundle, std::shared_ptr<const CodeCheck> check, Exchange exchange,
                    std::optional<gid_t> administrators = {});

    const QString& bundle() const { return bundle_; }
    void setLimits(const UnpackLimits& limits) { limits_ = limits; }
    // Installs the release archive open as `archive` (`shown` names it in messages), unpacked
    // inside `staging`, a private folder in `parent`, the bundle's open folder. Throws a
    // DomainError on failure, the installed bundle untouched; the old bundle is left in
    // `staging`.
    void replace(int parent, const StagingFolder& staging, int archive, const QString& shown) const;
    // The same with the bundle's folder resolved (see ProgramFolder) and a staging folder of
    // its own, removed afterwards: a removal that fails is reported, the new bundle in place.
    void replace(int archive, const QString& shown) const;

private:
    QString bundle_;
    std::optional<gid_t> administrators_;
    UnpackLimits limits_;
    std::shared_ptr<const CodeCheck> check_;
    Exchange exchange_;
};

} // namespace pelorin::update

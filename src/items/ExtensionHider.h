#pragma once

#include <QUrl>
#include <optional>

namespace pelorin {

// The per-file hidden-extension flag. Implementations raise DomainError (or another
// pelorin::Error) carrying the file system's own description on failure.
class ExtensionFlag {
public:
    virtual ~ExtensionFlag() = default;
    virtual void set(const QString& path) = 0;
    virtual void forgetCached(const QString& path) = 0;
    // true, false, or no value.
    virtual std::optional<bool> read(const QString& path) = 0;
};

// Linux: a user extended attribute on the file ("user.pelorin.hidden-extension").
class XattrExtensionFlag final : public ExtensionFlag {
public:
    static const char* attributeName();
    void set(const QString& path) override;
    void forgetCached(const QString&) override {}
    std::optional<bool> read(const QString& path) override;
};

inline const QString filesDomain = QStringLiteral("Pelorin.Files");

// Hides the saved file's extension and verifies it; raises "Pelorin.Files" 1 or 2, or the
// file system's error.
void hideDownloadedExtension(const QUrl& location, ExtensionFlag& flag);

} // namespace pelorin

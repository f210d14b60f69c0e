#pragma once

#include <QString>
#include <memory>

namespace pelorin::desktop {

// Shows a saved file in the desktop's file manager, selected.
class FileReveal {
public:
    virtual ~FileReveal() = default;
    // `path` is absolute and names a file that exists; returns at once.
    virtual void reveal(const QString& path) = 0;
};

class NullFileReveal final : public FileReveal {
public:
    void reveal(const QString&) override {}
};

// The platform's own: the Finder on the Mac, the freedesktop file manager elsewhere.
std::unique_ptr<FileReveal> makeFileReveal();

} // namespace pelorin::desktop

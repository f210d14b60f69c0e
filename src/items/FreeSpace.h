#pragma once

#include <QString>
#include <optional>

namespace pelorin {

// The room left for new files on the volume that holds a path, in bytes, as the system's file
// manager counts it. Called from the model's driver thread.
class FreeSpace {
public:
    virtual ~FreeSpace() = default;
    // None when it cannot be read: the folder is gone, or its volume is not mounted.
    virtual std::optional<qint64> available(const QString& path) const = 0;
};

// Linux: statvfs's blocks left to an unprivileged user (the root reserve is no room for us).
class StatvfsFreeSpace final : public FreeSpace {
public:
    std::optional<qint64> available(const QString& path) const override;
};

} // namespace pelorin

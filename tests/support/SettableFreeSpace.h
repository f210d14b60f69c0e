#pragma once

#include "FreeSpace.h"

#include <QStringList>
#include <mutex>

// Free space as a test sets it (none until set), with the paths it was asked about; read from
// the model's driver thread.
class SettableFreeSpace final : public pelorin::FreeSpace {
public:
    void set(std::optional<qint64> bytes) {
        std::lock_guard lock(mutex_);
        bytes_ = bytes;
    }
    QStringList asked() const {
        std::lock_guard lock(mutex_);
        return asked_;
    }
    std::optional<qint64> available(const QString& path) const override {
        std::lock_guard lock(mutex_);
        asked_ << path;
        return bytes_;
    }

private:
    mutable std::mutex mutex_;
    std::optional<qint64> bytes_;
    mutable QStringList asked_;
};

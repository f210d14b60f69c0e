#pragma once

#include "FeedUpdater.h"

namespace pelorin::update {

// The standard controller of the feed updater: user-initiated checks go through it.
class FeedController final : public UpdateController {
public:
    FeedController(FeedSettings settings, UpdaterDelegate& delegate, UpdatePrompts& prompts)
        : updater_(std::move(settings), delegate, prompts) {}

    Updater& updater() override { return updater_; }
    FeedUpdater& feedUpdater() { return updater_; }
    void checkForUpdates() override { updater_.checkForUpdates(CheckKind::UserInitiated); }

    // Controllers set up from the build settings, read when the controller is made.
    static ControllerFactory factory(UpdatePrompts& prompts) {
        return [&prompts](UpdaterDelegate& delegate) {
            return std::make_unique<FeedController>(FeedSettings::fromBuild(), delegate, prompts);
        };
    }

private:
    FeedUpdater updater_;
};

} // namespace pelorin::update

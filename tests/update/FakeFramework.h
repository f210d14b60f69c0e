#pragma once

#include "UpdateFramework.h"

#include <map>
#include <optional>
#include <vector>

namespace pelorin::test {

// A hand-driven stand-in for the update framework: it records what the program asks of it
// and notifies its observers synchronously, as a real framework may.
class FakeFramework final : public update::UpdateController, public update::Updater {
public:
    // Programmed behaviour.
    std::optional<DomainError> startError;

    // What happened.
    int starts = 0;
    int checks = 0;
    std::vector<bool> writes; // every write of the automatic-check setting

    // Framework-side changes, as its own machinery would make them.
    void changeCanCheck(bool value) {
        canCheck_ = value;
        notify(canCheckObservers_, value);
    }
    void changeAutomatic(bool value) {
        automatic_ = value;
        notify(automaticObservers_, value);
    }
    int observerCount() const {
        return int(canCheckObservers_.size() + automaticObservers_.size());
    }

    update::Updater& updater() override { return *this; }
    void checkForUpdates() override { ++checks; }

    void start() override {
        ++starts;
        if (startError)
            throw *startError;
    }
    bool automaticallyChecksForUpdates() const override { return automatic_; }
    // Like a key-value store that notifies on every write, changed or not.
    void setAutomaticallyChecksForUpdates(bool value) override {
        writes.push_back(value);
        changeAutomatic(value);
    }
    bool canCheckForUpdates() const override { return canCheck_; }
    update::Subscription observeCanCheckForUpdates(std::function<void(bool)> observer) override {
        return observe(canCheckObservers_, canCheck_, std::move(observer));
    }
    update::Subscription
    observeAutomaticallyChecksForUpdates(std::function<void(bool)> observer) override {
        return observe(automaticObservers_, automatic_, std::move(observer));
    }

private:
    using Observers = std::map<int, std::function<void(bool)>>;

    update::Subscription observe(Observers& observers, bool current,
                                 std::function<void(bool)> observer) {
        observer(current);
        const int key = nextKey_++;
        observers.emplace(key, std::move(observer));
        return update::Subscription([&observers, key] { observers.erase(key); });
    }
    static void notify(const Observers& observers, bool value) {
        for (const auto& [key, observer] : observers)
            observer(value);
    }

    bool canCheck_ = true;
    bool automatic_ = false;
    Observers canCheckObservers_;
    Observers automaticObservers_;
    int nextKey_ = 0;
};

} // namespace pelorin::test

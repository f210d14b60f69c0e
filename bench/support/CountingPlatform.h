/*
 * Wraps another ax::Platform and tallies the calls made through it. A counted method raises
 * `requests` first, then hands its arguments to the wrapped platform and returns the answer
 * unchanged. Reading a whole list of elements also raises `batches`. Both counters are atomic, so
 * calls may come from several threads at once.
 */
#pragma once

#include "ax/Platform.h"

#include <atomic>

namespace bench {

// Counts the port's requests, as the in-memory tree does.
class Counting final : public ax::Platform {
public:
    // Keeps only a reference, so `inner` must outlive this object.
    explicit Counting(ax::Platform& inner)
        : inner_(inner) {}
    std::atomic<int> requests{0};
    std::atomic<int> batches{0}; // requests sent in flight together

    // The comma operator raises the count before the inner call runs, so a request that is still
    // waiting or that fails is already counted.
    bool isProcessTrusted() override { return ++requests, inner_.isProcessTrusted(); }
    void promptForTrust() override { inner_.promptForTrust(); }
    std::vector<std::int32_t> runningApplications(const QString& id) override {
        return ++requests, inner_.runningApplications(id);
    }
    ax::Element applicationElement(std::int32_t pid) override {
        return ++requests, inner_.applicationElement(pid);
    }
    ax::ErrorCode applicationVersion(std::int32_t pid, QString& version) override {
        return ++requests, inner_.applicationVersion(pid, version);
    }
    void setMessagingTimeout(const ax::Element& e, double s) override {
        ++requests, inner_.setMessagingTimeout(e, s);
    }
    ax::Reading copyAttributeValue(const ax::Element& e, const QString& a) override {
        return ++requests, inner_.copyAttributeValue(e, a);
    }
    // Counts as one request however many attributes are asked for.
    std::vector<ax::Reading> copyMultipleAttributeValues(const ax::Element& e,
                                                         const QStringList& a) override {
        return ++requests, inner_.copyMultipleAttributeValues(e, a);
    }
    std::vector<std::vector<ax::Reading>>
    copyMultipleAttributeValuesOfEach(const std::vector<ax::Element>& e,
                                      const QStringList& a) override {
        // Five elements with three attributes each add 5 here and 1 to `batches`; an empty list
        // adds 0 and still 1.
        requests += int(e.size()); // one request per element, as the in-memory tree counts
        ++batches;
        return inner_.copyMultipleAttributeValuesOfEach(e, a);
    }
    ax::ErrorCode copyAttributeNames(const ax::Element& e, QStringList& n) override {
        return ++requests, inner_.copyAttributeNames(e, n);
    }
    ax::ErrorCode pid(const ax::Element& e, std::int32_t& p) override {
        return ++requests, inner_.pid(e, p);
    }
    ax::ErrorCode setAttributeValue(const ax::Element& e, const QString& a,
                                    const ax::Value& v) override {
        return ++requests, inner_.setAttributeValue(e, a, v);
    }
    ax::ErrorCode performAction(const ax::Element& e, const QString& a) override {
        return ++requests, inner_.performAction(e, a);
    }
    // Not passed on, so a run opens no settings window through this wrapper.
    void openAccessibilitySettings() override {}
    void setCancelled(bool cancelled) override { inner_.setCancelled(cancelled); }
    bool cancelled() const override { return inner_.cancelled(); }

private:
    ax::Platform& inner_;
};

} // namespace bench

/*
 * Forwards calls to another ax::Platform while storing each read as a closure that can repeat it
 * on any platform. The closures own copies of their arguments, so a recording stays usable after
 * the caller's variables are gone. First run the work through this object, then call replay() with
 * the platform to be exercised. Nothing guards the list, so record from one thread at a time.
 */
#pragma once

#include "ax/Platform.h"

#include <functional>
#include <vector>

namespace bench {

// Passes every request on and keeps it, so that the same requests can be sent again, in the
// same order and the same batches, with none of the reading that chose them.
class Recording final : public ax::Platform {
public:
    using Request = std::function<void(ax::Platform&)>;

    // Keeps only a reference, so `inner` must outlive the recorder.
    explicit Recording(ax::Platform& inner)
        : inner_(inner) {}
    // In the order the calls came in; the answers are not stored.
    std::vector<Request> requests;

    // Sends the recorded requests to `platform` and drops what they answer.
    void replay(ax::Platform& platform) const {
        // `platform` must not be this recorder: keep() would then add to the vector while this
        // loop walks it.
        for (const Request& request : requests)
            request(platform);
    }

    bool isProcessTrusted() override {
        // Kept before it is forwarded, here and in the methods below, so a request that fails is
        // part of the recording too.
        keep([](ax::Platform& p) { p.isProcessTrusted(); });
        return inner_.isProcessTrusted();
    }
    // Passed on but not kept, so a replay does not prompt again.
    void promptForTrust() override { inner_.promptForTrust(); }
    std::vector<std::int32_t> runningApplications(const QString& id) override {
        keep([id](ax::Platform& p) { p.runningApplications(id); });
        return inner_.runningApplications(id);
    }
    ax::Element applicationElement(std::int32_t pid) override {
        keep([pid](ax::Platform& p) { p.applicationElement(pid); });
        return inner_.applicationElement(pid);
    }
    ax::ErrorCode applicationVersion(std::int32_t pid, QString& version) override {
        // `version` belongs to the caller and may be gone by the time of the replay, so the
        // closure captures only the pid and brings a string of its own for the answer.
        keep([pid](ax::Platform& p) {
            QString ignored;
            p.applicationVersion(pid, ignored);
        });
        return inner_.applicationVersion(pid, version);
    }
    void setMessagingTimeout(const ax::Element& e, double s) override {
        keep([e, s](ax::Platform& p) { p.setMessagingTimeout(e, s); });
        inner_.setMessagingTimeout(e, s);
    }
    ax::Reading copyAttributeValue(const ax::Element& e, const QString& a) override {
        keep([e, a](ax::Platform& p) { p.copyAttributeValue(e, a); });
        return inner_.copyAttributeValue(e, a);
    }
    std::vector<ax::Reading> copyMultipleAttributeValues(const ax::Element& e,
                                                         const QStringList& a) override {
        keep([e, a](ax::Platform& p) { p.copyMultipleAttributeValues(e, a); });
        return inner_.copyMultipleAttributeValues(e, a);
    }
    std::vector<std::vector<ax::Reading>>
    copyMultipleAttributeValuesOfEach(const std::vector<ax::Element>& e,
                                      const QStringList& a) override {
        // The whole list is one entry: 40 elements read together are replayed as one call with 40
        // elements, not as 40 calls.
        keep([e, a](ax::Platform& p) { p.copyMultipleAttributeValuesOfEach(e, a); });
        return inner_.copyMultipleAttributeValuesOfEach(e, a);
    }
    ax::ErrorCode copyAttributeNames(const ax::Element& e, QStringList& n) override {
        keep([e](ax::Platform& p) {
            QStringList names;
            p.copyAttributeNames(e, names);
        });
        return inner_.copyAttributeNames(e, n);
    }
    ax::ErrorCode pid(const ax::Element& e, std::int32_t& id) override {
        // As with the version, the answer goes to a local variable, not to the caller's `id`.
        keep([e](ax::Platform& p) {
            std::int32_t ignored = 0;
            p.pid(e, ignored);
        });
        return inner_.pid(e, id);
    }
    // Changes are passed on but never sent again: a replay only reads.
    ax::ErrorCode setAttributeValue(const ax::Element& e, const QString& a,
                                    const ax::Value& v) override {
        return inner_.setAttributeValue(e, a, v);
    }
    ax::ErrorCode performAction(const ax::Element& e, const QString& a) override {
        return inner_.performAction(e, a);
    }
    void openAccessibilitySettings() override {}

private:
    void keep(Request request) { requests.push_back(std::move(request)); }
    ax::Platform& inner_;
};

} // namespace bench

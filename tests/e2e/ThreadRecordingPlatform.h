/*
 * Lets a test check which threads call into the accessibility layer. Requests reach the inner
 * platform through note(), which adds the current thread to a set before handing that platform
 * over, and threads() reports the set at any moment. One mutex guards the set, since requests and
 * the test's own look at it may come from different threads.
 */
#pragma once

#include "ax/Platform.h"

#include <QSet>
#include <QThread>
#include <mutex>

// Passes every request on to another platform and notes the threads they came from.
class ThreadRecordingPlatform final : public ax::Platform {
public:
    // Keeps a reference and owns nothing, so the inner platform must outlive this object.
    explicit ThreadRecordingPlatform(ax::Platform& inner)
        : inner_(inner) {}

    // Returns a copy made under the lock, so a caller can go through it while other threads still
    // add to the set.
    QSet<QThread*> threads() const {
        const std::lock_guard lock(mutex_);
        return threads_;
    }

    bool isProcessTrusted() override { return note().isProcessTrusted(); }
    void promptForTrust() override { note().promptForTrust(); }
    std::vector<std::int32_t> runningApplications(const QString& bundleID) override {
        return note().runningApplications(bundleID);
    }
    ax::Element applicationElement(std::int32_t pid) override {
        return note().applicationElement(pid);
    }
    ax::ErrorCode applicationVersion(std::int32_t pid, QString& version) override {
        return note().applicationVersion(pid, version);
    }
    void setMessagingTimeout(const ax::Element& application, double seconds) override {
        note().setMessagingTimeout(application, seconds);
    }
    ax::Reading copyAttributeValue(const ax::Element& element, const QString& attribute) override {
        return note().copyAttributeValue(element, attribute);
    }
    std::vector<ax::Reading> copyMultipleAttributeValues(const ax::Element& element,
                                                         const QStringList& attributes) override {
        return note().copyMultipleAttributeValues(element, attributes);
    }
    std::vector<std::vector<ax::Reading>>
    copyMultipleAttributeValuesOfEach(const std::vector<ax::Element>& elements,
                                      const QStringList& attributes) override {
        return note().copyMultipleAttributeValuesOfEach(elements, attributes);
    }
    ax::ErrorCode copyAttributeNames(const ax::Element& element, QStringList& names) override {
        return note().copyAttributeNames(element, names);
    }
    ax::ErrorCode pid(const ax::Element& element, std::int32_t& pid) override {
        return note().pid(element, pid);
    }
    ax::ErrorCode setAttributeValue(const ax::Element& element, const QString& attribute,
                                    const ax::Value& value) override {
        return note().setAttributeValue(element, attribute, value);
    }
    ax::ErrorCode performAction(const ax::Element& element, const QString& action) override {
        return note().performAction(element, action);
    }
    void openAccessibilitySettings() override { note().openAccessibilitySettings(); }
    // A halt cancels from the main thread: not a request, so not noted.
    void setCancelled(bool cancelled) override { inner_.setCancelled(cancelled); }
    // Goes straight to inner_: note() is not const, and asking about a cancel would enter the
    // asking thread in the set.
    bool cancelled() const override { return inner_.cancelled(); }

private:
    // The lock covers the insert alone and is gone before the caller uses the returned reference,
    // so a slow request on one thread holds up neither another thread's request nor threads(). A
    // thread that asks many times still has one entry.
    ax::Platform& note() {
        const std::lock_guard lock(mutex_);
        threads_.insert(QThread::currentThread());
        return inner_;
    }

    ax::Platform& inner_;
    // mutable so that the const threads() can lock it.
    mutable std::mutex mutex_;
    QSet<QThread*> threads_;
};

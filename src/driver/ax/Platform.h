#pragma once

#include "Value.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>

namespace ax {

// One port call, every round and batch of it together, ends within this many messaging
// time-outs; what it has not asked or heard by then fails with errorCannotComplete, as a single
// request that timed out does.
inline constexpr int callBudgetInTimeOuts = 10;

// How many of an element's "AXChildren" any backend gives (the first ones): an application may
// claim millions (a spreadsheet's cells), and asking for them all can take it down. The load
// and the export read through the same bound.
inline constexpr std::size_t childrenPerElement = 10000;
// A table's "AXRows" are read whole, in ranges where the list is long; more than this is the
// application's fault and reads as errorFailure, without asking for them.
inline constexpr std::size_t rowsPerTable = 100000;

// The number of values a reading of a list attribute holds, as attributeValueCount() answers.
inline ErrorCode countOf(const Reading& reading, std::int64_t& count) {
    count = 0;
    if (reading.code != success)
        return reading.code;
    if (const auto* elements = get<std::vector<Element>>(reading.value))
        count = std::int64_t(elements->size());
    else if (const auto* texts = get<QStringList>(reading.value))
        count = texts->size();
    else
        return errorIllegalArgument;
    return success;
}

// The Mac's messaging time-out, in seconds, while none is set.
inline constexpr double defaultMessagingTimeout = 6.0;

// The only door to the accessibility interface: exactly the operations the driver needs.
// Implementations must be callable from any thread.
class Platform {
public:
    virtual ~Platform() = default;

    // Whether this process may use the accessibility interface.
    virtual bool isProcessTrusted() = 0;
    // Asks the system to prompt the user for the permission; the answer is not used.
    virtual void promptForTrust() = 0;
    // Process identifiers of the running applications with this bundle identifier.
    virtual std::vector<std::int32_t> runningApplications(const QString& bundleID) = 0;
    // Process identifiers of the applications that did not answer when the last
    // runningApplications asked them who they are, on a platform that must ask (AT-SPI asks
    // each its name): a hung application is among them, not among the running ones.
    virtual std::vector<std::int32_t> silentApplications() { return {}; }
    virtual Element applicationElement(std::int32_t pid) = 0;
    // The version of the running application with this process identifier, as the platform
    // shows it to users (on the Mac "14.3.2 (14320)": the bundle's version and its build).
    // errorInvalidElement when no application has that pid, errorNoValue when it shows none,
    // errorNotImplemented when the platform does not tell it. A diagnostic: one cheap request.
    virtual ErrorCode applicationVersion(std::int32_t pid, QString& version) = 0;
    // After this, every request to any element of that application (not only to this handle)
    // returns within `seconds`, answering errorCannotComplete when the application is hung;
    // 0 restores the system's default (defaultMessagingTimeout).
    virtual void setMessagingTimeout(const Element& application, double seconds) = 0;

    virtual Reading copyAttributeValue(const Element& element, const QString& attribute) = 0;
    // Several attributes of one element, one Reading per name in the same order. Backends that
    // can answer in one round trip override this; the fallback asks one at a time.
    virtual std::vector<Reading> copyMultipleAttributeValues(const Element& element,
                                                             const QStringList& attributes) {
        std::vector<Reading> readings;
        readings.reserve(std::size_t(attributes.size()));
        for (const QString& attribute : attributes)
            readings.push_back(copyAttributeValue(element, attribute));
        return readings;
    }
    // The same attributes of several elements, one list of Readings per element in order.
    // Backends that can keep requests in flight together override this; the fallback asks
    // element by element, so it counts and answers exactly as those single requests do.
    virtual std::vector<std::vector<Reading>>
    copyMultipleAttributeValuesOfEach(const std::vector<Element>& elements,
                                      const QStringList& attributes) {
        return askEachUntil(elements, attributes, std::chrono::steady_clock::time_point::max());
    }
    // The number of values of a list attribute without reading them (a value that is no list:
    // errorIllegalArgument). The fallback reads the whole value.
    virtual ErrorCode attributeValueCount(const Element& element, const QString& attribute,
                                          std::int64_t& count) {
        return countOf(copyAttributeValue(element, attribute), count);
    }
    // At most `maximum` of a list attribute's elements from `index` on (fewer at its end); an
    // index past the end or a maximum below 1: errorIllegalArgument. The fallback reads the
    // whole value.
    virtual Reading copyAttributeValues(const Element& element, const QString& attribute,
                                        std::int64_t index, std::int64_t maximum) {
        Reading reading = copyAttributeValue(element, attribute);
        auto* elements = std::get_if<std::vector<Element>>(&reading.value);
        if (reading.code != success)
            return reading;
        if (!elements || index < 0 || maximum < 1 || index > std::int64_t(elements->size()))
            return {errorIllegalArgument, {}};
        const auto from = elements->begin() + std::ptrdiff_t(index);
        const auto to =
            elements->begin() +
            std::ptrdiff_t(std::min<std::int64_t>(std::int64_t(elements->size()), index + maximum));
        return {success, std::vector<Element>(from, to)};
    }
    virtual ErrorCode copyAttributeNames(const Element& element, QStringList& names) = 0;
    virtual ErrorCode pid(const Element& element, std::int32_t& pid) = 0;
    virtual ErrorCode setAttributeValue(const Element& element, const QString& attribute,
                                        const Value& value) = 0;
    virtual ErrorCode performAction(const Element& element, const QString& action) = 0;
    // The actions the element offers, as performAction names them. Backends that cannot list
    // them answer errorNotImplemented.
    virtual ErrorCode copyActionNames(const Element& element, QStringList& names) {
        (void)element;
        names.clear();
        return errorNotImplemented;
    }

    // Whether attr::actionNames may be asked among the attributes of a read, answering a list of
    // texts as copyActionNames() would, in the same round trips as the other attributes.
    virtual bool readsActionNamesAmongAttributes() const { return false; }

    // Opens the system settings at the accessibility privacy pane.
    virtual void openAccessibilitySettings() = 0;

    // While set, every backend checks it between requests: the call under way ends after the
    // request in flight (within one messaging time-out), and what it has not asked yet fails at
    // once with errorCannotComplete. The driver thread sets it for a halt or for quitting and
    // clears it when that call has ended. Any thread; a backend that forwards to another
    // forwards this too.
    virtual void setCancelled(bool cancelled) { cancelled_ = cancelled; }
    virtual bool cancelled() const { return cancelled_; }

protected:
    // The fallback batch: element by element, stopping between elements once cancelled or at
    // `until` by `now`; the elements not asked then read errorCannotComplete.
    std::vector<std::vector<Reading>>
    askEachUntil(const std::vector<Element>& elements, const QStringList& attributes,
                 std::chrono::steady_clock::time_point until,
                 std::chrono::steady_clock::time_point (*now)() = std::chrono::steady_clock::now) {
        std::vector<std::vector<Reading>> readings;
        readings.reserve(elements.size());
        for (const Element& element : elements) {
            if (cancelled() || now() >= until)
                readings.emplace_back(std::size_t(attributes.size()),
                                      Reading{errorCannotComplete, {}});
            else
                readings.push_back(copyMultipleAttributeValues(element, attributes));
        }
        return readings;
    }

private:
    std::atomic<bool> cancelled_{false};
};

} // namespace ax

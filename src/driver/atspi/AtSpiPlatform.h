#pragma once

#include "AtSpiBus.h"
#include "AtSpiRounds.h"
#include "ax/Platform.h"

#include <QHash>
#include <mutex>

namespace ax {

// The accessibility port over AT-SPI: the controlled application is another process on the
// desktop's accessibility bus, reached with plain D-Bus calls (QtDBus), each bounded by the
// messaging time-out. Elements are (bus name, object path) pairs held in the handle's payload,
// so they need no table here and compare equal across reads. How each attribute and action maps
// onto AT-SPI is documented in docs/accessibility-mapping.md.
//
// Never call it on the thread that runs the event loop of the application being read (for
// instance this program reading its own window): that application answers on that thread.
class AtSpiPlatform final : public Platform {
public:
    AtSpiPlatform();
    ~AtSpiPlatform() override;

    bool isProcessTrusted() override;
    void promptForTrust() override;
    std::vector<std::int32_t> runningApplications(const QString& bundleID) override;
    std::vector<std::int32_t> silentApplications() override;
    Element applicationElement(std::int32_t pid) override;
    // Not told over AT-SPI: errorNotImplemented, without a request (see the mapping).
    ErrorCode applicationVersion(std::int32_t pid, QString& version) override;
    void setMessagingTimeout(const Element& application, double seconds) override;
    Reading copyAttributeValue(const Element& element, const QString& attribute) override;
    std::vector<Reading> copyMultipleAttributeValues(const Element& element,
                                                     const QStringList& attributes) override;
    std::vector<std::vector<Reading>>
    copyMultipleAttributeValuesOfEach(const std::vector<Element>& elements,
                                      const QStringList& attributes) override;
    ErrorCode copyAttributeNames(const Element& element, QStringList& names) override;
    ErrorCode pid(const Element& element, std::int32_t& pid) override;
    ErrorCode setAttributeValue(const Element& element, const QString& attribute,
                                const Value& value) override;
    ErrorCode performAction(const Element& element, const QString& action) override;
    ErrorCode copyActionNames(const Element& element, QStringList& names) override;
    bool readsActionNamesAmongAttributes() const override { return true; }
    void openAccessibilitySettings() override;
    void setCancelled(bool cancelled) override { bus_.setCancelled(cancelled); }
    bool cancelled() const override { return bus_.cancelled(); }

    // The application's name in the registry for a bundle identifier (the identifier itself:
    // desktop applications are named in the same reverse-domain form).
    static QString applicationName(const QString& bundleID);

private:
    struct Facts;
    struct Application {
        atspi::Ref ref;
        std::int32_t pid = 0;
        QString name; // when asked for
    };

    std::vector<Application> applications(bool withNames, const QDeadlineTimer& deadline);
    static unsigned needsOfAll(const QStringList& attributes);
    static void appendRequests(const atspi::Ref& ref, unsigned needs,
                               std::vector<QDBusMessage>& requests);
    static Facts factsFrom(unsigned needs, const QDBusMessage* replies);
    // Each need's request and where its reply goes, in the order a batch asks them.
    struct Question {
        unsigned need;
        QDBusMessage (*request)(const atspi::Ref& ref);
        void (*take)(Facts& facts, const QDBusMessage& reply);
    };
    static const Question questions[];
    static bool needsStateCheck(const Facts& facts);
    static void settle(Facts& facts, const QDBusMessage& states);
    void followUp(const std::vector<std::pair<atspi::Ref, Facts*>>& elements,
                  const atspi::Send& send);
    // The action names as copyActionNames() gives them: the presses named "AXPress".
    static QStringList pressNamed(const QStringList& names);
    Facts gather(const atspi::Ref& ref, unsigned needs, const QDeadlineTimer& deadline);
    Reading derive(const Facts& facts, const QString& attribute, const QDeadlineTimer& deadline);
    Reading elementsWhere(const std::vector<atspi::Ref>& refs, int stateBit,
                          const QDeadlineTimer& deadline);
    Reading windowsOf(const Facts& facts, const QDeadlineTimer& deadline);
    Reading firstWindowOf(const Facts& facts, bool mainWindow, const QDeadlineTimer& deadline);
    Reading sheetsOf(const Facts& facts, const QDeadlineTimer& deadline);
    Reading documentOf(const Facts& facts, const QDeadlineTimer& deadline);
    Reading closeButtonOf(const Facts& facts, const QDeadlineTimer& deadline);
    // The element's action names, as the toolkit names them.
    atspi::Decoded<QStringList> actionNamesOf(const atspi::Ref& ref,
                                              const QDeadlineTimer& deadline);
    ErrorCode doAction(const atspi::Ref& ref, int index, const QDeadlineTimer& deadline);

    atspi::Bus bus_;
    std::mutex namesMutex_;
    // Of the applications registered at the last look, on the connection of this generation
    // (unique names restart with a new connection).
    std::uint64_t namesGeneration_ = 0;
    QHash<QString, QString> names_;           // bus name → application name
    QHash<std::int32_t, atspi::Ref> matched_; // pid → the entry its bundle identifier matched
    std::vector<std::int32_t> silent_;        // whose name request timed out, when last asked
};

} // namespace ax

#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

// One element of an application as a screen reader hears it.
struct Heard {
    QString role, name, description;
    QStringList states;  // of: enabled sensitive showing visible focusable checked
    QStringList actions; // in their order
};

// One change a screen reader was told of: the role of the element that changed, "name" or
// "description", and the new text.
struct Told {
    QString role, what, text;
};

// Reads an application's windows through libatspi, the client library screen readers use,
// as a screen reader would: every request is a real one on the accessibility bus (libatspi
// caches nothing without its own main loop). Made after the session's buses are up.
class ScreenReader {
public:
    ScreenReader();
    ~ScreenReader();
    ScreenReader(const ScreenReader&) = delete;
    ScreenReader& operator=(const ScreenReader&) = delete;

    // Waits (bounded) until the registry lists an application of this process.
    bool attach(qint64 pid, int timeoutMs = 15000);
    // Every element of its windows, depth first.
    std::vector<Heard> read() const;
    // The version its Application interface reports, which libatspi calls the toolkit's.
    QString toolkitVersion() const;
    // Performs the action at `index` of the first element with this role and name, as a screen
    // reader's "press" does: what libatspi reports, or nothing when there is no such element.
    std::optional<bool> act(const QString& role, const QString& name, int index = 0) const;
    // The same by the action's name; false when the element does not offer it.
    std::optional<bool> act(const QString& role, const QString& name, const QString& action) const;

    // From now on, collects the name and description changes that the application announces.
    void listen();
    std::vector<Told> told() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

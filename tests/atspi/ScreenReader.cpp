// libatspi's headers first: GLib names a member `signals`, which Qt defines as a keyword.
#include "ScreenReader.h"

#include "AtSpiSession.h"
#include "EventWait.h"

#include <atspi/atspi.h>

namespace {

// Takes ownership of the text: it is copied into the QString, then freed. Null, as a failed call
// may return, becomes an empty string.
QString take(gchar* text) {
    const QString result = text ? QString::fromUtf8(text) : QString();
    g_free(text);
    return result;
}

// Also resets the caller's pointer, because GLib expects a null GError pointer at the start of
// each call; one variable can then serve a whole series of requests.
void clear(GError*& error) {
    if (error)
        g_error_free(error);
    error = nullptr;
}

// The role as the element reports it (a number), named as libatspi 2.46 names it: later
// versions call a push button "button", and the tables here should not follow the library's
// spelling.
QString roleOf(AtspiAccessible* element, GError** error) {
    const AtspiRole role = atspi_accessible_get_role(element, error);
    if (role == ATSPI_ROLE_PUSH_BUTTON)
        return QStringLiteral("push button");
    return take(atspi_role_get_name(role));
}

// Only these states are reported, in this order, whatever else the element's state set holds.
const std::pair<AtspiStateType, const char*> reported[] = {
    {ATSPI_STATE_ENABLED, "enabled"},     {ATSPI_STATE_SENSITIVE, "sensitive"},
    {ATSPI_STATE_SHOWING, "showing"},     {ATSPI_STATE_VISIBLE, "visible"},
    {ATSPI_STATE_FOCUSABLE, "focusable"}, {ATSPI_STATE_CHECKED, "checked"},
};

// Each property is a request of its own, and an error in one is dropped before the next. An
// element that vanishes halfway therefore gives a partly empty Heard, not a failure.
Heard hear(AtspiAccessible* element) {
    Heard heard;
    GError* error = nullptr;
    heard.role = roleOf(element, &error);
    clear(error);
    heard.name = take(atspi_accessible_get_name(element, &error));
    clear(error);
    heard.description = take(atspi_accessible_get_description(element, &error));
    clear(error);
    if (AtspiStateSet* states = atspi_accessible_get_state_set(element)) {
        for (const auto& [state, name] : reported)
            if (atspi_state_set_contains(states, state))
                heard.states << QString::fromLatin1(name);
        g_object_unref(states);
    }
    if (AtspiAction* action = atspi_accessible_get_action_iface(element)) {
        const int count = atspi_action_get_n_actions(action, &error);
        clear(error);
        for (int i = 0; i < count; ++i) {
            heard.actions << take(atspi_action_get_action_name(action, i, &error));
            clear(error);
        }
        g_object_unref(action);
    }
    return heard;
}

// Depth first below `element`, bounded; `visit` returns true to stop.
template <class Visit> bool walk(AtspiAccessible* element, const Visit& visit, int& budget) {
    // The budget is shared by the whole recursion and counts elements visited. When it runs out
    // the result is true, the same as a visitor's stop, so that every level above ends too. A
    // budget of 5000 visits 5000 elements and stops at the next.
    if (--budget < 0)
        return true;
    if (visit(element))
        return true;
    GError* error = nullptr;
    const int count = atspi_accessible_get_child_count(element, &error);
    clear(error);
    for (int i = 0; i < count; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(element, i, &error);
        clear(error);
        if (!child)
            continue;
        // The result is kept until the child's reference is dropped, so that stopping early does
        // not leak it.
        const bool stop = walk(child, visit, budget);
        g_object_unref(child);
        if (stop)
            return true;
    }
    return false;
}

} // namespace

// Lives on the heap for as long as the reader does, so the address of `told` given to the listener
// stays valid.
struct ScreenReader::State {
    AtspiAccessible* application = nullptr;
    AtspiEventListener* listener = nullptr;
    std::vector<Told> told;
};

ScreenReader::ScreenReader()
    : state_(std::make_unique<State>()) {
    atspi_init();
    // A bound on every request, as a screen reader keeps one.
    atspi_set_timeout(5000, 5000);
}

// The listener goes first because its callback writes into state_->told. Both references are
// dropped before atspi_exit shuts the library down.
ScreenReader::~ScreenReader() {
    if (state_->listener) {
        atspi_event_listener_deregister(state_->listener, "object:property-change", nullptr);
        g_object_unref(state_->listener);
    }
    if (state_->application)
        g_object_unref(state_->application);
    atspi_exit();
}

// Looks through the desktop's applications again on each try until one has this pid. An
// application already held ends the search at once, so a later call keeps the first one.
bool ScreenReader::attach(qint64 pid, int timeoutMs) {
    return pelorin::waitUntil(
        QStringLiteral("the program on the accessibility bus"),
        [&] {
            AtspiAccessible* desktop = atspi_get_desktop(0);
            GError* error = nullptr;
            const int count = atspi_accessible_get_child_count(desktop, &error);
            clear(error);
            for (int i = 0; i < count && !state_->application; ++i) {
                AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, &error);
                clear(error);
                if (!app)
                    continue;
                // The match keeps the reference the lookup returned, which the destructor
                // releases; the others give theirs back here.
                if (atspi_accessible_get_process_id(app, &error) == guint(pid))
                    state_->application = app;
                else
                    g_object_unref(app);
                clear(error);
            }
            g_object_unref(desktop);
            return state_->application != nullptr;
        },
        timeoutMs);
}

QString ScreenReader::toolkitVersion() const {
    if (!state_->application)
        return {};
    GError* error = nullptr;
    const QString version = take(atspi_accessible_get_toolkit_version(state_->application, &error));
    clear(error);
    return version;
}

std::vector<Heard> ScreenReader::read() const {
    std::vector<Heard> all;
    if (!state_->application)
        return all;
    // The application uses one of these visits, so at most 4999 elements are returned; a larger
    // tree is cut off without notice.
    int budget = 5000;
    walk(
        state_->application,
        [&](AtspiAccessible* element) {
            if (element != state_->application)
                all.push_back(hear(element));
            return false;
        },
        budget);
    return all;
}

namespace {

// The element's action at `index` (or named `action` when not empty), performed.
std::optional<bool> perform(AtspiAccessible* root, const QString& role, const QString& name,
                            int index, const QString& action) {
    // Stays empty when no element matches, which lets callers tell "not found" from false, where
    // the element was found but the action was not carried out. Only the first match in
    // depth-first order is tried.
    std::optional<bool> result;
    int budget = 5000;
    walk(
        root,
        [&](AtspiAccessible* element) {
            const Heard heard = hear(element);
            if (heard.role != role || heard.name != name)
                return false;
            // A named action is looked up among those just heard. Asking for "Toggle" where only
            // "Press" is listed gives -1, hence false with no action requested.
            const int at = action.isEmpty() ? index : int(heard.actions.indexOf(action));
            if (at < 0) {
                result = false;
                return true;
            }
            GError* error = nullptr;
            AtspiAction* actions = atspi_accessible_get_action_iface(element);
            // An element without the action interface is asked all the same, as a reader would.
            result = actions && atspi_action_do_action(actions, at, &error) && !error;
            clear(error);
            if (actions)
                g_object_unref(actions);
            return true;
        },
        budget);
    return result;
}

// Since the text is fetched after the event, it is the current one, not necessarily the one that
// raised it: if a name goes from A to B to C before the first event is handled, both entries say
// C.
void onEvent(AtspiEvent* event, void* data) {
    auto* told = static_cast<std::vector<Told>*>(data);
    const QString type = QString::fromUtf8(event->type);
    // The event carries no text of its own: the reader asks for it, as a screen reader does.
    AtspiAccessible* source = event->source;
    if (type.endsWith(QLatin1String("accessible-name")))
        told->push_back({roleOf(source, nullptr), QStringLiteral("name"),
                         take(atspi_accessible_get_name(source, nullptr))});
    else if (type.endsWith(QLatin1String("accessible-description")))
        told->push_back({roleOf(source, nullptr), QStringLiteral("description"),
                         take(atspi_accessible_get_description(source, nullptr))});
    // The callback owns the event, and `source` belongs to it, so it is freed only after the last
    // request.
    g_boxed_free(ATSPI_TYPE_EVENT, event);
}

} // namespace

std::optional<bool> ScreenReader::act(const QString& role, const QString& name, int index) const {
    return perform(state_->application, role, name, index, {});
}

// The index passed on is a placeholder: a non-empty action name decides. With an empty name, the
// first action is performed.
std::optional<bool> ScreenReader::act(const QString& role, const QString& name,
                                      const QString& action) const {
    return perform(state_->application, role, name, 0, action);
}

void ScreenReader::listen() {
    // A second listener would record every change twice.
    if (state_->listener)
        return;
    state_->listener = atspi_event_listener_new(onEvent, &state_->told, nullptr);
    atspi_event_listener_register(state_->listener, "object:property-change", nullptr);
}

// Returns a copy and clears nothing, so a later call gives the earlier entries again, with new
// ones after them.
std::vector<Told> ScreenReader::told() const {
    return state_->told;
}

/*
 * Rebuilds a saved accessibility tree from JSON inside the caller's ax::MemoryTree. Two passes go
 * over the same objects: create() gives each element id a node, then fill() sets attributes,
 * children and actions. The split lets a reference point to an element that comes later in the
 * file, or from the main tree into the detached list. elements_, the map from id to node, links
 * the passes. Malformed JSON structure surfaces as json exceptions, which the two public functions
 * turn into std::runtime_error.
 */
#include "TreeReplay.h"

#include "SCUI.h"
#include "TreeFormat.h"

#include <QFile>
#include <limits>
#include <stdexcept>
#include <unordered_map>

namespace pelorin {

namespace {

using nlohmann::json;

// Throws json::type_error for anything but a string; replayTree() converts that for its caller.
QString text(const json& value) {
    return QString::fromStdString(value.get<std::string>());
}

// A whole number of the range of T; a file may hold any number (1e300, -1, 2^64).
template <class T> T whole(const json& value, const char* what) {
    const auto fail = [what] { return std::runtime_error(std::string(what) + " is out of range"); };
    // Tested first because is_number_integer() holds for unsigned numbers too, and one above
    // 2^63-1 would turn negative when read as int64_t. For T = int, 3000000000 is refused here,
    // being above 2147483647.
    if (value.is_number_unsigned()) {
        if (value.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<T>::max()))
            throw fail();
        return T(value.get<std::uint64_t>());
    }
    // Floating-point numbers are refused even when they are whole, such as 5.0; 2^64 ends here
    // too, as the parser stores it as a double.
    if (!value.is_number_integer())
        throw fail();
    const std::int64_t number = value.get<std::int64_t>();
    // The casts need both limits of T to fit in int64_t, so T must not be uint64_t.
    if (number < std::int64_t(std::numeric_limits<T>::min()) ||
        number > std::int64_t(std::numeric_limits<T>::max()))
        throw fail();
    return T(number);
}

// The member under `key`, or `fallback`; by reference, since copying a deeply nested value
// recurses as deep.
const json& member(const json& object, const char* key, const json& fallback) {
    // Treating a non-object as lacking the key lets lookups chain: without "sportscode", run()
    // gets null, asks that null for "pid" and gets null again.
    if (!object.is_object())
        return fallback;
    const auto found = object.find(key);
    // The result may refer to `fallback` itself, so callers pass a named local that outlives it,
    // never a temporary. A key that is present with a null value yields that null, not the
    // fallback.
    return found == object.end() ? fallback : *found;
}

// Deeper than any export nests (its depth bound is far below), and shallow enough that the
// recursion over it fits any thread's stack.
constexpr int nestingLimit = 256;

// More than any application offers on one element.
constexpr std::size_t actionLimit = 1000;

// Serves a single run(): elements_ is not cleared, so a second run over the same ids would fail on
// duplicates.
class Replay {
public:
    explicit Replay(ax::MemoryTree& tree)
        : tree_(tree) {}

    ax::Element run(const json& file) {
        const json& root = file.at("tree");
        if (!root.is_object())
            throw std::runtime_error("the file holds no tree");
        create(root, 0);
        const json none = json::array();
        const json& detached = member(file, "detached", none);
        // Null is let through because iterating a json null visits nothing.
        if (!detached.is_array() && !detached.is_null())
            throw std::runtime_error("the detached elements are no list");
        for (const json& other : detached)
            create(other, 0);
        // Must wait until the detached roots have been through create() as well, since element()
        // throws for an id that has no node yet.
        fill(root);
        for (const json& other : detached)
            fill(other);
        const ax::Element application = element(root.at(treeformat::id));
        const json null;
        const json& sportscode = member(file, "sportscode", null);
        const json& pid = member(sportscode, "pid", null);
        // A missing, null, fractional or textual pid falls back to 1, but an integer outside 32
        // bits throws instead of falling back.
        const std::int32_t processID =
            pid.is_number_integer() ? whole<std::int32_t>(pid, "the process id") : 1;
        tree_.setApplication(processID, application);
        if (const json& version = member(sportscode, "version", null); version.is_string())
            tree_.setApplicationVersion(processID, text(version));
        tree_.setRunning(SCUI::bundleID, {processID});
        // Absent means trusted; a value that is present but not a boolean throws.
        tree_.setTrusted(file.value("trusted", true));
        return application;
    }

private:
    // The elements fill() then finds nested as deep as create() took them.
    void create(const json& object, int depth) {
        // A root has depth 0, so an element at depth 256 still passes and its child at 257 throws.
        if (depth > nestingLimit)
            throw std::runtime_error("the tree nests deeper than " + std::to_string(nestingLimit) +
                                     " levels");
        const int id = whole<int>(object.at(treeformat::id), "an element id");
        // Ids share one map across the main tree and the detached ones, so they must be unique
        // over the whole file.
        if (!elements_.emplace(id, tree_.node()).second)
            throw std::runtime_error("an element id appears twice");
        // A child holding a ref stands for an element described elsewhere and gets no node here.
        // Children that are not an array, such as a recorded error, hold no elements to create;
        // fill() stores them through put().
        if (const auto children = object.find(treeformat::children);
            children != object.end() && children->is_array())
            for (const json& child : *children)
                if (!child.contains(treeformat::ref))
                    create(child, depth + 1);
    }

    ax::Element element(const json& id) const {
        const auto found = elements_.find(whole<int>(id, "an element id"));
        if (found == elements_.end())
            throw std::runtime_error("a reference names no element");
        return found->second;
    }

    // Chosen by JSON type, and for an object by the first marker key found, in the order ref,
    // refs, url, texts. Null does not belong here: put() handles it before calling.
    ax::Value value(const json& v) const {
        if (v.is_string())
            return text(v);
        if (v.is_boolean())
            return v.get<bool>() ? 1.0 : 0.0; // the states are numbers on the port
        // Integers become doubles as well, so 3 is stored as 3.0.
        if (v.is_number())
            return v.get<double>();
        if (v.is_object()) {
            // A null ref is a reading that gave no element and becomes an empty value; a ref with
            // an unknown id fails the whole replay.
            if (const auto ref = v.find(treeformat::ref); ref != v.end())
                return ref->is_null() ? ax::Value{} : ax::Value(element(*ref));
            if (const auto refs = v.find(treeformat::refs); refs != v.end()) {
                std::vector<ax::Element> list;
                for (const json& id : *refs)
                    list.push_back(element(id));
                return list;
            }
            if (const auto url = v.find(treeformat::url); url != v.end())
                return QUrl(text(*url));
            if (const auto texts = v.find(treeformat::texts); texts != v.end()) {
                QStringList list;
                for (const json& t : *texts)
                    list.append(text(t));
                return list;
            }
        }
        // Reached by bare arrays and by objects with none of the marker keys.
        throw std::runtime_error("an attribute's value is of no known kind");
    }

    void put(const ax::Element& e, const QString& attribute, const json& v) {
        // Errors are picked out first because value() knows no error object and would throw on
        // one.
        if (v.is_object() && v.contains(treeformat::error))
            tree_.setError(e, attribute,
                           whole<ax::ErrorCode>(v.at(treeformat::error), "an error code"));
        else if (v.is_null())
            tree_.set(e, attribute, ax::Value{});
        else
            tree_.set(e, attribute, value(v));
    }

    // A key missing from the object leaves its attribute untouched, whereas a null one stores an
    // empty value.
    void fill(const json& object) {
        const ax::Element e = element(object.at(treeformat::id));
        for (const treeformat::Field& field : treeformat::fields())
            if (const auto found = object.find(field.key); found != object.end())
                put(e, field.attribute, *found);
        if (const auto children = object.find(treeformat::children); children != object.end()) {
            if (children->is_array()) {
                std::vector<ax::Element> list;
                for (const json& child : *children) {
                    // Keeps the file's order, with referenced and nested children mixed in one
                    // list.
                    list.push_back(element(child.contains(treeformat::ref)
                                               ? child.at(treeformat::ref)
                                               : child.at(treeformat::id)));
                    // A referenced element is filled where its own object stands; the stub here
                    // only gives its place among the children.
                    if (!child.contains(treeformat::ref))
                        fill(child);
                }
                tree_.set(e, ax::attr::children, std::move(list));
            } else {
                put(e, ax::attr::children, *children);
            }
        }
        // Comes after the fixed fields and children, so an attribute given both ways is put twice,
        // this entry last.
        if (const auto others = object.find(treeformat::attributes); others != object.end())
            for (const auto& [name, v] : others->items())
                put(e, QString::fromStdString(name), v);
        // Needs a name of its own because `errors` may refer to it until the end of the function.
        const json noErrors = json::object();
        const json& errors = member(object, treeformat::actionErrors, noErrors);
        if (const auto actions = object.find(treeformat::actions);
            actions != object.end() && actions->is_array()) {
            if (actions->size() > actionLimit)
                throw std::runtime_error("an element lists more actions than any offers");
            for (const json& action : *actions) {
                const auto given = errors.find(action.get<std::string>());
                const ax::ErrorCode code = given == errors.end()
                                               ? ax::ErrorCode(ax::success)
                                               : whole<ax::ErrorCode>(*given, "an error code");
                // The handler keeps its own copy of the code, since it runs after this loop and
                // perhaps after the JSON is gone.
                tree_.onAction(e, text(action), [code] { return code; });
            }
        }
    }

    ax::MemoryTree& tree_;
    std::unordered_map<int, ax::Element> elements_;
};

} // namespace

// Only json exceptions are rewrapped; the std::runtime_error thrown by Replay passes through with
// its message unchanged.
ax::Element replayTree(ax::MemoryTree& tree, const nlohmann::json& file) {
    try {
        return Replay(tree).run(file);
    } catch (const json::exception& e) {
        throw std::runtime_error(std::string("not an exported tree: ") + e.what());
    }
}

nlohmann::json readJsonFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    const QByteArray bytes = file.readAll();
    try {
        // An empty file is a parse error too, not an empty document.
        return json::parse(bytes.begin(), bytes.end());
    } catch (const json::exception& e) {
        throw std::runtime_error(path.toStdString() + ": " + e.what());
    }
}

} // namespace pelorin

#include "TreeExport.h"

#include "ProgramVersion.h"
#include "Redaction.h"
#include "SCNames.h"
#include "TextRules.h"
#include "TreeFormat.h"

#include <QDateTime>
#include <QSysInfo>
#include <algorithm>
#include <unordered_map>

namespace pelorin {

namespace {

// In the order written, so that a reader meets an element's role before its children.
using json = nlohmann::ordered_json;

std::string utf8(const QString& text) {
    return text.toStdString();
}

// The texts the driver's rules look for stay as they are, so that a redacted file still shows
// the fault.
bool keptAsIs(const QString& text) {
    return isDownloadLabel(text) || SCUI::isLibraryTitle(text) || text == sc::alertDescription;
}

// The application's version as the platform shows it; null when it cannot be read.
json versionOf(const SCUI& ui, const std::vector<std::int32_t>& pids) {
    const QString version = pids.empty() ? QString() : ui.applicationVersion(pids.front());
    return version.isEmpty() ? json(nullptr) : json(utf8(version));
}

// How an attribute's text is written when redacting: a title, value or description becomes
// its placeholder, an identifier only when it is not shaped as one, any other text only when
// it is a path or URL (saved files are named after their items).
enum class TextKind { other, userText, identifier };

// A text cut to `limit` characters (not within a character), its length noted after it.
QString cutTo(const QString& text, qsizetype limit) {
    qsizetype end = limit;
    if (end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end);
}

QString lengthNote(qsizetype length) {
    return QStringLiteral("…［全") + QString::number(length) + QStringLiteral("文字］");
}

// Elements asked for in one batch; after a batch in which a request timed out, one at a time
// (so that the time bound is checked before each) until one answers again.
constexpr std::size_t batchSize = 256;

class TreeReader {
public:
    TreeReader(ax::Platform& platform, const ExportOptions& options)
        : platform_(platform)
        , options_(options)
        , clock_(options.clock ? *options.clock : systemClock_)
        , deadline_(clock_.now() + std::chrono::duration_cast<TimePoint::duration>(
                                       std::chrono::duration<double>(options.bounds.seconds))) {
        for (const treeformat::Field& field : treeformat::fields())
            names_.append(field.attribute);
        names_.append(ax::attr::children);
        names_.append(treeformat::otherAttributes());
        if (platform.readsActionNamesAmongAttributes())
            names_.append(ax::attr::actionNames); // last: the action names read in the batch
    }

    json read(const ax::Element& application) {
        idOf(application, -2);
        std::vector<int> level{0};
        for (int depth = 0; !level.empty() && !stopped(); ++depth) {
            std::vector<int> next;
            for (std::size_t start = 0; start < level.size() && !stopped();) {
                const std::size_t end = std::min(level.size(), start + batch_);
                readBatch(std::vector<int>(level.begin() + qsizetype(start),
                                           level.begin() + qsizetype(end)),
                          depth, next);
                start = end;
                if (options_.progress)
                    options_.progress(elements_.size());
            }
            level = std::move(next);
        }
        json tree = build(0);
        json detached = json::array();
        for (std::size_t id = 0; id < homes_.size(); ++id)
            if (homes_[id] == -1)
                detached.push_back(build(int(id)));
        return json{{"elementCount", elements_.size()},
                    {"truncated", truncated_ ? json(truncated_) : json(nullptr)},
                    {"tree", std::move(tree)},
                    {"detached", std::move(detached)}};
    }

private:
    // Whether a bound of time or size ends the reading, naming it; checked before each request.
    bool stopped() {
        if (stopped_)
            return true;
        if (clock_.now() > deadline_)
            truncated_ = "seconds";
        else if (bytes_ > options_.bounds.bytes)
            truncated_ = "bytes";
        else
            return false;
        return stopped_ = true;
    }

    void readBatch(const std::vector<int>& ids, int depth, std::vector<int>& next) {
        std::vector<ax::Element> elements;
        for (const int id : ids)
            elements.push_back(elements_[std::size_t(id)]);
        auto readings = platform_.copyMultipleAttributeValuesOfEach(elements, names_);
        readings.resize(elements.size());
        bool timedOut = false;
        for (std::size_t i = 0; i < ids.size() && !stopped(); ++i) {
            readings[i].resize(std::size_t(names_.size()), ax::Reading{ax::errorNoValue, {}});
            timedOut = timedOut || std::any_of(readings[i].begin(), readings[i].end(),
                                               [](const ax::Reading& r) {
                                                   return r.code == ax::errorCannotComplete;
                                               });
            describe(ids[i], readings[i], depth, next);
        }
        batch_ = timedOut ? 1 : batchSize;
    }

    // The element's id, numbering it (and queueing it) when it is new and within the bounds;
    // -1 when it is left out.
    int idOf(const ax::Element& element, int home, int depth = 0,
             std::vector<int>* next = nullptr) {
        // Looking the element up first makes a cyclic tree finite: a second meeting returns the
        // old id, queues nothing and leaves the first home in place.
        if (const auto found = ids_.find(element); found != ids_.end())
            return found->second;
        // The application is level 0, so a depth of 24 still admits level 24 and turns away level
        // 25. A later cut overwrites the name of an earlier one.
        if (depth > options_.bounds.depth) {
            truncated_ = "depth";
            return -1;
        }
        if (elements_.size() >= options_.bounds.elements) {
            truncated_ = "elements";
            return -1;
        }
        // The id is the index into elements_, homes_, objects_ and childIds_, which is why all
        // four grow together here.
        const int id = int(elements_.size());
        ids_.emplace(element, id);
        elements_.push_back(element);
        homes_.push_back(home);
        objects_.emplace_back();
        childIds_.emplace_back();
        if (next)
            next->push_back(id);
        return id;
    }

    bool redacts(const QString& text, TextKind kind) const {
        if (!options_.redact || keptAsIs(text))
            return false;
        switch (kind) {
        case TextKind::userText:
            return true;
        case TextKind::identifier:
            return !hasIdentifierShape(text);
        case TextKind::other:
            break;
        }
        return isLocation(text);
    }

    // The text as written: cut to its bound, then redacted; counted against the file's bound.
    std::string written(const QString& text, TextKind kind) {
        const qsizetype limit = options_.bounds.textLength;
        QString out = text.size() > limit ? cutTo(text, limit) : text;
        if (redacts(out, kind))
            out = redactedText(out);
        if (text.size() > limit)
            out += lengthNote(text.size());
        std::string bytes = utf8(out);
        bytes_ += bytes.size();
        return bytes;
    }

    json valueJson(const ax::Value& value, bool flag, TextKind kind, int id, int depth,
                   std::vector<int>& next) {
        if (const auto* text = std::get_if<QString>(&value))
            return written(*text, kind);
        if (const auto* number = std::get_if<double>(&value))
            return flag ? json(*number != 0) : json(*number);
        if (const auto* element = std::get_if<ax::Element>(&value)) {
            const int target = idOf(*element, -1, depth + 1, &next);
            return json{{treeformat::ref, target >= 0 ? json(target) : json(nullptr)}};
        }
        if (const auto* elements = std::get_if<std::vector<ax::Element>>(&value)) {
            json list = json::array();
            for (const ax::Element& e : *elements)
                if (const int target = idOf(e, -1, depth + 1, &next); target >= 0)
                    list.push_back(target);
            return json{{treeformat::refs, std::move(list)}};
        }
        if (const auto* url = std::get_if<QUrl>(&value))
            return json{
                {treeformat::url,
                 written(options_.redact ? redactedUrl(*url) : url->toString(), TextKind::other)}};
        if (const auto* texts = std::get_if<QStringList>(&value)) {
            json list = json::array();
            for (const QString& t : *texts)
                list.push_back(written(t, kind));
            return json{{treeformat::texts, std::move(list)}};
        }
        (void)id;
        return nullptr;
    }

    // Writes the reading under `key` of `into`: nothing when the attribute is not there.
    void put(json& into, const char* key, const ax::Reading& reading, bool flag, TextKind kind,
             int id, int depth, std::vector<int>& next) {
        if (reading.code == ax::errorAttributeUnsupported)
            return;
        if (reading.code == ax::errorNoValue)
            into[key] = nullptr;
        else if (reading.code != ax::success)
            into[key] = json{{treeformat::error, reading.code}};
        else
            into[key] = valueJson(reading.value, flag, kind, id, depth, next);
    }

    void describe(int id, const std::vector<ax::Reading>& readings, int depth,
                  std::vector<int>& next) {
        json object{{treeformat::id, id}};
        bytes_ += elementBytes;
        std::size_t i = 0;
        for (const treeformat::Field& field : treeformat::fields())
            put(object, field.key, readings[i++], field.flag, kindOf(field.attribute), id, depth,
                next);
        QStringList actions;
        const ax::ErrorCode actionsCode = actionNames(id, readings, actions);
        if (actionsCode == ax::success) {
            json list = json::array();
            for (const QString& a : actions)
                list.push_back(written(a, TextKind::other));
            object[treeformat::actions] = std::move(list);
        } else if (actionsCode != ax::errorNotImplemented) {
            object[treeformat::actions] = json{{treeformat::error, actionsCode}};
        }
        const ax::Reading& children = readings[i++];
        if (const auto* list = std::get_if<std::vector<ax::Element>>(&children.value);
            list && children.code == ax::success) {
            object[treeformat::children] = json::array(); // filled in by build()
            for (const ax::Element& child : *list)
                if (const int target = idOf(child, id, depth + 1, &next); target >= 0)
                    childIds_[std::size_t(id)].push_back(target);
        } else if (children.code != ax::errorAttributeUnsupported) {
            put(object, treeformat::children, children, false, TextKind::other, id, depth, next);
        }
        json others = json::object();
        for (const QString& name : treeformat::otherAttributes())
            put(others, utf8(name).c_str(), readings[i++], false, TextKind::other, id, depth, next);
        if (!others.empty())
            object[treeformat::attributes] = std::move(others);
        objects_[std::size_t(id)] = std::move(object);
    }

    // The element's actions: read with its attributes where the backend can, else asked alone.
    ax::ErrorCode actionNames(int id, const std::vector<ax::Reading>& readings,
                              QStringList& actions) {
        if (!platform_.readsActionNamesAmongAttributes())
            return platform_.copyActionNames(elements_[std::size_t(id)], actions);
        const ax::Reading& read = readings.back();
        if (const auto* names = std::get_if<QStringList>(&read.value); names && read.code == 0)
            actions = *names;
        return read.code;
    }

    // The element with its children nested: each child written whole where it was first met
    // as a child, by reference elsewhere.
    json build(int id) {
        json object = std::move(objects_[std::size_t(id)]);
        if (object.is_null()) // numbered, but a bound of time or size came before its reading
            return json{{treeformat::id, id}};
        if (const auto found = object.find(treeformat::children);
            found != object.end() && found->is_array())
            for (const int child : childIds_[std::size_t(id)])
                found->push_back(homes_[std::size_t(child)] == id ? build(child)
                                                                  : json{{treeformat::ref, child}});
        return object;
    }

    static TextKind kindOf(const QString& attribute) {
        if (attribute == ax::attr::identifier)
            return TextKind::identifier;
        if (attribute == ax::attr::title || attribute == ax::attr::value ||
            attribute == ax::attr::description)
            return TextKind::userText;
        return TextKind::other;
    }

    // What an element's keys and numbers add to the file, about.
    static constexpr std::size_t elementBytes = 128;

    ax::Platform& platform_;
    const ExportOptions& options_;
    SystemClock systemClock_;
    const Clock& clock_;
    TimePoint deadline_;
    std::size_t batch_ = batchSize;
    std::size_t bytes_ = 0;
    bool stopped_ = false;
    QStringList names_;
    std::unordered_map<ax::Element, int> ids_;
    std::vector<ax::Element> elements_;
    std::vector<int> homes_; // the parent it is nested under; -1 detached, -2 the root
    std::vector<json> objects_;
    std::vector<std::vector<int>> childIds_;
    const char* truncated_ = nullptr;
};

// A text quoted within a longer one ("Match.mov" in "Big Match.mov") must not be replaced
// first, or the longer one is no longer found and the rest of it shows.
QStringList longestFirst(QStringList texts) {
    std::stable_sort(texts.begin(), texts.end(),
                     [](const QString& a, const QString& b) { return a.size() > b.size(); });
    return texts;
}

} // namespace

nlohmann::ordered_json exportTree(ax::Platform& platform, const ax::Element& application,
                                  const ExportOptions& options) {
    return TreeReader(platform, options).read(application);
}

ConnectionReport redactedReport(ConnectionReport report) {
    for (CheckStep& step : report.steps)
        for (const QString& text : longestFirst(step.userTexts))
            if (!text.isEmpty() && !keptAsIs(text))
                step.found.replace(text, redactedText(text));
    return report;
}

nlohmann::ordered_json reportJson(const ConnectionReport& report, bool redact) {
    const ConnectionReport written = redact ? redactedReport(report) : report;
    const qsizetype limit = ExportBounds{}.textLength;
    json steps = json::array();
    for (const CheckStep& step : written.steps) {
        const QString found = step.found.size() > limit
                                  ? cutTo(step.found, limit) + lengthNote(step.found.size())
                                  : step.found;
        json s{{"step", utf8(step.name)}, {"passed", step.passed}, {"found", utf8(found)}};
        if (!step.passed)
            s["advice"] = utf8(step.advice);
        steps.push_back(std::move(s));
    }
    return json{{"passed", written.passed()}, {"steps", std::move(steps)}};
}

nlohmann::ordered_json diagnosticFile(const SCUI& ui, const std::map<QString, int>& queueCounts,
                                      const ExportOptions& options) {
    ax::Platform& platform = ui.platform();
    const bool trusted = platform.isProcessTrusted();
    const std::vector<std::int32_t> pids = platform.runningApplications(SCUI::bundleID);
    json counts = json::object();
    for (const auto& [status, count] : queueCounts)
        counts[utf8(status)] = count;
    json file{
        {"format", "pelorin-diagnostics"},
        {"formatVersion", 1},
        {"pelorin", utf8(version)},
        {"platform", utf8(QSysInfo::prettyProductName() + QStringLiteral(" (") +
                          QSysInfo::currentCpuArchitecture() + QStringLiteral(", ") +
                          QSysInfo::kernelType() + u' ' + QSysInfo::kernelVersion() + u')')},
        {"sportscode",
         {{"bundleID", utf8(SCUI::bundleID)},
          {"running", !pids.empty()},
          {"pid", pids.empty() ? json(nullptr) : json(pids.front())},
          {"version", versionOf(ui, pids)}}},
        {"trusted", trusted},
        {"check", reportJson(checkConnection(ui), options.redact)},
        {"queue", std::move(counts)},
        {"redacted", options.redact},
        {"bounds",
         {{"depth", options.bounds.depth},
          {"elements", options.bounds.elements},
          {"seconds", options.bounds.seconds},
          {"textLength", options.bounds.textLength},
          {"bytes", options.bounds.bytes}}},
    };
    if (!trusted || pids.empty()) {
        file["tree"] = nullptr;
        return file;
    }
    json tree = exportTree(platform, ui.app(), options); // app() sets the time-out
    for (auto& [key, value] : tree.items())
        file[key] = std::move(value);
    return file;
}

QString defaultDiagnosticName() {
    return QStringLiteral("Pelorin-diagnostics-") +
           QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmm")) +
           QStringLiteral(".json");
}

} // namespace pelorin

#include "RowWalk.h"

#include "Film.h"
#include "SearchBounds.h"
#include "ax/Names.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace pelorin {

namespace {

const QString rowIDPrefix = QStringLiteral("libraryDataIndicator-");

// Everything the walk may need of one element, in one request.
const QStringList factNames{ax::attr::role, ax::attr::children, ax::attr::identifier,
                            ax::attr::value, ax::attr::title};

QString textOf(ax::Value& value) {
    auto* text = std::get_if<QString>(&value);
    return text ? std::move(*text) : QString();
}

bool isTextRole(const QString& role) {
    return role == ax::role::staticText || role == ax::role::textField;
}

// A cell keeps the texts of its static texts and text fields, each once (canonically).
void keepText(QStringList& kept, const QString& role, const QString& text) {
    if (isTextRole(role) && !text.isEmpty() &&
        std::none_of(kept.begin(), kept.end(),
                     [&](const QString& k) { return canonicallyEqual(k, text); }))
        kept.append(text);
}

// One row's walk and the attributes it has read, each element's once.
class RowWalk {
public:
    RowWalk(const SCUI& ui, const ax::Element& row)
        : ui_(ui)
        , row_(row) {}
    RowTexts read();

private:
    struct Facts {
        QString role;
        SCUI::Elements children;
        QString identifier;
        QString text; // "AXValue", or "AXTitle" when that is empty
        // Each answer's code, checked only where the walk uses the answer: an unused attribute
        // that timed out loses nothing.
        ax::ErrorCode roleCode = ax::success, childrenCode = ax::success,
                      identifierCode = ax::success, textCode = ax::success;
        std::optional<SCUI::Elements> sheets;
        int owner = -1; // index of the row child whose share of the walk this element is in
    };
    // A row child's share of the walk: its texts, and the first answer lost among them.
    struct Kept {
        QStringList texts;
        ax::ErrorCode lost = ax::success;
    };
    struct Entry {
        ax::Element element;
        int depth;
        int owner;
    };

    // The element's facts, asked for on first use.
    Facts& factsOf(const ax::Element& element);
    Facts ask(const ax::Element& element);
    static Facts factsFrom(std::vector<ax::Reading> readings);
    // The role and children every visit uses.
    void checkVisited(const Facts& known) const;
    // Asks, in one batch, for the facts of the fresh elements queued from `from` on, at most
    // `budget` of them: the walk asks exactly these next and in this order, so only the
    // requests' timing changes (they can be in flight together).
    void prefetch(const std::vector<Entry>& work, std::size_t from, std::size_t budget);
    const SCUI::Elements& sheets(const ax::Element& element, Facts& known) const;
    // Queues what walk() would queue after visiting this element: its children, then a
    // window's sheets.
    template <class Push> void expand(const ax::Element& element, Facts& known, Push push) const;
    QString cellText(const ax::Element& cell);

    const SCUI& ui_;
    ax::Element row_;
    std::unordered_map<ax::Element, Facts> facts_;
    std::unordered_map<ax::Element, Facts> prefetched_; // asked, not yet visited
};

RowWalk::Facts RowWalk::factsFrom(std::vector<ax::Reading> readings) {
    Facts facts;
    facts.role = textOf(readings[0].value);
    facts.roleCode = readings[0].code;
    if (auto* children = std::get_if<SCUI::Elements>(&readings[1].value))
        facts.children = std::move(*children);
    facts.childrenCode = readings[1].code;
    facts.identifier = textOf(readings[2].value);
    facts.identifierCode = readings[2].code;
    facts.text = textOf(readings[3].value);
    facts.textCode = readings[3].code;
    if (facts.text.isEmpty()) {
        facts.text = textOf(readings[4].value);
        if (!SCUI::lostAnswer(facts.textCode)) // the title is asked for only after the value
            facts.textCode = readings[4].code;
    }
    return facts;
}

void RowWalk::checkVisited(const Facts& known) const {
    ui_.checkAnswered(known.roleCode);
    ui_.checkAnswered(known.childrenCode);
}

RowWalk::Facts RowWalk::ask(const ax::Element& element) {
    if (auto asked = prefetched_.extract(element))
        return std::move(asked.mapped());
    return factsFrom(ui_.readings(element, factNames));
}

void RowWalk::prefetch(const std::vector<Entry>& work, std::size_t from, std::size_t budget) {
    if (prefetched_.contains(work[from].element))
        return;
    std::vector<ax::Element> batch{work[from].element};
    std::unordered_set<ax::Element> taken{work[from].element};
    for (std::size_t i = from + 1; i < work.size() && batch.size() < budget; ++i) {
        const ax::Element& element = work[i].element;
        if (work[i].depth < walkDepthLimit && !facts_.contains(element) &&
            taken.insert(element).second)
            batch.push_back(element);
    }
    if (batch.size() < 2)
        return;
    std::vector<std::vector<ax::Reading>> readings = ui_.readingsOfEach(batch, factNames);
    for (std::size_t i = 0; i < batch.size(); ++i)
        prefetched_.emplace(batch[i], factsFrom(std::move(readings[i])));
}

RowWalk::Facts& RowWalk::factsOf(const ax::Element& element) {
    auto found = facts_.find(element);
    if (found == facts_.end())
        found = facts_.emplace(element, ask(element)).first;
    return found->second;
}

const SCUI::Elements& RowWalk::sheets(const ax::Element& element, Facts& known) const {
    if (!known.sheets)
        known.sheets = ui_.children(element, ax::attr::sheets);
    return *known.sheets;
}

template <class Push>
void RowWalk::expand(const ax::Element& element, Facts& known, Push push) const {
    for (const ax::Element& child : known.children)
        push(child);
    if (known.role == ax::role::window)
        for (const ax::Element& sheet : sheets(element, known))
            push(sheet);
}

RowTexts RowWalk::read() {
    RowTexts result;
    std::vector<Entry> work{{row_, 0, -1}};
    std::vector<Kept> kept; // per row child
    // Whether each cell's share of this walk is exactly what walking the cell alone gives.
    bool shares = true;
    std::size_t next = 0;
    for (std::size_t returned = 0; next < work.size() && returned < walkLimit;) {
        const Entry entry = work[next++];
        if (entry.depth >= walkDepthLimit) {
            shares = false; // a cell's own walk reaches one level deeper than the row's
            continue;
        }
        auto [slot, fresh] = facts_.try_emplace(entry.element);
        if (!fresh) {
            shares = shares && slot->second.owner == entry.owner;
            continue;
        }
        ++returned;
        Facts& known = slot->second;
        prefetch(work, next - 1, walkLimit - returned + 1);
        known = ask(entry.element);
        known.owner = entry.owner;
        checkVisited(known);
        if (!result.stableID) {
            ui_.checkAnswered(known.identifierCode);
            if (known.identifier.startsWith(rowIDPrefix))
                result.stableID = known.identifier;
        }
        if (entry.owner >= 0) {
            Kept& share = kept[std::size_t(entry.owner)];
            keepText(share.texts, known.role, known.text);
            if (isTextRole(known.role) && share.lost == ax::success &&
                SCUI::lostAnswer(known.textCode))
                share.lost = known.textCode;
        }
        int index = 0;
        expand(entry.element, known, [&](const ax::Element& element) {
            work.push_back({element, entry.depth + 1, entry.depth == 0 ? index++ : entry.owner});
        });
        if (entry.depth == 0)
            kept.resize(std::size_t(index));
    }
    shares = shares && next == work.size();

    const SCUI::Elements& rowChildren = facts_.at(row_).children;
    for (std::size_t i = 0; i < rowChildren.size(); ++i) {
        const Facts& child = factsOf(rowChildren[i]);
        ui_.checkAnswered(child.roleCode);
        if (child.role != ax::role::cell)
            continue;
        if (shares)
            ui_.checkAnswered(kept[i].lost);
        result.columns.append(shares ? kept[i].texts.join(u' ') : cellText(rowChildren[i]));
    }
    return result;
}

// walk(cell) over the attributes read so far, reading only what the row's walk did not reach.
QString RowWalk::cellText(const ax::Element& cell) {
    std::vector<std::pair<ax::Element, int>> work{{cell, 0}};
    std::unordered_set<ax::Element> visited;
    QStringList kept;
    for (std::size_t next = 0; next < work.size() && visited.size() < walkLimit;) {
        const auto [element, depth] = work[next++];
        if (depth >= walkDepthLimit || !visited.insert(element).second)
            continue;
        Facts& found = factsOf(element);
        checkVisited(found);
        if (isTextRole(found.role))
            ui_.checkAnswered(found.textCode);
        keepText(kept, found.role, found.text);
        expand(element, found,
               [&, level = depth](const ax::Element& e) { work.emplace_back(e, level + 1); });
    }
    return kept.join(u' ');
}

} // namespace

RowTexts readRow(const SCUI& ui, const ax::Element& row) {
    return RowWalk(ui, row).read();
}

} // namespace pelorin

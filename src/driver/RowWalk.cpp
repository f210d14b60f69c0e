#include "RowWalk.h"

#include "Film.h"
#include "SCNames.h"
#include "SearchBounds.h"
#include "ax/Names.h"

#include <algorithm>
#include <exception>
#include <unordered_map>
#include <unordered_set>

namespace pelorin {

namespace {

// Everything the walk may need of one element, in one request.
const QStringList factNames{ax::attr::role, ax::attr::children, ax::attr::identifier,
                            ax::attr::value, ax::attr::title};

// One attribute's answer, read by the readers' rule only where the walk uses it: an attribute
// asked for but not used loses nothing when its answer is lost.
template <class T> class Answer {
public:
    Answer() = default;
    explicit Answer(ax::Reading reading)
        : code_(reading.code) {
        if (auto* value = std::get_if<T>(&reading.value))
            value_ = std::move(*value);
    }
    const T& get() const {
        SCUI::valueOf({code_, {}});
        return value_;
    }
    // The value as far as it was answered, for where a lost answer counts only later.
    const T& got() const { return value_; }
    ax::ErrorCode code() const { return code_; }

private:
    T value_{};
    ax::ErrorCode code_ = ax::success;
};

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

// What one request tells of an element.
struct Facts {
    Answer<QString> role;
    Answer<SCUI::Elements> children;
    Answer<QString> identifier;
    Answer<QString> text; // "AXValue", or "AXTitle" when that is empty
};

Facts factsFrom(std::vector<ax::Reading> readings) {
    Facts facts{Answer<QString>(std::move(readings[0])),
                Answer<SCUI::Elements>(std::move(readings[1])),
                Answer<QString>(std::move(readings[2])), Answer<QString>(std::move(readings[3]))};
    // The title is asked for only after the value: a lost value stays lost.
    if (facts.text.got().isEmpty() && !SCUI::lostAnswer(facts.text.code()))
        facts.text = Answer<QString>(std::move(readings[4]));
    return facts;
}

// One row's walk, taken as far as the answers it has reach. Where it meets an element it has
// not had answered it stops and names the elements to ask next: that one and the fresh ones
// queued after it, which the walk asks in this order anyway (only the requests' timing changes:
// they can be in flight together, and with those of other rows). Given the answers, it goes on
// from there.
class RowWalk {
public:
    RowWalk(const SCUI& ui, ax::Element row)
        : ui_(ui)
        , row_(row)
        , work_{{std::move(row), 0, -1}} {}

    // The row's texts, or nothing while answers are wanted.
    std::optional<RowTexts> read();
    const SCUI::Elements& wanted() const { return wanted_; }
    void answer(std::vector<std::vector<ax::Reading>>::iterator readings);

private:
    struct Pending {}; // stops the reading of the cells when answers are wanted
    // A row child's share of the walk: its texts, and the first answer lost among them.
    struct Kept {
        QStringList texts;
        ax::ErrorCode lost = ax::success;
        const QStringList& get() const {
            SCUI::valueOf({lost, {}});
            return texts;
        }
    };
    struct Entry {
        ax::Element element;
        int depth;
        int owner; // index of the row child whose share of the walk this element is in
    };

    // Walks on; false when it stopped for answers.
    bool walk();
    void visit(const Entry& entry, const Facts& known);
    // Wants the element and the fresh ones queued from `from` on, at most `budget` in all.
    void want(const ax::Element& element, const std::vector<Entry>& queued, std::size_t from,
              std::size_t budget);
    RowTexts columns();
    // The element's facts for the cells' reading, which starts over once they are answered.
    const Facts& factsOf(const ax::Element& element, const std::vector<Entry>& queued = {},
                         std::size_t from = 0, std::size_t budget = 1);
    const SCUI::Elements& sheets(const ax::Element& element);
    // Queues what walk() would queue after visiting this element: its children, then a
    // window's sheets.
    template <class Push> void expand(const ax::Element& element, const Facts& known, Push push);
    QString cellText(const ax::Element& cell);

    const SCUI& ui_;
    const ax::Element row_;
    std::unordered_map<ax::Element, Facts> answered_;
    std::unordered_map<ax::Element, SCUI::Elements> sheets_;
    SCUI::Elements wanted_;

    // The walk so far.
    std::vector<Entry> work_;
    std::size_t next_ = 0, returned_ = 0;
    std::unordered_map<ax::Element, int> owners_; // the visited elements' owners
    std::vector<Kept> kept_;                      // per row child
    std::optional<QString> stableID_;
    // Whether each cell's share of this walk is exactly what walking the cell alone gives.
    bool shares_ = true;
    bool walked_ = false;
};

std::optional<RowTexts> RowWalk::read() {
    wanted_.clear();
    if (!walked_ && !(walked_ = walk()))
        return std::nullopt;
    try {
        return columns();
    } catch (const Pending&) {
        return std::nullopt;
    }
}

void RowWalk::answer(std::vector<std::vector<ax::Reading>>::iterator readings) {
    for (const ax::Element& element : wanted_)
        answered_.emplace(element, factsFrom(std::move(*readings++)));
    wanted_.clear();
}

void RowWalk::want(const ax::Element& element, const std::vector<Entry>& queued, std::size_t from,
                   std::size_t budget) {
    wanted_ = {element};
    std::unordered_set<ax::Element> taken{element};
    for (std::size_t i = from; i < queued.size() && wanted_.size() < budget; ++i) {
        const Entry& next = queued[i];
        if (next.depth < walkDepthLimit && !answered_.contains(next.element) &&
            taken.insert(next.element).second)
            wanted_.push_back(next.element);
    }
}

const Facts& RowWalk::factsOf(const ax::Element& element, const std::vector<Entry>& queued,
                              std::size_t from, std::size_t budget) {
    if (const auto found = answered_.find(element); found != answered_.end())
        return found->second;
    want(element, queued, from, budget);
    throw Pending{};
}

const SCUI::Elements& RowWalk::sheets(const ax::Element& element) {
    auto found = sheets_.find(element);
    if (found == sheets_.end())
        found = sheets_.emplace(element, ui_.children(element, ax::attr::sheets)).first;
    return found->second;
}

template <class Push>
void RowWalk::expand(const ax::Element& element, const Facts& known, Push push) {
    for (const ax::Element& child : known.children.get())
        push(child);
    if (known.role.get() == ax::role::window)
        for (const ax::Element& sheet : sheets(element))
            push(sheet);
}

bool RowWalk::walk() {
    while (next_ < work_.size() && returned_ < walkLimit) {
        const Entry entry = work_[next_];
        if (entry.depth >= walkDepthLimit) {
            shares_ = false; // a cell's own walk reaches one level deeper than the row's
            ++next_;
            continue;
        }
        if (const auto seen = owners_.find(entry.element); seen != owners_.end()) {
            shares_ = shares_ && seen->second == entry.owner;
            ++next_;
            continue;
        }
        const auto found = answered_.find(entry.element);
        if (found == answered_.end()) {
            want(entry.element, work_, next_ + 1, walkLimit - returned_);
            return false;
        }
        ++next_;
        ++returned_;
        owners_.emplace(entry.element, entry.owner);
        visit(entry, found->second);
    }
    shares_ = shares_ && next_ == work_.size();
    return true;
}

void RowWalk::visit(const Entry& entry, const Facts& known) {
    const QString& role = known.role.get();
    int index = 0;
    expand(entry.element, known, [&](const ax::Element& element) {
        work_.push_back({element, entry.depth + 1, entry.depth == 0 ? index++ : entry.owner});
    });
    if (entry.depth == 0)
        kept_.resize(std::size_t(index));
    if (!stableID_ && known.identifier.get().startsWith(sc::rowIDPrefix))
        stableID_ = known.identifier.get();
    if (entry.owner >= 0) {
        // Whether this share's texts are used is known only once the row's children are.
        Kept& share = kept_[std::size_t(entry.owner)];
        keepText(share.texts, role, known.text.got());
        if (isTextRole(role) && share.lost == ax::success && SCUI::lostAnswer(known.text.code()))
            share.lost = known.text.code();
    }
}

// The cells' texts; read again from the start each time answers were wanted (only the cells
// that the row's walk did not read alone need any).
RowTexts RowWalk::columns() {
    RowTexts result{{}, stableID_};
    const SCUI::Elements& rowChildren = answered_.at(row_).children.get();
    for (std::size_t i = 0; i < rowChildren.size(); ++i) {
        if (factsOf(rowChildren[i]).role.get() != ax::role::cell)
            continue;
        result.columns.append(shares_ ? kept_[i].get().join(u' ') : cellText(rowChildren[i]));
    }
    return result;
}

// walk(cell) over the attributes read so far, reading only what the row's walk did not reach.
QString RowWalk::cellText(const ax::Element& cell) {
    std::vector<Entry> work{{cell, 0, -1}};
    std::unordered_set<ax::Element> visited;
    QStringList kept;
    for (std::size_t next = 0; next < work.size() && visited.size() < walkLimit;) {
        const Entry entry = work[next++];
        if (entry.depth >= walkDepthLimit || !visited.insert(entry.element).second)
            continue;
        const Facts& found = factsOf(entry.element, work, next, walkLimit - visited.size() + 1);
        const QString& role = found.role.get();
        expand(entry.element, found, [&, level = entry.depth](const ax::Element& e) {
            work.push_back({e, level + 1, -1});
        });
        if (isTextRole(role))
            keepText(kept, role, found.text.get());
    }
    return kept.join(u' ');
}

// The facts of the elements, one request each, in flight together when there are several.
std::vector<std::vector<ax::Reading>> ask(const SCUI& ui, const SCUI::Elements& elements) {
    if (elements.size() == 1)
        return {ui.readings(elements.front(), factNames)};
    return ui.readingsOfEach(elements, factNames);
}

} // namespace

RowTexts readRow(const SCUI& ui, const ax::Element& row) {
    RowWalk walk(ui, row);
    for (;;) {
        if (std::optional<RowTexts> texts = walk.read())
            return std::move(*texts);
        std::vector<std::vector<ax::Reading>> readings = ask(ui, walk.wanted());
        walk.answer(readings.begin());
    }
}

std::vector<RowTexts> readRows(const SCUI& ui, const SCUI::Elements& rows) {
    std::vector<RowWalk> walks;
    walks.reserve(rows.size());
    for (const ax::Element& row : rows)
        walks.emplace_back(ui, row);
    std::vector<RowTexts> texts(rows.size());
    std::size_t failedRow = rows.size();
    std::exception_ptr failure;
    std::vector<std::size_t> open(rows.size());
    for (std::size_t i = 0; i < open.size(); ++i)
        open[i] = i;
    while (!open.empty()) {
        std::vector<std::size_t> waiting;
        SCUI::Elements batch;
        for (const std::size_t i : open) {
            if (i > failedRow)
                break; // a row after one that failed is not read on
            std::optional<RowTexts> read;
            try {
                read = walks[i].read();
            } catch (const SCError&) {
                failedRow = i;
                failure = std::current_exception();
                break;
            }
            if (read) {
                texts[i] = std::move(*read);
                continue;
            }
            waiting.push_back(i);
            batch.insert(batch.end(), walks[i].wanted().begin(), walks[i].wanted().end());
        }
        if (batch.empty())
            break;
        std::vector<std::vector<ax::Reading>> readings = ask(ui, batch);
        auto next = readings.begin();
        for (const std::size_t i : waiting) {
            const auto count = std::ptrdiff_t(walks[i].wanted().size());
            walks[i].answer(next);
            next += count;
        }
        open = std::move(waiting);
    }
    if (failure)
        std::rethrow_exception(failure);
    return texts;
}

} // namespace pelorin

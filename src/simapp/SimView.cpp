/*
 * Polls a simulated application's element tree every 100 ms and turns it into one comparable
 * snapshot plus two list models that windows can bind to. Clicks travel the other way: they look
 * up their element in the tree, act on it through the simulator's platform port and then call
 * refresh(), so the result shows without waiting for the next tick. Artificial delays come last,
 * after that refresh, and block the thread.
 */
#include "SimView.h"

#include "ax/Names.h"

#include <QFileInfo>
#include <QThread>
#include <QUrl>
#include <cmath>

namespace simapp {
namespace {

// An empty value, which peek() gives for a part that is absent, or one of another type reads as an
// empty string.
QString textOf(const ax::Value& value) {
    const QString* text = ax::get<QString>(value);
    return text ? *text : QString();
}

// Also serves the enabled flags, which arrive as numbers: 0, or no number at all, becomes false in
// refresh(), and 1 becomes true.
double numberOf(const ax::Value& value) {
    const double* number = ax::get<double>(value);
    return number ? *number : 0;
}

} // namespace

SimView::SimView(sim::Sportscode& sim, const sim::Layout& layout, QObject* parent)
    : QObject(parent)
    , sim_(sim)
    , layout_(layout) {
    connect(&clock_, &QTimer::timeout, this, &SimView::refresh);
    clock_.start(100);
    // Fills the state and models at once; they would otherwise hold their defaults until the first
    // timeout.
    refresh();
}

ax::Element SimView::first(sim::Part part) const {
    const std::vector<ax::Element> found = sim_.elements(part);
    return found.empty() ? ax::Element() : found.front();
}

ax::Value SimView::peek(sim::Part part, const QString& attribute) const {
    const ax::Element element = first(part);
    return element.isNull() ? ax::Value() : sim_.tree().peek(element, attribute);
}

void SimView::refresh() {
    sim_.transfer(); // brings the simulator up to its clock
    State next;
    next.team = sim_.team();
    next.downloadEnabled = numberOf(peek(sim::Part::DownloadButton, ax::attr::enabled));
    next.sheetShown = !first(sim::Part::ProgressSheet).isNull();
    next.progress = numberOf(peek(sim::Part::ProgressIndicator, ax::attr::value));
    next.sheetTitle = textOf(peek(sim::Part::SheetTitle, ax::attr::value));
    next.information = textOf(peek(sim::Part::SheetInformation, ax::attr::value));
    next.openEnabled = numberOf(peek(sim::Part::OpenButton, ax::attr::enabled));
    next.alertShown = !first(sim::Part::AlertSheet).isNull();
    next.alertText = textOf(peek(sim::Part::AlertText, ax::attr::value));
    rows_.update(sim_.items(), sim_.selectedItems());

    documents_.update(sim_.elements(sim::Part::DocumentWindow), [this](const ax::Element& window) {
        const ax::Value document = sim_.tree().peek(window, ax::attr::document);
        const ax::Value urlValue = sim_.tree().peek(window, ax::attr::url);
        const QUrl* url = ax::get<QUrl>(urlValue);
        const QString address = url ? url->toString() : textOf(document);
        return DocumentsModel::Document{QFileInfo(QUrl(address).toLocalFile()).fileName(), address};
    });
    // One signal serves all the snapshot's properties, so a tick that changes nothing must stay
    // silent or every binding would be evaluated again.
    if (!(next == state_)) {
        state_ = next;
        emit changed();
    }
}

// A click selects that row alone, through the table's "AXSelectedRows" as the driver does.
void SimView::selectRow(int index) {
    const ax::Element table = first(sim::Part::Table);
    const std::vector<ax::Element> children = sim_.tree().childrenOf(table);
    // Relies on the rows being the table's first children, in the order of items(). With 3 items
    // and 5 children, index 3 is refused although a child exists there.
    if (table.isNull() || index < 0 || std::size_t(index) >= sim_.items().size() ||
        std::size_t(index) >= children.size())
        return;
    sim_.platform().setAttributeValue(table, ax::attr::selectedRows,
                                      std::vector<ax::Element>{children[std::size_t(index)]});
    refresh();
}

// A part that is absent gets no action, yet the refresh and the delay still follow.
void SimView::press(sim::Part part, double answerSeconds) {
    const ax::Element element = first(part);
    if (!element.isNull())
        sim_.platform().performAction(element, ax::action::press);
    refresh();
    answerLate(answerSeconds);
}

// The press is done and shown; its answer waits, as a toolkit's does while it runs what the
// press opened.
void SimView::answerLate(double seconds) {
    // Rounded to whole milliseconds, so 0.25 sleeps 250. The clock's timer cannot fire during the
    // sleep.
    if (seconds > 0)
        QThread::msleep(ulong(std::lround(seconds * 1000)));
}

void SimView::pressDownload() {
    // The log is bounded, but every entry added changes its length.
    const std::size_t before = sim_.downloadPresses().size();
    // No delay is passed, because whether one is due depends on the log entry this press leaves.
    press(sim::Part::DownloadButton);
    const auto after = sim_.downloadPresses();
    if (after.size() == before)
        return;
    // Emitted before the sleep, so directly connected listeners hear of the press without the
    // delay.
    emit downloadPressed(after.back().selected, after.back().started);
    // Only a press that opens the progress sheet answers late.
    if (!after.back().started.isEmpty())
        answerLate(sim_.faults().downloadAnswerSeconds);
}

void SimView::openWindow(const QString& title) {
    otherWindows_.append(title);
    emit otherWindowsChanged();
}

void SimView::closeOtherWindows() {
    otherWindows_.clear();
    emit otherWindowsChanged();
}

void SimView::pressOpen() {
    press(sim::Part::OpenButton, sim_.faults().openAnswerSeconds);
}

void SimView::pressAlertButton() {
    press(sim::Part::AlertButton);
}

void SimView::closeDocument(int key) {
    const ax::Element window = documents_.window(key);
    if (window.isNull())
        return;
    // press() would reach only the first element of a part, so the button is taken from this
    // window's own attribute.
    const ax::Value button = sim_.tree().peek(window, ax::attr::closeButton);
    if (const ax::Element* close = ax::get<ax::Element>(button))
        sim_.platform().performAction(*close, ax::action::press);
    refresh();
    answerLate(sim_.faults().closeAnswerSeconds);
}

} // namespace simapp

/*
 * Turns the command line into a SimOptions and "NAME=VALUE" texts into changes of a sim::Faults. A
 * table maps each fault name to a setter that parses the value and reports whether it was
 * accepted. parseOptions() uses it through setFault(), which works on any Faults object and so
 * also serves one already in use.
 */
#include "SimOptions.h"

#include <QHash>
#include <functional>

namespace simapp {
namespace {

using Setter = std::function<bool(sim::Faults&, const QString&)>;

// Reads a number or the word "never". When it returns false, out keeps its earlier value.
bool number(const QString& text, double& out) {
    bool ok = false;
    const double value = text == QLatin1String("never") ? sim::never : text.toDouble(&ok);
    if (text == QLatin1String("never"))
        ok = true;
    if (ok)
        out = value;
    return ok;
}

// These knobs are optional and empty until set. number() writes to a plain double, so the value is
// parsed into a local first and a bad text leaves the knob as it was.
Setter fraction(std::optional<double> sim::Faults::*knob) {
    return [knob](sim::Faults& f, const QString& v) {
        double value = 0;
        if (!number(v, value))
            return false;
        f.*knob = value;
        return true;
    };
}

// number() writes straight into the knob and only on success, so "sheetDelay=abc" is refused and
// the earlier delay stays.
Setter seconds(double sim::Faults::*knob) {
    return [knob](sim::Faults& f, const QString& v) { return number(v, f.*knob); };
}

// Accepts every text: only "0" and "false", in exactly that spelling, switch the knob off. An
// empty value switches it on.
Setter flag(bool sim::Faults::*knob) {
    return [knob](sim::Faults& f, const QString& v) {
        f.*knob = v != QLatin1String("0") && v != QLatin1String("false");
        return true;
    };
}

Setter text(QString sim::Faults::*knob) {
    return [knob](sim::Faults& f, const QString& v) {
        f.*knob = v;
        return true;
    };
}

// The table is built on the first call and then shared. The setters hold pointers to members, not
// to an object, so one table serves every Faults. usage() lists the same names by hand, so a new
// knob belongs in both places.
const QHash<QString, Setter>& faultSetters() {
    static const QHash<QString, Setter> setters{
        {QStringLiteral("stallAt"), fraction(&sim::Faults::stallAt)},
        {QStringLiteral("failAt"), fraction(&sim::Faults::failAt)},
        {QStringLiteral("alertAt"), fraction(&sim::Faults::alertAt)},
        {QStringLiteral("closeAt"), fraction(&sim::Faults::closeAt)},
        {QStringLiteral("sheetDelay"), seconds(&sim::Faults::sheetDelaySeconds)},
        {QStringLiteral("openDelay"), seconds(&sim::Faults::openDelaySeconds)},
        {QStringLiteral("sheetCloseDelay"), seconds(&sim::Faults::sheetCloseDelaySeconds)},
        {QStringLiteral("fileDelay"), seconds(&sim::Faults::fileDelaySeconds)},
        {QStringLiteral("selectionDelay"), seconds(&sim::Faults::selectionDelaySeconds)},
        {QStringLiteral("downloadAnswer"), seconds(&sim::Faults::downloadAnswerSeconds)},
        {QStringLiteral("openAnswer"), seconds(&sim::Faults::openAnswerSeconds)},
        {QStringLiteral("closeAnswer"), seconds(&sim::Faults::closeAnswerSeconds)},
        {QStringLiteral("twoFiles"), flag(&sim::Faults::twoFiles)},
        {QStringLiteral("downloadNeedsOneRow"), flag(&sim::Faults::downloadNeedsOneRow)},
        {QStringLiteral("sheetTitle"), text(&sim::Faults::sheetTitle)},
        {QStringLiteral("failureText"), text(&sim::Faults::failureText)},
        {QStringLiteral("alertText"), text(&sim::Faults::alertText)},
        {QStringLiteral("selection"),
         [](sim::Faults& f, const QString& v) {
             static const QHash<QString, sim::Selection> kinds{
                 {QStringLiteral("normal"), sim::Selection::Normal},
                 {QStringLiteral("refused"), sim::Selection::Refused},
                 {QStringLiteral("anotherRow"), sim::Selection::AnotherRow},
                 {QStringLiteral("twoRows"), sim::Selection::TwoRows},
                 {QStringLiteral("noRow"), sim::Selection::NoRow}};
             // value() would answer an unknown word with a default Selection, so the word is
             // checked first and refused.
             if (!kinds.contains(v))
                 return false;
             f.selection = kinds.value(v);
             return true;
         }},
    };
    return setters;
}

// More items after the demo library's, for measuring large tables.
void extend(sim::Library& library, int count) {
    // Numbering goes on from the present size: with 3 items and a count of 5, clips 0004 and 0005
    // are added. The day runs from 01 to 28, so item 27 gets day 28 and item 28 gets day 01.
    for (int i = int(library.items.size()) + 1; i <= count; ++i)
        library.items.emplace_back(
            QStringLiteral("Practice clip %1").arg(i, 4, 10, QChar(u'0')),
            QStringLiteral("2024/07/%1").arg(i % 28 + 1, 2, 10, QChar(u'0')));
    // A smaller count cuts the list from the end; a negative one counts as 0 and empties it.
    if (count < int(library.items.size()))
        library.items.resize(std::size_t(std::max(count, 0)));
}

} // namespace

// Splits at the first equals sign, so "alertText=a=b" sets the text "a=b". A text without the sign
// and an unknown name both give an empty Setter, which the test before the call turns into false;
// calling it would throw.
bool setFault(sim::Faults& faults, const QString& knob) {
    const qsizetype equals = knob.indexOf(u'=');
    const Setter setter = equals < 0 ? Setter() : faultSetters().value(knob.left(equals));
    return setter && setter(faults, knob.mid(equals + 1));
}

// The first list holds the options that stand alone, the second those followed by a value.
// parseOptions() makes the same division, so a new option must be added to both.
pelorin::KnownOptions knownOptions() {
    return {
        {"--sidebar", "--commands", "--manual-clock"},
        {"--downloads", "--items", "--seconds", "--team", "--answer-ms", "--documents", "--fault"}};
}

QString usage() {
    return QStringLiteral(
        "sportscode-sim [--downloads DIR] [--items N] [--seconds S] [--team NAME] [--sidebar]\n"
        "               [--answer-ms MS] [--documents N] [--fault NAME=VALUE]...\n"
        "               [--commands [--manual-clock]]\n"
        "  --items N      the demo library, cut or extended to N items\n"
        "  --seconds S    every transfer takes S seconds\n"
        "  --sidebar      a sidebar outline ahead of the table\n"
        "  --answer-ms MS every accessibility request is answered MS milliseconds late, one\n"
        "                 at a time (a busy application)\n"
        "  --documents N  N document windows of earlier files open from the start\n"
        "  --fault        stallAt, failAt, alertAt, closeAt (fractions); sheetDelay, openDelay,\n"
        "                 sheetCloseDelay, fileDelay, selectionDelay (seconds or never);\n"
        "                 downloadAnswer, openAnswer, closeAnswer (seconds: that press is\n"
        "                 answered this long after it was performed);\n"
        "                 twoFiles, downloadNeedsOneRow (1/0); sheetTitle, failureText,\n"
        "                 alertText (texts); selection=normal|refused|anotherRow|twoRows|noRow\n"
        "  --commands     read commands from standard input, one a line, and tell each Download\n"
        "                 press on standard output (see SimCommands.h)\n"
        "  --manual-clock time moves only by the command \"advance\", not with the wall clock\n"
        "  --version      print the version and exit\n"
        "  --help         print this text and exit\n");
}

// Options take effect from left to right, so a later one overrides an earlier one of the same
// kind. On failure error is filled and nothing is returned; on success error is left alone. There
// is no branch for --version or --help, so the caller has to handle them before calling this.
std::optional<SimOptions> parseOptions(const QStringList& arguments, QString& error) {
    SimOptions options;
    options.library = sim::demoLibrary();
    options.downloadFolder = sim::defaultDownloadFolder();
    std::optional<double> seconds;
    // Starts at 1 because the first argument is the program's name.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& name = arguments[i];
        // A value option in last place has no value and ends up as an unknown option. Otherwise
        // the next argument is taken whatever it looks like: "--team --sidebar" names the team
        // "--sidebar" and adds no sidebar.
        const bool hasValue = i + 1 < arguments.size();
        if (name == QLatin1String("--sidebar")) {
            options.layout.sidebarOutline = true;
        } else if (name == QLatin1String("--downloads") && hasValue) {
            options.downloadFolder = arguments[++i];
        } else if (name == QLatin1String("--team") && hasValue) {
            options.library.team = arguments[++i];
        } else if (name == QLatin1String("--items") && hasValue) {
            // Text that is not a number reads as 0, which empties the library.
            extend(options.library, arguments[++i].toInt());
        } else if (name == QLatin1String("--seconds") && hasValue) {
            seconds = arguments[++i].toDouble();
        } else if (name == QLatin1String("--manual-clock")) {
            options.manualClock = true;
        } else if (name == QLatin1String("--commands")) {
            options.commands = true;
        } else if (name == QLatin1String("--answer-ms") && hasValue) {
            bool ok = false;
            options.answerDelayMs = arguments[++i].toInt(&ok);
            // A bad delay stops the start, unlike a bad --documents count, which becomes 0. The
            // index has already moved on, so arguments[i] in the message is the value, not the
            // option.
            if (!ok || options.answerDelayMs < 0) {
                error = QStringLiteral("--answer-ms takes milliseconds: ") + arguments[i];
                return std::nullopt;
            }
        } else if (name == QLatin1String("--documents") && hasValue) {
            options.documents = std::max(arguments[++i].toInt(), 0);
        } else if (name == QLatin1String("--fault") && hasValue) {
            // The option may be repeated, each time for one knob; for the same knob the last value
            // holds.
            if (!setFault(options.faults, arguments[++i])) {
                error = QStringLiteral("unknown fault or value: ") + arguments[i];
                return std::nullopt;
            }
        } else {
            error = QStringLiteral("unknown option: ") + name;
            return std::nullopt;
        }
    }
    // Applied after the loop so that the order of options does not matter: "--seconds 5 --items
    // 200" gives the added items 5 seconds too.
    if (seconds)
        for (sim::Item& item : options.library.items)
            item.seconds = *seconds;
    return options;
}

} // namespace simapp

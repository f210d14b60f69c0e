/*
 * Diagnoses the link to the driven application by running a fixed chain of checks and recording
 * one CheckStep for each until one fails. checkConnection settles the permission, the process and
 * its first answer, then hands the same report to checkWindows, which goes from the windows down
 * to the rows, their cells, the button and, during a transfer, the sheet. Later steps use what
 * earlier ones found, so their order matters. Something not found is reported with what was there
 * instead, while a lost connection leaves checkWindows as an SCError and is recorded under the
 * name held in the shared `step`.
 */
#include "ConnectionCheck.h"

#include "Redaction.h"
#include "RowWalk.h"
#include "SCNames.h"
#include "TextRules.h"

#include <algorithm>

namespace pelorin {

namespace {

// At most this many names in a "found instead" list.
constexpr qsizetype listedLimit = 12;

// Joins names for a report. None gives "なし"; fifteen give the first twelve followed by " ほか3件".
QString listed(QStringList names) {
    if (names.isEmpty())
        return QStringLiteral("なし");
    // Taken before the list is cut, since the tail needs the original size; zero or negative for a
    // list that fits.
    const qsizetype more = names.size() - listedLimit;
    if (more > 0)
        names.resize(listedLimit);
    QString text = names.join(QStringLiteral("、"));
    if (more > 0)
        text += QStringLiteral(" ほか") + QString::number(more) + QStringLiteral("件");
    return text;
}

QString quoted(const QString& text) {
    return u'「' + text + u'」';
}

// An identifier quoted in a step's report, noting it among the user's texts unless it is
// shaped as a programmer's identifier (a backend may give a window's title as its identifier).
QString identifierQuoted(const QString& identifier, QStringList& userTexts) {
    // The text comes back unchanged. An empty identifier does not have the shape either, so it too
    // is noted, as an empty text.
    if (!hasIdentifierShape(identifier))
        userTexts.append(identifier);
    return identifier;
}

// The roles of the elements, each once, in the order met.
QStringList rolesOf(const SCUI& ui, const SCUI::Elements& elements) {
    QStringList roles;
    for (const ax::Element& element : elements) {
        QString role = ui.string(element, ax::attr::role);
        if (role.isEmpty())
            role = QStringLiteral("（役割なし）");
        if (!roles.contains(role))
            roles.append(role);
    }
    return roles;
}

// Some toolkits list a table's column headers and cells where its rows belong (GTK 3's tree
// table): the roles found instead, when no row is a row but cells are there; empty otherwise.
QStringList rowRolesWithoutRows(const SCUI& ui, const SCUI::Elements& rows) {
    QStringList roles;
    // One attribute is asked of each element, so front() is its whole answer.
    for (const std::vector<ax::Reading>& read : ui.readingsOfEach(rows, {ax::attr::role})) {
        const ax::Value value = SCUI::valueOf(read.front());
        const auto* role = std::get_if<QString>(&value);
        const QString shown = role && !role->isEmpty() ? *role : QStringLiteral("（役割なし）");
        // A single real row is enough to call the table usable, whatever else is listed beside it.
        if (shown == ax::role::row)
            return {};
        if (!roles.contains(shown))
            roles.append(shown);
    }
    // Without a cell among them the odd roles are not reported here, and the check goes on to read
    // the rows. Elements answering column, cell, cell give the two roles column and cell.
    return roles.contains(ax::role::cell) ? roles : QStringList{};
}

// Appends to a report it does not own, so the report must outlive it. checkConnection and
// checkWindows each make their own Steps over the same report, which keeps the steps in one
// sequence.
class Steps {
public:
    explicit Steps(ConnectionReport& report)
        : report_(report) {}
    void pass(const QString& name, const QString& found, const QStringList& userTexts = {}) {
        report_.steps.push_back({name, true, found, {}, userTexts});
    }
    // Returns the report so that a caller can write `return steps.fail(...)`: recording the
    // failure and ending the check are then one statement. The callers return by value, so the
    // report is copied out.
    ConnectionReport& fail(const QString& name, const QString& found, const QString& advice,
                           const QStringList& userTexts = {}) {
        report_.steps.push_back({name, false, found, advice, userTexts});
        return report_;
    }

private:
    ConnectionReport& report_;
};

// Declared ahead because checkConnection calls it, while its definition follows in the second
// unnamed namespace.
ConnectionReport checkWindows(const SCUI& ui, ConnectionReport& report, QString& step);

// The process, and the application's version where the platform tells it.
QString processFound(const SCUI& ui, std::int32_t pid) {
    QString found = QStringLiteral("PID ") + QString::number(pid);
    if (const QString version = ui.applicationVersion(pid); !version.isEmpty())
        found += QStringLiteral("、バージョン ") + version;
    return found;
}

} // namespace

// A report without steps counts as passed, as all_of is true for an empty range.
bool ConnectionReport::passed() const {
    return std::all_of(steps.begin(), steps.end(), [](const CheckStep& s) { return s.passed; });
}

// A failed step that has advice takes a second, indented line. The user's texts appear as they
// were found; userTexts is not consulted here.
QString ConnectionReport::text() const {
    QStringList lines;
    for (const CheckStep& step : steps) {
        QString line = (step.passed ? QStringLiteral("✓ ") : QStringLiteral("✗ ")) + step.name;
        if (!step.found.isEmpty())
            line += QStringLiteral("：") + step.found;
        lines.append(line);
        if (!step.passed && !step.advice.isEmpty())
            lines.append(QStringLiteral("  → ") + step.advice);
    }
    return lines.join(u'\n');
}

ConnectionReport checkConnection(const SCUI& ui) {
    ax::Platform& platform = ui.platform();
    ConnectionReport report;
    Steps steps(report);
    // Borrows the advice from the error that ui.app() throws in the present state, so the check
    // and a run word it alike. Empty if app() does not throw.
    const auto adviceOf = [&]() -> QString {
        try {
            ui.app();
        } catch (const SCError& e) {
            return e.description();
        }
        return {};
    };

    const QString permission = QStringLiteral("アクセシビリティの許可");
    // Asked first because macOS refuses accessibility reads to a process without this permission,
    // and the later steps would then fail for a reason that is not their own.
    if (!platform.isProcessTrusted())
        return steps.fail(permission, QStringLiteral("このアプリは許可されていません"), adviceOf());
    steps.pass(permission, QStringLiteral("許可されています"));

    const QString running = QStringLiteral("Sportscodeの起動");
    const std::vector<std::int32_t> pids = platform.runningApplications(SCUI::bundleID);
    // An application that does not tell its name cannot be matched to the bundle identifier, so
    // with no match it may be the one sought. This has to come before the plain "not found" below,
    // which would otherwise hide it. Silent applications do not matter once a match exists.
    if (const std::vector<std::int32_t> silent = platform.silentApplications();
        pids.empty() && !silent.empty())
        return steps.fail(running,
                          QStringLiteral("名前を尋ねても応答しないアプリがあります（PID ") +
                              QString::number(silent.front()) +
                              QStringLiteral("）。Sportscodeが応答していない可能性があります"),
                          notAnswering().description());
    if (pids.empty())
        return steps.fail(running,
                          QStringLiteral("バンドルID ") + SCUI::bundleID +
                              QStringLiteral(" のアプリが見つかりません"),
                          adviceOf());
    steps.pass(running, processFound(ui, pids.front()));

    const QString answering = QStringLiteral("Sportscodeの応答");
    ax::Element application;
    try {
        application = ui.app();
    } catch (const SCError& e) {
        return steps.fail(answering, e.description(), e.description());
    }
    // Having an element for the application does not show that it answers, so one attribute is
    // really read. The platform is asked directly to get the bare error code, which selects the
    // message below.
    const ax::ErrorCode code = platform.copyAttributeValue(application, ax::attr::role).code;
    if (code == ax::errorCannotComplete)
        return steps.fail(answering,
                          ax::attr::role + QStringLiteral(" の読み取りに応答がありません（AX ") +
                              QString::number(code) + u'）',
                          notAnswering().description());
    if (code != ax::success)
        return steps.fail(answering,
                          ax::attr::role + QStringLiteral(" の読み取りが AX ") +
                              QString::number(code) + QStringLiteral(" で失敗しました"),
                          connectionError(code).description());
    steps.pass(answering, QStringLiteral("応答しています"));
    // From here on an answer lost on the way tells of the connection, not of the window's
    // shape: the step under way fails with the connection's own message.
    QString step;
    try {
        return checkWindows(ui, report, step);
    } catch (const SCError& e) {
        // The steps that passed are already in `report`, since checkWindows fills it by reference.
        // If the answer is lost while the rows are read, the earlier passes stay and the failure
        // follows them under that step's name.
        return steps.fail(step, e.description(), e.description());
    }
}

namespace {

// Catches an SCError itself where it can tell what was there instead, and throws an unreachable
// one on to checkConnection. `step` must be set before a step's first read, or the failure would
// carry the previous step's name.
ConnectionReport checkWindows(const SCUI& ui, ConnectionReport& report, QString& step) {
    Steps steps(report);
    // Sets the shared name and returns a copy, so each step's constant keeps its own name when
    // `step` moves on.
    const auto begin = [&step](const QString& name) { return step = name; };
    SCUI::Elements windows;
    const QString windowsStep = begin(QStringLiteral("ウィンドウ"));
    try {
        // The list is kept beyond this step: the next one names these windows when the library is
        // not among them.
        windows = ui.windows();
    } catch (const SCError& e) {
        return steps.fail(windowsStep, e.description(), e.description());
    }
    steps.pass(windowsStep, QString::number(windows.size()) + QStringLiteral("個"));

    const QString libraryStep = begin(QStringLiteral("Team Libraryウィンドウ"));
    ax::Element window;
    try {
        window = ui.library();
    } catch (const SCError& e) {
        if (e.unreachable())
            throw;
        // `titles` takes every title and each identifier that may be one, also those that listed()
        // cuts from the message.
        QStringList shown, titles;
        for (const ax::Element& w : windows) {
            const QString title = ui.string(w, ax::attr::title);
            titles.append(title);
            shown.append(quoted(title) + u'(' +
                         identifierQuoted(ui.string(w, ax::attr::identifier), titles) + u')');
        }
        return steps.fail(
            libraryStep,
            QStringLiteral("Team Libraryの識別子・タイトル・チーム切替のあるウィンドウを探し"
                           "ましたが、あったのは ") +
                listed(shown),
            e.description(), titles);
    }
    const QString windowTitle = ui.string(window, ax::attr::title);
    steps.pass(libraryStep, quoted(windowTitle), {windowTitle});

    const QString teamStep = begin(QStringLiteral("チーム名"));
    const QString team = ui.team(window);
    if (team.isEmpty())
        return steps.fail(
            teamStep, QStringLiteral("チーム切替の値と名前を探しましたが、見つからないか空です"),
            QStringLiteral("Team Libraryでチームを選んでから、もう一度診断してください。"));
    steps.pass(teamStep, quoted(team), {team});

    const QString tableStep = begin(QStringLiteral("一覧の表"));
    std::pair<ax::Element, SCUI::Elements> table;
    try {
        table = ui.rows(window);
    } catch (const SCError& e) {
        if (e.unreachable())
            throw;
        // Two lists help to place the table: the roles of the window's direct children, then those
        // met by a deeper walk.
        return steps.fail(
            tableStep,
            QStringLiteral("役割 ") + ax::role::table + QStringLiteral(" か ") + ax::role::outline +
                QStringLiteral(" の要素を探しましたが、ウィンドウの子要素は ") +
                listed(rolesOf(ui, ui.children(window))) + QStringLiteral("、その下の要素は ") +
                listed(rolesOf(ui, ui.walk(window, {.skipTables = true}))),
            e.description());
    }
    steps.pass(tableStep, ui.string(table.first, ax::attr::role));

    const QString rowsStep = begin(QStringLiteral("行"));
    const SCUI::Elements& rows = table.second;
    // Also guards the cells' step, which takes front() of the rows and of their texts.
    if (rows.empty())
        return steps.fail(rowsStep,
                          ax::attr::rows + QStringLiteral(" と役割 ") + ax::role::row +
                              QStringLiteral(" の子要素を探しましたが、表の子要素は ") +
                              listed(rolesOf(ui, ui.children(table.first))),
                          QStringLiteral("Team Libraryに項目が表示されているか確認して"
                                         "ください。"));
    // Checked before the cells, so that a table without real rows is reported as such and not as
    // rows that could not be read.
    if (const QStringList roles = rowRolesWithoutRows(ui, rows); !roles.isEmpty())
        return steps.fail(rowsStep,
                          QStringLiteral("役割 ") + ax::role::row +
                              QStringLiteral(" の行を探しましたが、表が行として示すのは ") +
                              listed(roles) + QStringLiteral(" の要素だけで、行の要素がありません"),
                          QStringLiteral("Sportscodeが表の行を示していないため、一覧を読み取れ"
                                         "ません。診断情報を書き出して送ってください。"));
    steps.pass(rowsStep, QString::number(rows.size()) + QStringLiteral("行"));

    const QString cellsStep = begin(QStringLiteral("行のセルと識別子"));
    // Gives one entry per row, in the rows' order. A lost answer in any row throws, and the whole
    // step fails with the connection's message.
    const std::vector<RowTexts> texts = readRows(ui, rows);
    int read = 0, identified = 0;
    for (const RowTexts& row : texts)
        if (libraryFilm(row.columns, row.stableID)) {
            ++read;
            identified += row.stableID ? 1 : 0;
        }
    // One readable row is enough to pass; the first row serves as the example when there is none.
    if (read == 0) {
        const RowTexts& first = texts.front();
        // Starts with the cells' texts and gains the identifier while the arguments of fail() are
        // evaluated. That works in any order of evaluation because fail() takes the list by
        // reference and copies it only in its body.
        QStringList quotedTexts = first.columns;
        return steps.fail(
            cellsStep,
            QStringLiteral("役割 ") + ax::role::cell +
                QStringLiteral(" の子要素と文字を探しましたが、最初の行の子要素は ") +
                listed(rolesOf(ui, ui.children(rows.front()))) + QStringLiteral("、セルの文字は ") +
                listed(first.columns) + QStringLiteral("、識別子は ") +
                (first.stableID ? identifierQuoted(*first.stableID, quotedTexts)
                                : QStringLiteral("なし")),
            QStringLiteral("一覧をスクロールして項目を表示させてから、もう一度診断してください。"
                           "直らない場合は診断情報を書き出して送ってください。"),
            quotedTexts);
    }
    // With 40 rows, 38 of them read and 35 of those identified, this says 38 of 40 and then
    // mentions the 3 without an identifier. Rows that were not read lower the count without
    // failing the step.
    QString cells = QString::number(rows.size()) + QStringLiteral("行中") + QString::number(read) +
                    QStringLiteral("行を読み取りました");
    if (identified < read)
        cells += QStringLiteral("（識別子のない") + QString::number(read - identified) +
                 QStringLiteral("行はセルの文字で区別します）");
    steps.pass(cellsStep, cells);

    const QString buttonStep = begin(QStringLiteral("Downloadボタン"));
    if (!ui.downloadButton(window)) {
        QStringList labels, titles;
        for (const ax::Element& e : ui.walk(window, {.skipTables = true}))
            if (ui.string(e, ax::attr::role) == ax::role::button) {
                // Button titles count as user texts, and a button without a title is shown as
                // empty quotes.
                titles.append(ui.string(e, ax::attr::title));
                labels.append(quoted(titles.back()));
            }
        return steps.fail(
            buttonStep,
            QStringLiteral("名前が「Download」か「ダウンロード」のボタンを探しましたが、"
                           "あったボタンは ") +
                listed(labels),
            QStringLiteral("Sportscodeの表示言語とTeam Libraryの画面を確認して"
                           "ください。"),
            titles);
    }
    steps.pass(buttonStep, QStringLiteral("見つかりました"));

    // Only while a transfer shows its sheet: its parts are what a run's ticks read.
    const SCUI::Elements sheets = ui.children(window, ax::attr::sheets);
    // Alerts are sheets too and are told apart by their description. With no sheet, or with alerts
    // alone, the report ends without this step and can still pass.
    const bool transferShown =
        std::any_of(sheets.begin(), sheets.end(), [&](const ax::Element& sheet) {
            return ui.string(sheet, ax::attr::description) != sc::alertDescription;
        });
    if (!transferShown)
        return report;
    const QString sheetStep = begin(QStringLiteral("進捗画面"));
    const SCUI::Progress progress = ui.progressIn(window);
    QStringList missing;
    // Both are required because the passing line below dereferences the value; a missing one
    // returns before that.
    if (!progress.exists || !progress.value)
        missing.append(QStringLiteral("進捗バーの値"));
    if (progress.title.isEmpty())
        missing.append(QStringLiteral("項目名"));
    if (!missing.isEmpty()) {
        // `identifiers` lists every identifier found on the sheets, `quotedTexts` just those that
        // may be a title.
        QStringList identifiers, quotedTexts;
        for (const ax::Element& sheet : sheets)
            for (const ax::Element& e : ui.walk(sheet))
                if (const QString id = ui.string(e, ax::attr::identifier); !id.isEmpty())
                    identifiers.append(identifierQuoted(id, quotedTexts));
        return steps.fail(sheetStep,
                          listed(missing) + QStringLiteral(" が読み取れません。シートの識別子は ") +
                              listed(identifiers),
                          QStringLiteral("診断情報を書き出して送ってください。"), quotedTexts);
    }
    // The value is a fraction of one: 0.426 is shown as 43%.
    steps.pass(sheetStep,
               quoted(progress.title) + u' ' + QString::number(qRound(*progress.value * 100)) +
                   u'%',
               {progress.title});
    return report;
}

} // namespace

} // namespace pelorin

/*
 * Tests the scanner that finds string literals in source text, then uses it to search the
 * program's sources for accessibility names spelled outside the one header meant for them. The
 * second test is only as good as the first: a literal that the scanner missed, or a comment that
 * it took for one, would falsify the search.
 */
#include "SourceLiterals.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(SourceLiterals, FindsLiteralsWhereTheCompilerWould) {
    struct Case {
        const char* name;
        QString source;
        std::vector<std::pair<int, QString>> literals;
        Language language = Language::cpp;
    };
    const std::vector<Case> cases{
        {"plain and prefixed",
         "f(\"AXRole\");\ng(u\"AXTitle\"_s);",
         {{1, "AXRole"}, {2, "AXTitle"}}},
        {"line comment", "x = 1; // \"AXRole\"\n\"b\"", {{2, "b"}}},
        {"block comment over lines", "/* \"AXRole\"\n \"AXTitle\" */ \"c\"", {{2, "c"}}},
        {"escaped quote", R"("a\"AXRole" "d")", {{1, R"(a\"AXRole)"}, {1, "d"}}},
        {"character literals", "'\"' \"e\" '\\''", {{1, "e"}}},
        {"digit separator", "1'000; \"f\"", {{1, "f"}}},
        {"raw string", "R\"x(\"AXRole\")x\" \"g\"", {{1, "\"AXRole\""}, {1, "g"}}},
        {"raw string over lines", "R\"(a\nb)\"\n\"h\"", {{1, "a\nb"}, {3, "h"}}},
        {"literal with slashes", "\"file://AX\" \"i\"", {{1, "file://AX"}, {1, "i"}}},
        {"single quotes in QML",
         "text: 'AXRole' + \"j\"",
         {{1, "AXRole"}, {1, "j"}},
         Language::qml},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<int, QString>> got;
        for (const SourceLiteral& l : literalsIn(c.source, c.language))
            got.emplace_back(l.line, l.text);
        // Compares the whole list, so a surplus literal or a wrong order fails as well as a
        // missing one.
        EXPECT_EQ(got, c.literals);
    }
}

Language languageOf(const QString& path) {
    // Single quotes enclose strings in these two, but characters in C++, so the wrong choice would
    // miss or invent literals.
    return path.endsWith(QLatin1String(".qml")) || path.endsWith(QLatin1String(".js"))
               ? Language::qml
               : Language::cpp;
}

// "file:line: literal" for each literal of the file that spells an accessibility name.
QStringList namesSpelledIn(const QString& path, const QString& shownAs) {
    static const QRegularExpression name(QStringLiteral("^AX[A-Z]"));
    QFile file(path);
    // An unreadable file is reported like a misplaced name, so it fails the test instead of being
    // passed over.
    if (!file.open(QIODevice::ReadOnly))
        return {shownAs + QStringLiteral(": unreadable")};
    QStringList found;
    for (const SourceLiteral& l : literalsIn(QString::fromUtf8(file.readAll()), languageOf(path)))
        if (name.match(l.text).hasMatch())
            found << QStringLiteral("%1:%2: \"%3\"").arg(shownAs).arg(l.line).arg(l.text);
    return found;
}

// Every accessibility name the program asks for or answers with is spelled in ax/Names.h and
// nowhere else in the sources, so a misspelt name cannot hide in one backend. The Mac backend
// passes the driver's names through to the platform, so it needs no spelling of its own.
TEST(AccessibilityNames, AreSpelledOnlyInTheNamesHeader) {
    const QString root = QStringLiteral(PELORIN_SOURCE_DIR);
    QStringList misplaced;
    int files = 0;
    QDirIterator it(root, {"*.h", "*.cpp", "*.mm", "*.qml", "*.js", "*.in"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The extra one drops the slash after the root. This needs a root without a trailing
        // slash; with one, the first letter would be lost and the header below would not be
        // recognised.
        const QString relative = path.mid(root.size() + 1);
        if (relative == QLatin1String("driver/ax/Names.h"))
            continue;
        ++files;
        misplaced << namesSpelledIn(path, relative);
    }
    // With a wrong root no file is found and nothing is misplaced, so the test would pass without
    // having looked at anything.
    EXPECT_GT(files, 50) << "the sources were not found at " << root.toStdString();
    EXPECT_TRUE(misplaced.isEmpty()) << "use the names in driver/ax/Names.h:\n"
                                     << misplaced.join(u'\n').toStdString();
}

} // namespace

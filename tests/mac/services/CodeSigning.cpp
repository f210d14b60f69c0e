/*
 * Implements static code signing calls over a plain text signature kept inside the bundle folder.
 * signBundle digests the files and writes the digests with the identifier and team;
 * SecStaticCodeCheckValidity reads them back, digests the files again and compares, then tests the
 * clauses parsed from a requirement. Sign a bundle after its last change, since a file altered
 * later no longer matches. A code object holds a path and no digest, so each check reads the disk
 * afresh.
 */
#include "Object.h"
#include "StandinSigning.h"
#include "Text.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <atomic>
#include <optional>
#include <vector>

namespace {

using standin::textOf;

const QString signatureFile = QStringLiteral("Contents/_CodeSignature/CodeResources");

// ---- the seal -------------------------------------------------------------------------------

bool nested(const QString& relative) {
    // Expects a path relative to the bundle. The closing slash matters: Contents/PlugIns/a counts
    // as nested, Contents/PlugInsOld/a does not.
    return relative.startsWith(u"Contents/Frameworks/") ||
           relative.startsWith(u"Contents/PlugIns/");
}

struct Seal {
    // Hex text, as is the nested digest, so both fit the line-based signature file.
    QByteArray main;   // every file outside the nested code
    QByteArray nested; // Contents/Frameworks and Contents/PlugIns
};

// Digests of every file (a symlink by its target) except the signature itself, in path order.
Seal sealOf(const QString& bundle) {
    QStringList files;
    // Hidden takes in dot files. Links are not followed into other folders, because FollowSymlinks
    // is not given.
    QDirIterator it(bundle, QDir::Files | QDir::System | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = QDir(bundle).relativeFilePath(it.next());
        // The signature holds the digests and is written after they are taken, so counting it
        // would make a freshly signed bundle mismatch.
        if (relative != signatureFile)
            files << relative;
    }
    // The iterator promises no order, and the digest depends on the order in which data is added.
    files.sort();
    QCryptographicHash outside(QCryptographicHash::Sha256), inside(QCryptographicHash::Sha256);
    for (const QString& relative : files) {
        const QFileInfo info(bundle + u'/' + relative);
        QByteArray content = "link:" + info.symLinkTarget().toUtf8();
        if (!info.isSymLink()) {
            QFile file(info.filePath());
            // A file that cannot be opened still counts, by its name and this fixed marker,
            // instead of stopping the digest.
            content = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
        }
        QCryptographicHash& hash = nested(relative) ? inside : outside;
        // The zero bytes keep name and content apart: without them, name "ab" with content "c"
        // would digest the same as name "a" with content "bc".
        hash.addData(relative.toUtf8() + '\0' + content + '\0');
    }
    return {outside.result().toHex(), inside.result().toHex()};
}

struct Signature {
    QString identifier;
    QString team; // empty: ad hoc
    Seal seal;
};

// Returns nullopt when the signature file cannot be opened, which the validity check reports as
// unsigned. Unknown keys are skipped, and a field without a line stays empty.
std::optional<Signature> signatureOf(const QString& bundle) {
    QFile file(bundle + u'/' + signatureFile);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    Signature s;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // Splits at the first space only, so "identifier my app" gives the value "my app". The
        // empty piece after the last newline has an empty key and matches nothing.
        const qsizetype space = line.indexOf(' ');
        const QByteArray key = line.left(space), value = line.mid(space + 1);
        if (key == "identifier")
            s.identifier = QString::fromUtf8(value);
        else if (key == "team")
            s.team = QString::fromUtf8(value);
        else if (key == "main")
            s.seal.main = value;
        else if (key == "nested")
            s.seal.nested = value;
    }
    return s;
}

// ---- requirements ---------------------------------------------------------------------------

struct Clause {
    enum Kind { Identifier, AppleAnchor, LeafTeam } kind;
    // Stays empty for AppleAnchor, which compares nothing with it.
    QString value;
};

QString unquoted(const QString& token) {
    return token.size() >= 2 && token.startsWith(u'"') && token.endsWith(u'"')
               ? token.mid(1, token.size() - 2)
               : token;
}

// The understood subset of the requirement language; nullopt when the text does not parse.
std::optional<std::vector<Clause>> parse(const QString& text) {
    // A token is a quoted string with its quotes, an equals sign, or a run free of spaces, quotes
    // and equals signs. So certificate leaf[subject.OU]="T1" gives four tokens: certificate,
    // leaf[subject.OU], = and "T1".
    static const QRegularExpression tokenPattern(QStringLiteral(R"("[^"]*"|=|[^\s="]+)"));
    QStringList tokens;
    for (auto it = tokenPattern.globalMatch(text); it.hasNext();)
        tokens << it.next().captured();
    std::vector<Clause> clauses;
    qsizetype i = 0;
    // Moves on only when the next token is the given word, so a failed take leaves the position
    // unchanged.
    const auto take = [&](const char* word) {
        if (i >= tokens.size() || tokens[i] != QLatin1String(word))
            return false;
        ++i;
        return true;
    };
    // Refuses a bare and or = as a value. A quoted "and" passes, because its quotes are still on
    // when it is compared. An empty quoted string is refused after unquoting.
    const auto value = [&](QString& out) {
        if (i >= tokens.size() || tokens[i] == u"=" || tokens[i] == u"and")
            return false;
        out = unquoted(tokens[i++]);
        return !out.isEmpty();
    };
    // Runs at least once, so empty text fails: word is then empty and matches no clause. After a
    // clause, only another "and" continues the loop, and it must be followed by a further clause.
    do {
        Clause c{Clause::Identifier, {}};
        const QString word = i < tokens.size() ? tokens[i++] : QString();
        // A branch that fails halfway may already have consumed tokens. That does no harm, since
        // word cannot match a later branch and the parse ends in nullopt.
        if (word == u"identifier" && value(c.value))
            c.kind = Clause::Identifier;
        else if (word == u"anchor" && take("apple") && take("generic"))
            c.kind = Clause::AppleAnchor;
        else if (word == u"certificate" && take("leaf[subject.OU]") && take("=") && value(c.value))
            c.kind = Clause::LeafTeam;
        else
            return std::nullopt;
        clauses.push_back(c);
    } while (take("and"));
    // Leftover tokens reject the text as a whole: in identifier a b, the b remains after the first
    // clause.
    if (i != tokens.size())
        return std::nullopt;
    return clauses;
}

// Every clause must hold. An ad hoc signature has an empty team, so it fails AppleAnchor, and
// LeafTeam too, because parse lets no empty value through.
bool satisfies(const Signature& s, const std::vector<Clause>& clauses) {
    for (const Clause& c : clauses) {
        const bool holds = c.kind == Clause::Identifier    ? s.identifier == c.value
                           : c.kind == Clause::AppleAnchor ? !s.team.isEmpty()
                                                           : s.team == c.value;
        if (!holds)
            return false;
    }
    return true;
}

// ---- the objects ----------------------------------------------------------------------------

// Keeps the URL it was made from.
class StaticCode final : public standin::Object {
public:
    StaticCode(CFURLRef madeFrom, QString bundlePath)
        : Object(SecStaticCodeGetTypeID())
        , url(static_cast<CFURLRef>(CFRetain(madeFrom)))
        , path(std::move(bundlePath)) {}
    // Balances the CFRetain in the constructor.
    ~StaticCode() override { CFRelease(url); }
    std::string describe() const override { return "SecStaticCode " + path.toStdString(); }

    const CFURLRef url;
    const QString path;
};

class Requirement final : public standin::Object {
public:
    Requirement(QString madeFrom, std::vector<Clause> parsed)
        : Object(SecRequirementGetTypeID())
        , text(std::move(madeFrom))
        , clauses(std::move(parsed)) {}
    std::string describe() const override { return "SecRequirement " + text.toStdString(); }

    const QString text;
    const std::vector<Clause> clauses;
};

// Flags of the latest validity check whose flags were accepted; a call refused for unknown flags
// leaves the earlier value.
std::atomic<SecCSFlags> lastFlags{0};

// The caller owns the returned string and must release it.
CFStringRef stringOf(const QString& text) {
    return CFStringCreateWithCharacters(
        kCFAllocatorDefault, reinterpret_cast<const UniChar*>(text.utf16()), text.size());
}

} // namespace

extern "C" {

CFTypeID SecStaticCodeGetTypeID(void) {
    static const CFTypeID id = standin::registerType("SecStaticCode");
    return id;
}

CFTypeID SecRequirementGetTypeID(void) {
    static const CFTypeID id = standin::registerType("SecRequirement");
    return id;
}

// The result is set to null before the flags and the path are checked, so a returned error leaves
// no stale pointer behind. The path only has to exist here; whether it is signed is found out by
// the validity check.
OSStatus SecStaticCodeCreateWithPath(CFURLRef path, SecCSFlags flags,
                                     SecStaticCodeRef* staticCode) {
    const char* call = "SecStaticCodeCreateWithPath";
    standin::as<standin::Object>(path, call, CFURLGetTypeID());
    if (!staticCode)
        standin::fail(call, "no place for the code object");
    *staticCode = nullptr;
    if (flags != kSecCSDefaultFlags)
        return errSecCSInvalidFlags;
    const CFStringRef text = CFURLCopyFileSystemPath(path, kCFURLPOSIXPathStyle);
    const QString bundle = textOf(text);
    CFRelease(text);
    if (!QFileInfo::exists(bundle))
        return errSecCSStaticCodeNotFound;
    *staticCode = static_cast<SecStaticCodeRef>(standin::create<StaticCode>(path, bundle));
    return errSecSuccess;
}

OSStatus SecRequirementCreateWithString(CFStringRef text, SecCSFlags flags,
                                        SecRequirementRef* requirement) {
    const char* call = "SecRequirementCreateWithString";
    standin::as<standin::Object>(text, call, CFStringGetTypeID());
    if (!requirement)
        standin::fail(call, "no place for the requirement");
    *requirement = nullptr;
    if (flags != kSecCSDefaultFlags)
        return errSecCSInvalidFlags;
    // Parsed once here, so text outside the understood subset is refused at creation and the
    // validity check works with ready clauses.
    auto clauses = parse(textOf(text));
    if (!clauses)
        return errSecCSReqInvalid;
    *requirement =
        static_cast<SecRequirementRef>(standin::create<Requirement>(textOf(text), *clauses));
    return errSecSuccess;
}

// The order of the tests decides which error is reported: flags, existence, signature, digests,
// then the requirement. A bundle that was altered and also misses the requirement reports
// errSecCSSignatureFailed.
OSStatus SecStaticCodeCheckValidity(SecStaticCodeRef staticCode, SecCSFlags flags,
                                    SecRequirementRef requirement) {
    const char* call = "SecStaticCodeCheckValidity";
    const auto& code = standin::as<StaticCode>(staticCode, call, SecStaticCodeGetTypeID());
    const Requirement* required =
        requirement ? &standin::as<Requirement>(requirement, call, SecRequirementGetTypeID())
                    : nullptr;
    constexpr SecCSFlags known =
        kSecCSCheckAllArchitectures | kSecCSCheckNestedCode | kSecCSStrictValidate;
    if (flags & ~known)
        return errSecCSInvalidFlags;
    lastFlags = flags;
    if (!QFileInfo::exists(code.path))
        return errSecCSStaticCodeNotFound;
    const auto signature = signatureOf(code.path);
    if (!signature)
        return errSecCSUnsigned;
    const Seal now = sealOf(code.path);
    // The nested digest counts only with kSecCSCheckNestedCode: a changed file under
    // Contents/PlugIns goes unreported without that flag, while a change elsewhere fails either
    // way.
    if (now.main != signature->seal.main ||
        ((flags & kSecCSCheckNestedCode) && now.nested != signature->seal.nested))
        return errSecCSSignatureFailed;
    if (required && !satisfies(*signature, required->clauses))
        return errSecCSReqFailed;
    return errSecSuccess;
}

// The caller owns a returned string. Other statuses, errSecSuccess among them, give null, so
// callers must test for it.
CFStringRef SecCopyErrorMessageString(OSStatus status, void* reserved) {
    if (reserved)
        standin::fail("SecCopyErrorMessageString", "reserved must be NULL");
    switch (status) {
    case errSecCSInvalidFlags:
        return stringOf(QStringLiteral("invalid flags"));
    case errSecCSStaticCodeNotFound:
        return stringOf(QStringLiteral("no code at the path"));
    case errSecCSUnsigned:
        return stringOf(QStringLiteral("the code is not signed"));
    case errSecCSSignatureFailed:
        return stringOf(QStringLiteral("the signature is invalid"));
    case errSecCSReqInvalid:
        return stringOf(QStringLiteral("the requirement is invalid"));
    case errSecCSReqFailed:
        return stringOf(QStringLiteral("the code does not satisfy the requirement"));
    default:
        return nullptr;
    }
}

} // extern "C"

namespace standin {

// Signing again replaces the old signature and, with unchanged files, gives the same digests,
// since sealOf leaves the signature file out and creating its folder adds no file.
void signBundle(const QString& bundle, const QString& identifier, const QString& team) {
    const Seal seal = sealOf(bundle);
    QDir().mkpath(bundle + QStringLiteral("/Contents/_CodeSignature"));
    QFile file(bundle + u'/' + signatureFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail("signBundle", "cannot write the signature of " + bundle.toStdString());
    QByteArray text = "identifier " + identifier.toUtf8() + '\n';
    // No team line is written for an ad hoc signature, so signatureOf reads the team back as
    // empty.
    if (!team.isEmpty())
        text += "team " + team.toUtf8() + '\n';
    text += "main " + seal.main + "\nnested " + seal.nested + '\n';
    file.write(text);
}

SecCSFlags lastValidityFlags() {
    return lastFlags;
}

} // namespace standin

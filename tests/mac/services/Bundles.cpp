/*
 * Implements the CFBundle calls over objects that read their Info.plist once, on construction, and
 * keep the values retained until they are destroyed. Lookups hand out those values without a
 * retain, so they last no longer than their bundle. The main bundle is one shared object made on
 * first request; it reads no file, and its identifier is kept beside it under the same mutex.
 */
#include "Object.h"
#include "StandinBundle.h"
#include "Text.h"

#include <CoreFoundation/CFBundle.h>
#include <CoreFoundation/CFNumber.h>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <mutex>
#include <utility>
#include <vector>

namespace {

CFTypeID bundleType() {
    static const CFTypeID type = standin::registerType("CFBundle");
    return type;
}

CFStringRef stringOf(const QString& text) {
    return CFStringCreateWithCharacters(
        kCFAllocatorDefault, reinterpret_cast<const UniChar*>(text.utf16()), text.size());
}

// One value of the property list, retained; NULL for the kinds the stand-in does not keep.
// Reads the element to its end.
CFTypeRef valueOf(QXmlStreamReader& xml) {
    const QString kind = xml.name().toString();
    if (kind == u"string")
        return stringOf(xml.readElementText());
    // Text that is not wholly a number, such as "12a", gives NULL, and the caller then keeps no
    // entry for it.
    if (kind == u"integer") {
        bool ok = false;
        const long long number = xml.readElementText().toLongLong(&ok);
        return ok ? CFNumberCreate(kCFAllocatorDefault, kCFNumberLongLongType, &number) : nullptr;
    }
    // Skipping the whole element keeps keys inside a nested dictionary or array from being taken
    // for top-level ones.
    xml.skipCurrentElement();
    // The shared constants are retained so that clear() can release each stored value alike.
    if (kind == u"true" || kind == u"false")
        return CFRetain(kind == u"true" ? kCFBooleanTrue : kCFBooleanFalse);
    return nullptr;
}

class Bundle final : public standin::Object {
public:
    // The main bundle, whose identifier the tests set.
    Bundle()
        : Object(bundleType()) {}
    explicit Bundle(const QString& folder)
        : Object(bundleType())
        , folder_(folder) {
        QFile plist(folder + QStringLiteral("/Contents/Info.plist"));
        if (plist.open(QIODevice::ReadOnly))
            read(plist);
    }
    ~Bundle() override { clear(); }

    // The first entry wins when a key occurs twice.
    CFTypeRef value(const QString& key) const {
        for (const auto& [name, value] : info_)
            if (name == key)
                return value;
        return nullptr;
    }
    std::string describe() const override {
        return folder_.isEmpty() ? "the main bundle" : "CFBundle " + folder_.toStdString();
    }

private:
    void read(QFile& plist) {
        QXmlStreamReader xml(&plist);
        if (!xml.readNextStartElement() || xml.name() != u"plist" || !xml.readNextStartElement() ||
            xml.name() != u"dict")
            return;
        QString key;
        while (xml.readNextStartElement()) {
            if (xml.name() == u"key") {
                key = xml.readElementText();
            } else if (const CFTypeRef value = valueOf(xml)) {
                // Taking the key empties it, so a second value straight after this one is stored
                // under an empty name, not under the same key again.
                info_.emplace_back(std::exchange(key, {}), value);
            }
        }
        // Entries read before the error are dropped too, so a damaged file never gives half its
        // values.
        if (xml.hasError())
            clear(); // as for a file that does not parse
    }
    // Emptying the list after the releases lets the destructor call this again without releasing a
    // value twice.
    void clear() {
        for (const auto& entry : info_)
            CFRelease(entry.second);
        info_.clear();
    }

    QString folder_;
    std::vector<std::pair<QString, CFTypeRef>> info_;
};

const Bundle& bundleOf(CFBundleRef bundle, const char* call) {
    return standin::as<Bundle>(bundle, call, bundleType());
}

struct Main {
    std::mutex mutex;
    CFBundleRef bundle = nullptr;
    CFStringRef identifier = nullptr; // a constant: the bundle owns it for the process's life
};

Main& mainBundle() {
    static Main m;
    return m;
}

// Takes the mutex itself, which is not recursive: callers must not hold it.
bool isMain(CFBundleRef bundle) {
    Main& m = mainBundle();
    const std::lock_guard lock(m.mutex);
    return bundle == m.bundle;
}

} // namespace

extern "C" {

const CFStringRef kCFBundleVersionKey = CFSTR("CFBundleVersion");

CFTypeID CFBundleGetTypeID(void) {
    return bundleType();
}

CFBundleRef CFBundleGetMainBundle(void) {
    Main& m = mainBundle();
    const std::lock_guard lock(m.mutex);
    if (!m.bundle)
        m.bundle = static_cast<CFBundleRef>(const_cast<void*>(standin::adoptConstant(new Bundle)));
    return m.bundle;
}

CFBundleRef CFBundleCreate(CFAllocatorRef allocator, CFURLRef bundleURL) {
    const char* call = "CFBundleCreate";
    if (allocator != kCFAllocatorDefault)
        standin::fail(call, "only the default allocator is supported");
    standin::as<standin::Object>(bundleURL, call, CFURLGetTypeID());
    const CFStringRef path = CFURLCopyFileSystemPath(bundleURL, kCFURLPOSIXPathStyle);
    const QString folder = standin::textOf(path);
    CFRelease(path);
    // Only the folder has to exist; without an Info.plist the bundle is still made and has no
    // values.
    if (!QFileInfo(folder).isDir())
        return nullptr;
    return static_cast<CFBundleRef>(const_cast<void*>(standin::create<Bundle>(folder)));
}

CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key) {
    const char* call = "CFBundleGetValueForInfoDictionaryKey";
    const Bundle& b = bundleOf(bundle, call);
    standin::as<standin::Object>(key, call, CFStringGetTypeID());
    const QString name = standin::textOf(key);
    // The main bundle's own list is empty, so its identifier has to come from the shared state;
    // its other keys give NULL.
    if (isMain(bundle) && name == u"CFBundleIdentifier")
        return CFBundleGetIdentifier(bundle);
    return b.value(name);
}

CFStringRef CFBundleGetIdentifier(CFBundleRef bundle) {
    const Bundle& b = bundleOf(bundle, "CFBundleGetIdentifier");
    if (!isMain(bundle)) {
        const CFTypeRef identifier = b.value(QStringLiteral("CFBundleIdentifier"));
        // An identifier stored as an integer or boolean counts as none, since the cast is valid
        // only for a string.
        return identifier && CFGetTypeID(identifier) == CFStringGetTypeID()
                   ? static_cast<CFStringRef>(identifier)
                   : nullptr;
    }
    Main& m = mainBundle();
    const std::lock_guard lock(m.mutex);
    return m.identifier;
}

} // extern "C"

namespace standin {

// Builds the string before locking, so the mutex covers just the change of pointer. The former
// string is not released here, so a pointer obtained earlier from CFBundleGetIdentifier is not cut
// off by the change.
void setMainBundleIdentifier(const QString& identifier) {
    CFStringRef made = nullptr;
    if (!identifier.isEmpty())
        made = static_cast<CFStringRef>(makeConstant(stringOf(identifier)));
    Main& m = mainBundle();
    const std::lock_guard lock(m.mutex);
    m.identifier = made;
}

} // namespace standin

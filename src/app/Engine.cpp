#include "Engine.h"

#include "AccessibleItems.h"
#include "Brand.h"
#include "IconProvider.h"
#include "ProgramVersion.h"

#include <QDebug>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QMetaEnum>
#include <QPalette>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTranslator>
#include <algorithm>
#include <memory>

namespace pelorin {

namespace {

// The one dark palette of the program: the standard controls (footer, menus, scroll bar) and
// the update prompts' dialogs draw with it. Fields and check boxes are lighter than the page
// behind them, so that they stand out from the near-black window.
QPalette darkPalette() {
    QPalette p;
    const QColor window(45, 45, 52);
    const QColor base(50, 50, 58);
    const QColor button(62, 62, 70);
    const QColor disabledText(120, 120, 128);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, Brand::text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, Brand::text);
    p.setColor(QPalette::PlaceholderText, Brand::muted);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, Brand::text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, QColor(10, 132, 255));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, window);
    p.setColor(QPalette::ToolTipText, Brand::text);
    p.setColor(QPalette::Light, QColor(90, 90, 98));
    p.setColor(QPalette::Midlight, QColor(70, 70, 78));
    p.setColor(QPalette::Mid, QColor(110, 110, 118));
    p.setColor(QPalette::Dark, QColor(15, 15, 18));
    p.setColor(QPalette::Shadow, Qt::black);
    // setColor without a group writes the active, inactive and disabled groups alike, so this loop
    // has to follow the calls above; run earlier, its grey would be overwritten by the enabled
    // colours.
    for (auto role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText})
        p.setColor(QPalette::Disabled, role, disabledText);
    return p;
}

// Writes one colour group into a window's palette, role by role, so that no group's colours
// overwrite another's.
void writeGroup(QObject* group, const QPalette& palette, QPalette::ColorGroup from) {
    const QMetaEnum roles = QMetaEnum::fromType<QPalette::ColorRole>();
    for (int i = 0; i < roles.keyCount(); ++i) {
        QByteArray name = roles.key(i);
        // Enum keys begin with a capital and QML properties with a small letter: WindowText
        // becomes windowText.
        name[0] = char(QChar::toLower(name[0]));
        // Only the roles the group declares: setting any other name would add a property.
        if (group->metaObject()->indexOfProperty(name.constData()) < 0)
            continue;
        const auto role = QPalette::ColorRole(roles.value(i));
        group->setProperty(name.constData(), palette.color(from, role));
    }
}

} // namespace

// Call this before any QML that imports the controls is loaded, since the style cannot be changed
// after that.
void prepareStyle() {
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    QGuiApplication::setPalette(darkPalette());
    QFont font;
    font.setFamilies(windowFontFamilies());
    font.setPixelSize(13);
    QGuiApplication::setFont(font);
}

QStringList windowFontFamilies() {
    // In order of preference: the second family serves where the first is not installed.
    return {QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Hiragino Sans")};
}

// Needs the application object on the Mac, where the first folder is found from the program's own
// place: the bundle's translations are tried before those of the Qt installation.
QStringList qtTranslationFolders() {
    QStringList folders;
#if defined(__APPLE__)
    folders << QDir(QCoreApplication::applicationDirPath())
                   .filePath(QStringLiteral("../Resources/translations"));
#endif
    folders << QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    return folders;
}

// Returns only the translators that were installed. A missing catalogue is logged and skipped, so
// the other one still takes effect.
QList<QTranslator*> installQtTranslations(const QStringList& folders) {
    QList<QTranslator*> installed;
    for (const QString& catalogue :
         {QStringLiteral("qtbase_ja"), QStringLiteral("qtdeclarative_ja")}) {
        // Held by the unique_ptr until it is installed, so a translator that fails to load is
        // deleted at once. After the release, the application owns it as its parent.
        auto translator = std::make_unique<QTranslator>(QCoreApplication::instance());
        // Stops at the first folder that has the catalogue, so the order of the folders decides
        // which copy wins.
        const bool loaded = std::any_of(folders.begin(), folders.end(), [&](const QString& folder) {
            return translator->load(catalogue, folder);
        });
        if (loaded && QCoreApplication::installTranslator(translator.get()))
            installed << translator.release();
        else
            qWarning().noquote() << "Qt's Japanese texts" << catalogue << "not found in"
                                 << folders.join(QStringLiteral(", "));
    }
    return installed;
}

void applyPalette(QQuickWindow& window) {
    // The palette is reached as a plain object through the property system; a window without such
    // an object is left as it is.
    auto* target = window.property("palette").value<QObject*>();
    if (!target)
        return;
    const QPalette palette = QGuiApplication::palette();
    const std::pair<const char*, QPalette::ColorGroup> groups[] = {
        {"active", QPalette::Active},
        {"inactive", QPalette::Inactive},
        {"disabled", QPalette::Disabled},
    };
    // Each group is an object of its own below the palette, and one that is absent is skipped.
    // Writing all three keeps the disabled greys apart from the enabled colours.
    for (const auto& [name, group] : groups)
        if (auto* colours = target->property(name).value<QObject*>())
            writeGroup(colours, palette, group);
}

void prepareEngine(QQmlEngine& engine) {
    QCoreApplication::setApplicationVersion(version); // the footer shows Qt.application.version
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // Qt.quit() and Qt.exit() reach the engine only; the application asks its windows to
    // close first, so a window that must ask before quitting can. Queued, so that the menu
    // command's handler has returned.
    QObject::connect(&engine, &QQmlEngine::quit, QCoreApplication::instance(),
                     &QCoreApplication::quit, Qt::QueuedConnection);
    QObject::connect(&engine, &QQmlEngine::exit, QCoreApplication::instance(),
                     &QCoreApplication::exit, Qt::QueuedConnection);
    engine.addImageProvider(QStringLiteral("icons"), new IconProvider);
    installAccessibleItems();
}

} // namespace pelorin

#include "FileName.h"

namespace pelorin {
namespace {

// Position of the dot that starts a non-empty extension, or -1.
qsizetype extensionDot(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot > 0 && dot + 1 < fileName.size() ? dot : -1;
}

} // namespace

QString pathExtension(const QString& fileName) {
    const qsizetype dot = extensionDot(fileName);
    return dot < 0 ? QString() : fileName.mid(dot + 1);
}

QString deletingPathExtension(const QString& fileName) {
    const qsizetype dot = extensionDot(fileName);
    return dot < 0 ? fileName : fileName.left(dot);
}

} // namespace pelorin

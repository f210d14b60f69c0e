/*
 * Puts a Japanese text before the C library's own description of an error. Both public overloads
 * search one table, either by errno value or, when only the words are at hand, by comparing them
 * with the system text of each entry. Without a match the system's text comes back alone.
 */
#include "SystemErrorText.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

namespace pelorin {
namespace {

// The errors a user meets with files and folders.
const std::array<std::pair<int, const char*>, 17> japanese{{
    {EPERM, "操作が許可されていません"},
    {ENOENT, "ファイルまたはフォルダがありません"},
    {EACCES, "アクセス権がありません"},
    {EEXIST, "同じ名前の項目がすでにあります"},
    {ENOTDIR, "フォルダではありません"},
    {EISDIR, "フォルダです"},
    {ENOSPC, "ディスクの空き容量がありません"},
    {EROFS, "読み取り専用の場所です"},
    {EIO, "読み書き中にエラーが発生しました"},
    {EBUSY, "使用中です"},
    {ENAMETOOLONG, "名前が長すぎます"},
    {EDQUOT, "使用できる容量の上限を超えました"},
    {ENOTSUP, "この場所では使えない操作です"},
    {ENOTEMPTY, "フォルダが空ではありません"},
    {EXDEV, "別のディスクをまたいで移動できません"},
    {EMFILE, "開いているファイルが多すぎます"},
    {ENODATA, "属性がありません"},
}};

// Either variant of strerror_r.
[[maybe_unused]] const char* described(int result, const char* buffer) {
    // The int-returning variant fills the buffer; on failure the text is empty.
    return result == 0 ? buffer : "";
}
// The other variant returns its text, which need not lie in the buffer, so only the pointer
// counts.
[[maybe_unused]] const char* described(const char* text, const char*) {
    return text;
}

QString systemText(int error) {
    char buffer[256] = {};
    // The return type of strerror_r picks the overload of described() at compile time.
    return QString::fromLocal8Bit(described(strerror_r(error, buffer, sizeof buffer), buffer));
}

QString combined(const char* ours, const QString& system) {
    return QString::fromUtf8(ours) + QStringLiteral("（") + system + QStringLiteral("）");
}

} // namespace

QString systemErrorText(int error) {
    const QString system = systemText(error);
    for (const auto& [value, ours] : japanese)
        if (value == error)
            return combined(ours, system);
    return system;
}

QString systemErrorText(const QString& description) {
    // The match is exact, so the description must be in the wording and locale that strerror_r
    // gives now.
    for (const auto& [value, ours] : japanese)
        if (description == systemText(value))
            return combined(ours, description);
    return description;
}

} // namespace pelorin

#include "SystemErrorText.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

namespace {

using pelorin::systemErrorText;

// The common values read in Japanese with the system's words kept after them, from the value
// or from the system's text; any other stays the system's.
TEST(SystemErrorText, CommonValuesAreJapaneseWithTheSystemsTextAfter) {
    const struct {
        int error;
        const char* japanese;
    } cases[] = {
        {EPERM, "操作が許可されていません"}, {ENOENT, "ファイルまたはフォルダがありません"},
        {EACCES, "アクセス権がありません"},  {ENOSPC, "ディスクの空き容量がありません"},
        {EROFS, "読み取り専用の場所です"},
    };
    for (const auto& c : cases) {
        const QString system = QString::fromLocal8Bit(std::strerror(c.error));
        SCOPED_TRACE(system.toStdString());
        const QString expected = QString::fromUtf8(c.japanese) + u'（' + system + u'）';
        EXPECT_EQ(systemErrorText(c.error), expected);
        EXPECT_EQ(systemErrorText(system), expected);
    }
    const QString other = QString::fromLocal8Bit(std::strerror(ECHILD));
    EXPECT_EQ(systemErrorText(ECHILD), other);
    EXPECT_EQ(systemErrorText(other), other);
    EXPECT_EQ(systemErrorText(QStringLiteral("Unknown error")), "Unknown error");
}

} // namespace

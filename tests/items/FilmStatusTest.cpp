#include "FilmStatus.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace pelorin {
namespace {

// Every stored text has its kind, in whichever normal form it was saved; any other text,
// even one that begins like a known one, is unknown.
TEST(FilmStatus, EachStoredTextHasItsKindAndNoOtherTextHasOne) {
    const struct {
        const char* name;
        QString text;
        StatusKind kind;
    } cases[] = {
        {"unselected", status::unselected, StatusKind::unselected},
        {"queued", status::queued, StatusKind::queued},
        {"fetching", status::fetching, StatusKind::fetching},
        {"finished", status::finished, StatusKind::finished},
        {"needsCheck", status::needsCheck, StatusKind::needsCheck},
        {"interrupted", status::interrupted, StatusKind::interrupted},
        {"decomposed", status::queued.normalized(QString::NormalizationForm_D), StatusKind::queued},
        {"displayOnly", u"選択済み"_s, StatusKind::unknown},
        {"prefixOfFinished", u"完了"_s, StatusKind::unknown},
        {"finishedAndMore", status::finished + u"（手動）"_s, StatusKind::unknown},
        {"spaced", u" 要確認"_s, StatusKind::unknown},
        {"empty", QString(), StatusKind::unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(statusKind(c.text), c.kind);
        EXPECT_EQ(statusKind(Film("x", "t", "", "", false, c.text)), c.kind);
    }
}

} // namespace
} // namespace pelorin

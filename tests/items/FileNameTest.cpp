/*
 * Checks one table of names against pathExtension and deletingPathExtension, which have to agree
 * on where an extension starts: a leading or a trailing dot starts none, so such names keep their
 * full text as base.
 */
#include "FileName.h"

#include <gtest/gtest.h>

using namespace pelorin;

namespace {

TEST(FileName, OneDefinitionOfTheExtension) {
    const struct {
        QString name, extension, base;
    } cases[] = {
        {"Match A.mov", "mov", "Match A"},
        {"a.b.c", "c", "a.b"},
        {".hidden", "", ".hidden"},
        {".hidden.mov", "mov", ".hidden"},
        {"a.", "", "a."},
        {"plain", "", "plain"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pathExtension(c.name), c.extension) << c.name.toStdString();
        EXPECT_EQ(deletingPathExtension(c.name), c.base) << c.name.toStdString();
    }
}

} // namespace

// SPDX-License-Identifier: MIT
#include "render.h"

#include <gtest/gtest.h>

namespace vitrelle {
namespace {

// Checks SplitLines against a table: a break ends a line, so a trailing break adds no empty one,
// and an empty text has no lines at all.
TEST(SplitLinesTest, BreaksAtCrLfAndCrLf)
{
    struct Case {
        std::u16string text;
        std::vector<std::u16string> lines;
    };
    // \r\n is one break, but \n\r\n is two, which leaves one empty line.
    const Case cases[] = {
        {u"", {}},
        {u"a", {u"a"}},
        {u"a\r\nb", {u"a", u"b"}},
        {u"a\n", {u"a"}},
        {u"a\n\nb", {u"a", u"", u"b"}},
        {u"\n", {u""}},
        {u"\r\n", {u""}},
        {u"a\rb", {u"a", u"b"}},
        {u"a\r\rb", {u"a", u"", u"b"}},
        {u"a\n\r\nb", {u"a", u"", u"b"}},
        {u"\n\n", {u"", u""}},
        {u" ", {u" "}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitLines(c.text), c.lines) << "text of " << c.text.size() << " units";
}

}  // namespace
}  // namespace vitrelle

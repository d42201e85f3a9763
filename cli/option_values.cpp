// SPDX-License-Identifier: MIT
#include "option_values.h"

#include "cli_options.h"
#include "colour_argument.h"
#include "passes.h"
#include "text/utf.h"

#include <charconv>
#include <cmath>

namespace vitrelle::option_values {

// Turns the text of an option value into a number, a list index, a colour or a width, or into the
// message to show the user. The small readers give nullopt for text they do not take. The
// functions that return a message write their outputs only on success, so a refused option leaves
// the caller's values as they were. Outline widths are judged twice: ParseOutline admits up to the
// round join's limit, and CheckSquareOutlineWidths applies the tighter one once the joins are
// known.
std::vector<std::string_view> SplitComma(std::string_view s)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = s.find(',', start);
        parts.push_back(s.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos)
            return parts;
        // After a trailing comma start equals s.size(), which find and substr both accept: "a,"
        // gives "a" and an empty part, and an empty string gives one empty part.
        start = comma + 1;
    }
}

std::optional<float> ParseFloat(std::string_view s)
{
    float value = 0;
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // from_chars stops at the first character it cannot use, so the end test turns down "12px"; it
    // also reads "inf" and "nan", which isfinite keeps out.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<std::int32_t> ParseInt(std::string_view s)
{
    std::int32_t value = 0;
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // "2.5" stops at the point and fails the end test; a number beyond 32 bits sets ec.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return value;
}

std::optional<int> Choice(std::string_view word, std::initializer_list<std::initializer_list<std::string_view>> names)
{
    int index = 0;
    for (const auto& synonyms : names) {
        for (std::string_view name : synonyms)
            if (word == name)
                return index;
        // Counts groups, not names: in {{"a", "b"}, {"c"}}, "b" gives 0 and "c" gives 1.
        ++index;
    }
    return std::nullopt;
}

std::string ParsePair(std::string_view value, std::string_view what, float& x, float& y)
{
    const auto parts = SplitComma(value);
    std::optional<float> a, b;
    if (parts.size() == 2 && (a = ParseFloat(parts[0])) && (b = ParseFloat(parts[1]))) {
        x = *a;
        y = *b;
        return "";
    }
    return std::string(what) + " must be two numbers X,Y, not " + Quote(value);
}

namespace {

std::string OutlineWidthError(std::string_view what, std::string_view width)
{
    return std::string(what) + " width must be a number from -100 to 100 (-512 to 512 with the round join), not " +
           Quote(width);
}

}  // namespace

std::string CheckSquareOutlineWidths(const CVLParams& p)
{
    const auto format = [](float w) {
        char text[32];
        const auto [end, ec] = std::to_chars(text, text + sizeof text, w);
        return std::string(text, ec == std::errc() ? end : text);
    };
    // A round outline 1 can fail this too, when a square outline 2 lowers its limit. It then
    // passes the next test and is reported at the end, after outline 2's own width.
    const bool widthTooLarge = std::fabs(p.outlineWidth) > OutlineWidthLimit(p, false);
    if (widthTooLarge && p.extra.outlineJoin != CVLExtraParams::kJoinRound)
        return OutlineWidthError("--outline", format(p.outlineWidth));
    if (std::fabs(p.outline2Width) > OutlineWidthLimit(p, true))
        return OutlineWidthError("--outline2", format(p.outline2Width));
    // A round outline 1 under a square outline 2, whose copies span both widths.
    if (widthTooLarge)
        return "--outline width must be a number from -100 to 100 under a square --outline2, not " +
               Quote(format(p.outlineWidth));
    return "";
}

std::string ParseOutline(std::string_view value, std::string_view what, ARGB& color, float& width)
{
    const auto parts = SplitColourList(value);
    if (parts.size() > 2)
        return std::string(what) + " must be COLOR or COLOR,WIDTH, not " + Quote(value) + "; colours are " +
               std::string(kColourForms);
    const auto c = ParseColorArgument(parts[0]);
    if (!c)
        return ColourErrorMessage(parts[0]);
    if (parts.size() == 2) {
        const auto w = ParseFloat(parts[1]);
        // Up to the round join's limit here: the join may follow the width on the command line.
        if (!w || std::fabs(*w) > kMaxRoundOutlineWidth)
            return OutlineWidthError(what, parts[1]);
        width = *w;
    }
    // Set after the last return with a message, so that a bad width does not leave a new colour
    // behind. With COLOR alone, width keeps the caller's value.
    color = *c;
    return "";
}

std::string ParseBlurRadius(std::string_view value, std::string_view what, std::int32_t& radius)
{
    const auto i = ParseInt(value);
    if (!i || *i < 0 || *i > CVLExtraParams::kMaxBlurRadius)
        return std::string(what) + " must be a whole number of pixels from 0 to " +
               std::to_string(CVLExtraParams::kMaxBlurRadius) + ", not " + Quote(value);
    radius = *i;
    return "";
}

std::string ParseJoin(std::string_view value, std::string_view what, std::int32_t& join)
{
    // The position in this list is the number stored, square 0 and round 1, so reordering it
    // changes the meaning of the result.
    const auto i = Choice(value, {{"square"}, {"round"}});
    if (!i)
        return "unknown " + std::string(what) + " " + Quote(value) + " (use square or round)";
    join = *i;
    return "";
}

std::string CheckUtf8(std::string_view value, std::string_view what)
{
    if (!FromUtf8(value))
        return std::string(what) + " is not valid UTF-8";
    return "";
}

}  // namespace vitrelle::option_values

// SPDX-License-Identifier: MIT
#include "gradient_argument.h"

#include "cli_options.h"
#include "colour_argument.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

namespace vitrelle {

namespace {

// Reads a gradient argument into colour stops, an angle and a span, and applies them to a fill.
// ParseGradientArgument works from the end of the list: it takes off the span, then the angle
// attached to the last colour, and reads what remains as colours with optional positions. Missing
// positions are filled in before the order is checked.
constexpr std::string_view kPrefix = "gradient:";
constexpr float kMaxAngle = 360.0f;

// The index of the last `c` outside parentheses, or npos.
std::size_t LastOutsideParentheses(std::string_view s, char c)
{
    std::size_t found = std::string_view::npos;
    int depth = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '(')
            ++depth;
        else if (s[i] == ')' && depth > 0)
            --depth;
        else if (s[i] == c && depth == 0)
            found = i;
    }
    return found;
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// Refuses NaN and infinity, which from_chars can read; a NaN would pass the range tests of the
// callers.
std::optional<float> Number(std::string_view s)
{
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    float value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string Percent(float value)
{
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, ec == std::errc() ? end : buffer) + "%";
}

std::string FormsError(std::string_view text)
{
    return "a gradient must be " + std::string(kGradientForms) + ", not " + Quote(text) + "; colours are " +
           std::string(kColourForms);
}

}  // namespace

// `text` must start with the prefix, which is cut off by its length without being compared.
std::string ParseGradientArgument(std::string_view text, CVLBrushInfo& fill)
{
    std::vector<std::string_view> parts = SplitColourList(text.substr(kPrefix.size()));
    std::int32_t span = CVLGradientExtra::kSpanLine;
    // A span is looked for only when two parts remain without it, so in "red,line" the second part
    // is read as a colour.
    if (const std::string_view last = Trim(parts.back()); parts.size() > 2 && (last == "line" || last == "whole")) {
        span = last == "whole" ? CVLGradientExtra::kSpanWhole : CVLGradientExtra::kSpanLine;
        if (span == CVLGradientExtra::kSpanLine && !fill.lineResizeAvailable)
            return "the canvas has no lines: leave out the span or use whole for its gradient";
        parts.pop_back();
    }
    float angle = 0;
    // With the span gone, the angle is in the last part, as in "red,blue 80%@45,whole". Cutting it
    // off leaves "blue 80%" for the loop below.
    if (const std::size_t at = LastOutsideParentheses(parts.back(), '@'); at != std::string_view::npos) {
        const std::string_view angleText = Trim(parts.back().substr(at + 1));
        const auto a = Number(angleText);
        if (!a || std::fabs(*a) > kMaxAngle)
            return "the gradient angle must be a number of degrees from -360 to 360, not " + Quote(angleText);
        angle = CVLGradientExtra::NormalizeAngle(*a);
        parts.back() = parts.back().substr(0, at);
    }
    if (parts.size() < 2 || parts.size() > CVLGradientExtra::kMaxStops)
        return FormsError(text);

    std::vector<CVLGradientExtra::Stop> stops;
    std::vector<bool> placed;
    for (const std::string_view part : parts) {
        std::string_view colour = Trim(part);
        std::optional<float> position;
        // Spaces inside parentheses do not count, so "rgb(1 2 3) 50%" splits before 50%. back() is
        // reached only if a space was found, so never on empty text.
        if (const std::size_t space = LastOutsideParentheses(colour, ' ');
            space != std::string_view::npos && colour.back() == '%') {
            const std::string_view positionText = colour.substr(space + 1);
            position = Number(positionText.substr(0, positionText.size() - 1));
            if (!position || *position < 0 || *position > 100)
                return "a gradient position must be from 0% to 100%, not " + Quote(positionText);
            colour = Trim(colour.substr(0, space));
        }
        const auto c = ParseColorArgument(colour);
        if (!c)
            return ColourErrorMessage(colour);
        // The 0 of an unplaced stop is a placeholder; `placed` tells it from a real 0%.
        stops.push_back({*c, position.value_or(0)});
        placed.push_back(position.has_value());
    }
    // Unplaced stops: the first at 0 %, the last at 100 %, those between spread evenly between
    // their placed neighbours.
    if (!placed.front())
        stops.front().position = 0;
    if (!placed.back())
        stops.back().position = 100;
    // With both ends placed, stop i - 1 exists and the search for `next` must end.
    placed.front() = placed.back() = true;
    for (std::size_t i = 1; i < stops.size(); ++i) {
        if (placed[i])
            continue;
        std::size_t next = i;
        while (!placed[next])
            ++next;
        const float from = stops[i - 1].position;
        const float to = stops[next].position;
        // With stops at 10% and 70% and two unplaced between them, the steps are thirds of 60: 30%
        // and 50%.
        for (std::size_t k = i; k < next; ++k)
            stops[k].position = from + (to - from) * float(k - i + 1) / float(next - i + 1);
        i = next;
    }
    // Equal positions are allowed. Filled-in positions are checked too: "red 60%,green,blue 20%"
    // puts green at 40% and is refused at colour 2.
    for (std::size_t i = 1; i < stops.size(); ++i)
        if (stops[i].position < stops[i - 1].position)
            return "gradient positions must not go back: colour " + std::to_string(i + 1) + " at " +
                   Percent(stops[i].position) + " comes after colour " + std::to_string(i) + " at " +
                   Percent(stops[i - 1].position);

    CVLGradientExtra* extra = fill.GradientExtra();
    // Positions written out as 0% and 100% still count as plain. A fill without the extra data has
    // nowhere here to store an angle or span, so it takes no other gradient.
    const bool plain = stops.size() == 2 && stops.front().position == 0 && stops.back().position == 100 && angle == 0 &&
                       span == CVLGradientExtra::kSpanLine;
    if (extra == nullptr && !plain)
        return "this fill takes only gradient:COLOR1,COLOR2";
    // The error returns are all above, so a refused argument does not release the textures.
    fill.ReleaseTextures();
    fill.fillType = CVLBrushInfo::kGradient;
    if (extra != nullptr) {
        extra->angle = angle;
        // The canvas spans the canvas whatever the span says.
        extra->span = fill.lineResizeAvailable ? span : CVLGradientExtra::kSpanLine;
    }
    fill.SetGradientStops(stops);
    return "";
}

}  // namespace vitrelle

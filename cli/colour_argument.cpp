// SPDX-License-Identifier: MIT
#include "colour_argument.h"

#include "display_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <vector>

namespace vitrelle {
namespace {

// Turns the text of a colour into an ARGB value, or into nullopt with a reason. ParseColorArgument
// picks a reader by how the text starts: hex digits after "#", the values of rgb() or rgba(), then
// a name, and last bare hex digits. The readers know where their part starts in the argument, so
// positions in messages count from its beginning. The name table must stay sorted and in lower
// case, because NamedColour does a binary search with a lower-cased key.
struct CNamedColour {
    std::string_view name;
    ARGB value;
};

// The CSS named colours, sorted by name for a binary search.
constexpr CNamedColour kNamedColours[] = {
    {"aliceblue", 0xfff0f8ff},
    {"antiquewhite", 0xfffaebd7},
    {"aqua", 0xff00ffff},
    {"aquamarine", 0xff7fffd4},
    {"azure", 0xfff0ffff},
    {"beige", 0xfff5f5dc},
    {"bisque", 0xffffe4c4},
    {"black", 0xff000000},
    {"blanchedalmond", 0xffffebcd},
    {"blue", 0xff0000ff},
    {"blueviolet", 0xff8a2be2},
    {"brown", 0xffa52a2a},
    {"burlywood", 0xffdeb887},
    {"cadetblue", 0xff5f9ea0},
    {"chartreuse", 0xff7fff00},
    {"chocolate", 0xffd2691e},
    {"coral", 0xffff7f50},
    {"cornflowerblue", 0xff6495ed},
    {"cornsilk", 0xfffff8dc},
    {"crimson", 0xffdc143c},
    {"cyan", 0xff00ffff},
    {"darkblue", 0xff00008b},
    {"darkcyan", 0xff008b8b},
    {"darkgoldenrod", 0xffb8860b},
    {"darkgray", 0xffa9a9a9},
    {"darkgreen", 0xff006400},
    {"darkgrey", 0xffa9a9a9},
    {"darkkhaki", 0xffbdb76b},
    {"darkmagenta", 0xff8b008b},
    {"darkolivegreen", 0xff556b2f},
    {"darkorange", 0xffff8c00},
    {"darkorchid", 0xff9932cc},
    {"darkred", 0xff8b0000},
    {"darksalmon", 0xffe9967a},
    {"darkseagreen", 0xff8fbc8f},
    {"darkslateblue", 0xff483d8b},
    {"darkslategray", 0xff2f4f4f},
    {"darkslategrey", 0xff2f4f4f},
    {"darkturquoise", 0xff00ced1},
    {"darkviolet", 0xff9400d3},
    {"deeppink", 0xffff1493},
    {"deepskyblue", 0xff00bfff},
    {"dimgray", 0xff696969},
    {"dimgrey", 0xff696969},
    {"dodgerblue", 0xff1e90ff},
    {"firebrick", 0xffb22222},
    {"floralwhite", 0xfffffaf0},
    {"forestgreen", 0xff228b22},
    {"fuchsia", 0xffff00ff},
    {"gainsboro", 0xffdcdcdc},
    {"ghostwhite", 0xfff8f8ff},
    {"gold", 0xffffd700},
    {"goldenrod", 0xffdaa520},
    {"gray", 0xff808080},
    {"green", 0xff008000},
    {"greenyellow", 0xffadff2f},
    {"grey", 0xff808080},
    {"honeydew", 0xfff0fff0},
    {"hotpink", 0xffff69b4},
    {"indianred", 0xffcd5c5c},
    {"indigo", 0xff4b0082},
    {"ivory", 0xfffffff0},
    {"khaki", 0xfff0e68c},
    {"lavender", 0xffe6e6fa},
    {"lavenderblush", 0xfffff0f5},
    {"lawngreen", 0xff7cfc00},
    {"lemonchiffon", 0xfffffacd},
    {"lightblue", 0xffadd8e6},
    {"lightcoral", 0xfff08080},
    {"lightcyan", 0xffe0ffff},
    {"lightgoldenrodyellow", 0xfffafad2},
    {"lightgray", 0xffd3d3d3},
    {"lightgreen", 0xff90ee90},
    {"lightgrey", 0xffd3d3d3},
    {"lightpink", 0xffffb6c1},
    {"lightsalmon", 0xffffa07a},
    {"lightseagreen", 0xff20b2aa},
    {"lightskyblue", 0xff87cefa},
    {"lightslategray", 0xff778899},
    {"lightslategrey", 0xff778899},
    {"lightsteelblue", 0xffb0c4de},
    {"lightyellow", 0xffffffe0},
    {"lime", 0xff00ff00},
    {"limegreen", 0xff32cd32},
    {"linen", 0xfffaf0e6},
    {"magenta", 0xffff00ff},
    {"maroon", 0xff800000},
    {"mediumaquamarine", 0xff66cdaa},
    {"mediumblue", 0xff0000cd},
    {"mediumorchid", 0xffba55d3},
    {"mediumpurple", 0xff9370db},
    {"mediumseagreen", 0xff3cb371},
    {"mediumslateblue", 0xff7b68ee},
    {"mediumspringgreen", 0xff00fa9a},
    {"mediumturquoise", 0xff48d1cc},
    {"mediumvioletred", 0xffc71585},
    {"midnightblue", 0xff191970},
    {"mintcream", 0xfff5fffa},
    {"mistyrose", 0xffffe4e1},
    {"moccasin", 0xffffe4b5},
    {"navajowhite", 0xffffdead},
    {"navy", 0xff000080},
    {"oldlace", 0xfffdf5e6},
    {"olive", 0xff808000},
    {"olivedrab", 0xff6b8e23},
    {"orange", 0xffffa500},
    {"orangered", 0xffff4500},
    {"orchid", 0xffda70d6},
    {"palegoldenrod", 0xffeee8aa},
    {"palegreen", 0xff98fb98},
    {"paleturquoise", 0xffafeeee},
    {"palevioletred", 0xffdb7093},
    {"papayawhip", 0xffffefd5},
    {"peachpuff", 0xffffdab9},
    {"peru", 0xffcd853f},
    {"pink", 0xffffc0cb},
    {"plum", 0xffdda0dd},
    {"powderblue", 0xffb0e0e6},
    {"purple", 0xff800080},
    {"rebeccapurple", 0xff663399},
    {"red", 0xffff0000},
    {"rosybrown", 0xffbc8f8f},
    {"royalblue", 0xff4169e1},
    {"saddlebrown", 0xff8b4513},
    {"salmon", 0xfffa8072},
    {"sandybrown", 0xfff4a460},
    {"seagreen", 0xff2e8b57},
    {"seashell", 0xfffff5ee},
    {"sienna", 0xffa0522d},
    {"silver", 0xffc0c0c0},
    {"skyblue", 0xff87ceeb},
    {"slateblue", 0xff6a5acd},
    {"slategray", 0xff708090},
    {"slategrey", 0xff708090},
    {"snow", 0xfffffafa},
    {"springgreen", 0xff00ff7f},
    {"steelblue", 0xff4682b4},
    {"tan", 0xffd2b48c},
    {"teal", 0xff008080},
    {"thistle", 0xffd8bfd8},
    {"tomato", 0xffff6347},
    {"turquoise", 0xff40e0d0},
    {"violet", 0xffee82ee},
    {"wheat", 0xfff5deb3},
    {"white", 0xffffffff},
    {"whitesmoke", 0xfff5f5f5},
    {"yellow", 0xffffff00},
    {"yellowgreen", 0xff9acd32},
};

std::string Quoted(std::string_view s)
{
    return '"' + Printable(s) + '"';
}

// Callers pass a zero-based index; index 3 reads as character 4.
std::string At(std::size_t position)
{
    return " at character " + std::to_string(position + 1);
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Changes ASCII letters only, whatever the locale, so the bytes of other UTF-8 characters stay as
// they are.
char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Only `text` is lower-cased, so `prefix` must be given in lower case. The size test comes first
// because std::equal would read past the end of a shorter `text`.
bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char p, char t) { return p == Lower(t); });
}

// The result type is a parameter because ParseChannel returns a byte where the other readers
// return a colour. `why` may be null.
template <typename T = ARGB>
std::optional<T> Fail(std::string* why, std::string message)
{
    if (why != nullptr)
        *why = std::move(message);
    return std::nullopt;
}

// Hex digits after an optional "#" starting at `offset` of the argument.
std::optional<ARGB> ParseHex(std::string_view digits, std::size_t offset, bool hashed, std::string* why)
{
    // Checked before the conversion, which could not use the -1 of a bad digit. In "#12G" the G
    // has index 2 and `offset` is 1, which gives character 4.
    for (std::size_t i = 0; i < digits.size(); ++i)
        if (HexDigit(digits[i]) < 0)
            return Fail(why, Quoted(digits.substr(i, 1)) + At(offset + i) + " is not a hex digit");
    if (digits.size() != 6 && digits.size() != 8 && !(hashed && digits.size() == 3))
        return Fail(why, hashed ? "a hex colour has 3, 6 or 8 digits, not " + std::to_string(digits.size())
                                : "hex digits without \"#\" must be 6 or 8");
    ARGB value = 0;
    for (char c : digits) {
        const ARGB d = ARGB(HexDigit(c));
        // The first digit typed ends up highest, so with eight digits the first two become the
        // alpha byte.
        value = (value << 4) | d;
        if (digits.size() == 3)
            value = (value << 4) | d;  // #RGB doubles each digit: #F80 is #FF8800
    }
    return digits.size() == 8 ? value : WithOpaqueAlpha(value);
}

// One value of rgb(): its text and where it starts in the argument.
struct CToken {
    std::string_view text;
    std::size_t offset = 0;
};

bool IsSpace(char c)
{
    return c == ' ' || c == '\t';
}

// The values between the parentheses: separated by commas, or by spaces with "/" before alpha.
std::vector<CToken> SplitValues(std::string_view inside, std::size_t offset)
{
    std::vector<CToken> tokens;
    // One comma anywhere selects the comma form for the whole list; spaces then only pad the
    // values.
    const bool commas = inside.find(',') != std::string_view::npos;
    std::size_t i = 0;
    while (true) {
        while (i < inside.size() && IsSpace(inside[i]))
            ++i;
        std::size_t end = i;
        if (commas) {
            end = std::min(inside.find(',', i), inside.size());
        } else if (end < inside.size() && inside[end] == '/') {
            // A "/" is a token even without spaces around it: "1 2 3/0.5" gives five tokens.
            ++end;
        } else {
            while (end < inside.size() && !IsSpace(inside[end]) && inside[end] != '/')
                ++end;
        }
        std::size_t last = end;
        while (last > i && IsSpace(inside[last - 1]))
            --last;
        // The comma form keeps empty values, so that "1,,3" has three tokens and ParseChannel can
        // report the missing one. In the space form an empty token only means that no text is
        // left.
        if (commas || last > i)
            tokens.push_back({inside.substr(i, last - i), offset + i});
        if (end >= inside.size())
            return tokens;
        // After a trailing comma `i` is at the end, and the next pass adds the empty last value.
        // The space form stays at `end`, which may be a "/" still to be taken.
        i = commas ? end + 1 : end;
    }
}

// A number, or a percentage when it ends in "%"; nullopt when it is neither.
std::optional<double> ParseNumber(std::string_view s, bool& percent)
{
    percent = !s.empty() && s.back() == '%';
    if (percent)
        s.remove_suffix(1);
    // std::from_chars does not accept a leading "+".
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // The number must use up the whole text, which refuses "12px". from_chars also reads "inf" and
    // "nan", and a NaN would pass the range test in ParseChannel, since it compares false with
    // both limits.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// One channel of rgb() as a byte: 0-255 or 0%-100% for red, green and blue; 0-1 or 0%-100% for alpha.
std::optional<std::uint8_t> ParseChannel(const CToken& token, bool alpha, std::string* why)
{
    bool percent = false;
    const auto value = ParseNumber(token.text, percent);
    if (!value) {
        if (token.text.empty())
            return Fail<std::uint8_t>(why, "a value is missing" + At(token.offset));
        return Fail<std::uint8_t>(why, Quoted(token.text) + At(token.offset) + " is not a number");
    }
    const double top = percent ? 100.0 : alpha ? 1.0 : 255.0;
    if (*value < 0 || *value > top) {
        const std::string range = percent ? "0% to 100%" : alpha ? "0 to 1" : "0 to 255";
        return Fail<std::uint8_t>(why, Quoted(token.text) + At(token.offset) + " is outside " + range);
    }
    // Dividing by `top` brings the three ranges to 0-1. An alpha of 0.5 or 50% gives 127.5, which
    // rounds to 128. The range test above keeps the result within a byte.
    return std::uint8_t(std::lround(*value / top * 255.0));
}

// `open` is the index of the "(". The name before it does not fix the number of values: rgb() may
// have an alpha and rgba() may lack one.
std::optional<ARGB> ParseFunction(std::string_view text, std::size_t open, std::string* why)
{
    const std::size_t close = text.find(')');
    if (close == std::string_view::npos)
        return Fail(why, "no closing \")\"");
    if (close + 1 != text.size())
        return Fail(why, Quoted(text.substr(close + 1)) + At(close + 1) + " follows the closing \")\"");
    std::vector<CToken> values = SplitValues(text.substr(open + 1, close - open - 1), open + 1);
    // The space form writes "/" before alpha: R G B / A.
    if (values.size() == 5 && values[3].text == "/")
        values.erase(values.begin() + 3);
    else if (values.size() == 4 && values[3].text.starts_with('/'))
        return Fail(why, "a value is missing" + At(values[3].offset + 1));
    // A "/" in its proper place is gone by now. In "1/2 3" it is still there, and without this
    // test the four tokens would pass the count below.
    for (const CToken& value : values)
        if (value.text == "/")
            return Fail(why, "\"/\"" + At(value.offset) + " goes only before alpha: rgb(R G B / A)");
    if (values.size() != 3 && values.size() != 4)
        return Fail(why, std::string(text.substr(0, open)) +
                             "() takes 3 values (red, green, blue) or 4 (and alpha), not " +
                             std::to_string(values.size()));
    // In the order typed: red, green, blue, alpha. Alpha starts at 255, so three values give an
    // opaque colour.
    std::uint8_t channel[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto c = ParseChannel(values[i], i == 3, why);
        if (!c)
            return std::nullopt;
        channel[i] = *c;
    }
    return MakeARGB(channel[3], channel[0], channel[1], channel[2]);
}

// Gives no reason on failure, because the text may still be bare hex digits.
std::optional<ARGB> NamedColour(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), Lower);
    // This is a found colour although its value is 0, so callers must test the optional and not
    // the value.
    if (lower == "transparent")
        return 0x00000000u;
    const auto* it = std::lower_bound(std::begin(kNamedColours), std::end(kNamedColours), lower,
                                      [](const CNamedColour& c, const std::string& n) { return c.name < n; });
    // lower_bound finds the first name not less than the key, which may be another name: "grape"
    // lands on "gray".
    if (it != std::end(kNamedColours) && it->name == lower)
        return it->value;
    return std::nullopt;
}

}  // namespace

std::optional<ARGB> ParseColorArgument(std::string_view text, std::string* why)
{
    if (text.empty())
        return Fail(why, "the colour is empty");
    if (text.front() == '#')
        return ParseHex(text.substr(1), 1, true, why);
    for (std::string_view function : {"rgba(", "rgb("})
        if (StartsWithNoCase(text, function))
            return ParseFunction(text, function.size() - 1, why);
    if (const auto named = NamedColour(text))
        return named;
    // An empty text, for which all_of would be true, was refused above. A word of hex letters
    // counts as digits: "facade" is a colour, and "bad" is refused for its length.
    if (std::all_of(text.begin(), text.end(), [](char c) { return HexDigit(c) >= 0; }))
        return ParseHex(text, 0, false, why);
    return Fail(why, "unknown colour name");
}

std::string ColourErrorMessage(std::string_view text)
{
    std::string why;
    // Parses the refused text again just for the reason, so callers need not have kept it.
    ParseColorArgument(text, &why);
    return "not a colour: " + Quoted(text) + (why.empty() ? "" : ": " + why) + "; use " + std::string(kColourForms);
}

// Returns at least one part, an empty one for an empty `s`, so callers may use back() at once. The
// parts are views into the text of `s` and must not outlive it.
std::vector<std::string_view> SplitColourList(std::string_view s)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // Stays at 0 or above, because a ")" with nothing open is ignored. After an unclosed "(" the
    // commas no longer split.
    int depth = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '(')
            ++depth;
        else if (s[i] == ')' && depth > 0)
            --depth;
        else if (s[i] == ',' && depth == 0) {
            parts.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    parts.push_back(s.substr(start));
    return parts;
}

}  // namespace vitrelle

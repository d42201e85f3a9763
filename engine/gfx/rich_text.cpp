// SPDX-License-Identifier: MIT
#include "gfx/rich_text.h"

#include "gfx/colour_glyphs.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace vitrelle::gfx {

namespace {

// Our own tags become characters no text uses (the last private use plane's end) before Pango
// parses the rest, so that their places come out of the parse in the text's own positions.
enum Marker : char32_t {
    // MarkerAt tests a range from the first to the last of these, so they have to stay
    // consecutive. Their UTF-8 forms share the bytes F4 8F BF and differ in the last one, B0 to
    // B5.
    kTcyOpen = 0x10FFF0,
    kTcyClose,
    kRubyOpen,
    kRtOpen,
    kRtClose,
    kRubyClose,
};
// Length of a marker in UTF-8; BuildWholeLine takes this much off an offset for each marker before
// it.
constexpr std::size_t kMarkerBytes = 4;
// Starts and ends the range of a wrapped piece before the line's markup (see RichPiece).
constexpr char32_t kPieceMark = 0x10FFF8;

// Writes the four-byte form alone, so `c` has to be 0x10000 or above.
std::string MarkerUtf8(char32_t c)
{
    return {char(0xF0 | (c >> 18)), char(0x80 | ((c >> 12) & 0x3F)), char(0x80 | ((c >> 6) & 0x3F)),
            char(0x80 | (c & 0x3F))};
}

// The marker whose UTF-8 starts at text[i], or 0.
char32_t MarkerAt(std::string_view text, std::size_t i)
{
    if (i + kMarkerBytes > text.size() || std::uint8_t(text[i]) != 0xF4 || std::uint8_t(text[i + 1]) != 0x8F ||
        std::uint8_t(text[i + 2]) != 0xBF)
        return 0;
    // The three bytes tested above fix the high bits, and the last byte gives the low six: B0
    // makes 0x10FFF0. The piece mark, 0x10FFF8, shares those bytes but lies past kRubyClose and
    // gives 0.
    const char32_t c = 0x10FFC0 | (std::uint8_t(text[i + 3]) & 0x3F);
    return c >= kTcyOpen && c <= kRubyClose ? c : 0;
}

constexpr std::array<std::string_view, 11> kPangoTags = {"markup", "span", "b",     "big", "i", "s",
                                                         "sub",    "sup",  "small", "tt",  "u"};

bool IsNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == ':' || c == '.';
}

// 1-based column of byte `i`: characters before it, plus one.
int ColumnOf(std::string_view s, std::size_t i)
{
    // UTF-8 continuation bytes (10xxxxxx) are not counted: after one three-byte character, byte 3
    // is column 2.
    int column = 1;
    for (std::size_t k = 0; k < i && k < s.size(); ++k)
        if ((std::uint8_t(s[k]) & 0xC0) != 0x80)
            ++column;
    return column;
}

// Pango's message without the place it gives in its own terms (we give the user's).
std::string WithoutPangoPlace(std::string message)
{
    if (message.rfind("Error on line ", 0) == 0)
        if (const auto colon = message.find(": "); colon != std::string::npos)
            message.erase(0, colon + 2);
    if (const auto place = message.find(" on line "); place != std::string::npos) {
        // Skips the 9 bytes of " on line " and then everything up to the next separator, which
        // stays in the message.
        auto end = place + 9;
        while (end < message.size() && message[end] != ';' && message[end] != ':' && message[end] != ',')
            ++end;
        message.erase(place, end - place);
    }
    return message;
}

// Gives nothing when Pango accepts the markup and the reason when it does not. The text and
// attributes are not asked for, so the error is the one thing to free.
std::optional<std::string> PangoRefuses(const std::string& markup)
{
    GError* error = nullptr;
    if (pango_parse_markup(markup.c_str(), int(markup.size()), 0, nullptr, nullptr, nullptr, &error))
        return std::nullopt;
    std::string message = error != nullptr ? WithoutPangoPlace(error->message) : "markup Pango cannot read";
    if (error != nullptr)
        g_error_free(error);
    return message;
}

// Takes the name without its & and ;. For a number such as #x41 it checks the form alone; whether
// the character is allowed is left to PangoRefuses in ScanMarkup.
bool KnownEntity(std::string_view name)
{
    if (name == "amp" || name == "lt" || name == "gt" || name == "quot" || name == "apos")
        return true;
    if (name.size() < 2 || name[0] != '#')
        return false;
    const bool hex = name[1] == 'x';
    const std::string_view digits = name.substr(hex ? 2 : 1);
    if (digits.empty() || digits.size() > 6)
        return false;
    return std::all_of(digits.begin(), digits.end(), [hex](char c) {
        return (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
    });
}

struct COpenTag {
    std::string name;
    int column;
    bool hasReading = false;  // a <ruby> whose <rt> came
};

// Checks the structure of `line` and puts markers in place of our own tags, for Pango to parse.
std::optional<CMarkupProblem> ScanMarkup(std::string_view line, std::string& forPango)
{
    forPango.clear();
    // The open tags, innermost last. A closing tag has to match the last one, which keeps our tags
    // and Pango's properly nested in each other.
    std::vector<COpenTag> open;
    auto problem = [&](std::size_t at, std::string message) {
        return std::optional<CMarkupProblem>(CMarkupProblem{ColumnOf(line, at), std::move(message)});
    };
    // Looks through the whole stack, so a <b> in between does not hide an outer <tcy> or <ruby>.
    auto inside = [&](std::string_view name) {
        return std::any_of(open.begin(), open.end(), [&](const COpenTag& t) { return t.name == name; });
    };
    for (std::size_t i = 0; i < line.size();) {
        if (MarkerAt(line, i) != 0) {
            forPango += "\xEF\xBF\xBD";  // a marker typed in: not ours to read
            i += kMarkerBytes;
            continue;
        }
        if (line[i] == '&') {
            // The longest entity KnownEntity accepts, like &#x10FFFF;, has its semicolon 9 bytes
            // on. The limit of 12 keeps a stray & from being paired with a semicolon far along the
            // line.
            const std::size_t semicolon = line.find(';', i);
            if (semicolon == std::string_view::npos || semicolon - i > 12)
                return problem(i, "a lone & (write &amp;)");
            const std::string_view name = line.substr(i + 1, semicolon - i - 1);
            if (!KnownEntity(name))
                return problem(i, "unknown entity &" + std::string(name) + ";");
            // A well-formed number can still name a character that markup may not hold, such as
            // &#0;. Trying it alone puts the message at its own column.
            if (name[0] == '#')
                if (auto refused = PangoRefuses(std::string(line.substr(i, semicolon + 1 - i))))
                    return problem(i, *refused);
            forPango.append(line.substr(i, semicolon + 1 - i));
            i = semicolon + 1;
            continue;
        }
        if (line[i] != '<') {
            forPango += line[i++];
            continue;
        }
        // A > inside a quoted attribute value does not end the tag, so the scan remembers which
        // quote character is open and waits for the same one.
        std::size_t end = i + 1;
        char quote = 0;
        while (end < line.size() && (quote != 0 || line[end] != '>')) {
            if (quote == 0 && (line[end] == '"' || line[end] == '\''))
                quote = line[end];
            else if (quote != 0 && line[end] == quote)
                quote = 0;
            ++end;
        }
        if (end >= line.size())
            return problem(i, "unfinished tag (a < without its >; write &lt; for the character)");
        const std::string_view inner = line.substr(i + 1, end - i - 1);
        const bool closing = !inner.empty() && inner[0] == '/';
        const bool empty = !closing && !inner.empty() && inner.back() == '/';
        // The name starts after the slash of a closing tag. For "span size='x'" the name is "span"
        // and the rest " size='x'"; for "/b" the name is "b" and the rest is empty.
        std::size_t nameEnd = closing ? 1 : 0;
        while (nameEnd < inner.size() && IsNameChar(inner[nameEnd]))
            ++nameEnd;
        const std::string name(inner.substr(closing ? 1 : 0, nameEnd - (closing ? 1 : 0)));
        std::string_view rest = inner.substr(nameEnd);
        if (empty)
            rest.remove_suffix(1);
        if (name.empty())
            return problem(i, "a tag without a name (write &lt; for the character <)");
        const bool ours = name == "tcy" || name == "ruby" || name == "rt";
        if (!ours && std::find(kPangoTags.begin(), kPangoTags.end(), name) == kPangoTags.end())
            return problem(i, "unknown tag <" + name + ">");
        // Pango never sees our own tags, so attributes on them have to be refused here.
        if (ours && rest.find_first_not_of(" \t") != std::string_view::npos)
            return problem(i, "<" + name + "> takes no attributes");
        if (closing) {
            // In "<b><tcy>12</b>" the </b> at column 11 meets <tcy> on top of the stack, and the
            // message names column 4, where <tcy> opened.
            if (open.empty())
                return problem(i, "</" + name + "> closes no open tag");
            if (open.back().name != name)
                return problem(i, "</" + name + "> does not close <" + open.back().name + "> (opened at column " +
                                      std::to_string(open.back().column) + ")");
            if (name == "ruby" && !open.back().hasReading)
                return problem(i, "<ruby> without <rt>");
            open.pop_back();
        } else if (empty) {
            // An empty Pango tag goes through without being put on the stack, since no closing tag
            // will follow it.
            if (ours)
                return problem(i, "<" + name + "/> is empty: it needs text and a closing </" + name + ">");
        } else {
            // Units may not nest or overlap, because BuildWholeLine replaces the whole of each one
            // by a single object character. An <rt> stands inside a <ruby>, so the ruby test
            // covers it too.
            if (name == "tcy" && inside("tcy"))
                return problem(i, "<tcy> inside <tcy>");
            if (name == "tcy" && inside("ruby"))
                return problem(i, "<tcy> inside <ruby>");
            if (name == "ruby" && inside("tcy"))
                return problem(i, "<ruby> inside <tcy>");
            if (name == "ruby" && inside("ruby"))
                return problem(i, "<ruby> inside <ruby>");
            if (name == "rt") {
                // The <ruby> has to be the innermost open tag: <ruby><b><rt> is refused.
                // BuildWholeLine counts on the order of ruby, rt, end of rt, end of ruby when it
                // takes the places off its stack.
                if (open.empty() || open.back().name != "ruby")
                    return problem(i, "<rt> outside <ruby>");
                if (open.back().hasReading)
                    return problem(i, "a second <rt> in one <ruby>");
                open.back().hasReading = true;
            }
            open.push_back({name, ColumnOf(line, i)});
        }
        // Opening and closing tags both leave a marker, which Pango carries through as ordinary
        // text, so the attributes it returns count the markers' bytes as well.
        if (ours) {
            const char32_t marker = name == "tcy"    ? (closing ? kTcyClose : kTcyOpen)
                                    : name == "ruby" ? (closing ? kRubyClose : kRubyOpen)
                                                     : (closing ? kRtClose : kRtOpen);
            forPango += MarkerUtf8(marker);
        } else {
            // Pango's own tags: their attributes are checked one tag at a time, so that a bad
            // one is reported where it is.
            if (!closing)
                if (auto refused = PangoRefuses(std::string(line.substr(i, end + 1 - i)) +
                                                (empty ? std::string() : "</" + name + ">")))
                    return problem(i, *refused);
            forPango.append(line.substr(i, end + 1 - i));
        }
        i = end + 1;
    }
    // With several tags left open, the innermost is the one reported.
    if (!open.empty())
        return CMarkupProblem{open.back().column, "unclosed <" + open.back().name + ">"};
    return std::nullopt;
}

// Moves the attributes of `attrs` by a monotone map of byte offsets.
template <typename Map>
void MapIndices(PangoAttrList* attrs, Map map)
{
    // The filter serves as a walk over the list: the callback edits each attribute and returns
    // FALSE, so none is taken out. The map has to be monotone because Pango keeps the list sorted
    // by start index.
    pango_attr_list_filter(
        attrs,
        [](PangoAttribute* attr, gpointer data) -> gboolean {
            const Map& f = *static_cast<const Map*>(data);
            // The value for "to the end of the text" is no real offset and has to stay as it is,
            // or the attribute would stop at some arbitrary byte. The flag given to the map tells
            // an end from a start.
            if (attr->start_index != PANGO_ATTR_INDEX_TO_TEXT_END)
                attr->start_index = f(attr->start_index, false);
            if (attr->end_index != PANGO_ATTR_INDEX_TO_TEXT_END)
                attr->end_index = f(attr->end_index, true);
            return FALSE;
        },
        &map);
}

enum class CUnitKind { Tcy, Ruby };

// Offsets are into the text without markers. A Tcy unit has no reading and sets both reading
// fields to its end.
struct CUnit {
    CUnitKind kind;
    std::size_t start, end;    // bytes of the whole unit in the text
    std::size_t readingStart;  // ruby: where the reading starts (the base ends)
    std::size_t readingEnd;
};

// What the shape attribute of a cell or ruby unit draws, in layout space relative to the point
// Pango gives (the unit's start on the baseline).
struct CShapeUnit {
    CUnitKind kind;
    LayoutPtr base;     // the cell's text (horizontal), or the ruby's base
    LayoutPtr reading;  // the ruby's reading at half size
    // In Pango units with y counted from the baseline, so the top is negative; it is the room the
    // line keeps for the unit.
    PangoRectangle logical;
    double em = 0;  // pixels: the width a cell's text is compressed to
    // Where the top left of each ruby layout goes, in pixels from the unit's start on the
    // baseline; cells leave these at 0.
    double baseX = 0, baseY = 0, readingX = 0, readingY = 0;
};
using ShapeUnitPtr = std::shared_ptr<const CShapeUnit>;

// Pango calls this when it copies the attribute. The new pointer shares the same unit, so the
// layouts are not built again, and FreeUnit drops one share. UnitHasColourGlyphs also knows our
// shapes by this function's address.
gpointer CopyUnit(gconstpointer data)
{
    return new ShapeUnitPtr(*static_cast<const ShapeUnitPtr*>(data));
}

void FreeUnit(gpointer data)
{
    delete static_cast<ShapeUnitPtr*>(data);
}

// Sizes in points are turned into pixels at 96 per inch: 12 pt gives 16. An absolute size is in
// pixels already.
double PixelSize(const PangoFontDescription* desc)
{
    const double size = double(pango_font_description_get_size(desc)) / PANGO_SCALE;
    return pango_font_description_get_size_is_absolute(desc) ? size : size * 96.0 / 72.0;
}

// The text goes in by length, as a view into the line has no terminating null. No attributes are
// set, so colours or underlines inside a unit do not come along.
LayoutPtr PlainLayout(PangoContext* context, std::string_view text, const PangoFontDescription* desc)
{
    LayoutPtr layout(pango_layout_new(context));
    pango_layout_set_text(layout.get(), text.data(), int(text.size()));
    pango_layout_set_font_description(layout.get(), desc);
    return layout;
}

// Measures and lays out one unit. The offsets in `u` refer to `text` as it stands, so this has to
// run before the unit's bytes are replaced in the line.
ShapeUnitPtr MakeUnit(const CRichLineRequest& r, const CUnit& u, std::string_view text,
                      const PangoFontDescription* desc)
{
    auto unit = std::make_shared<CShapeUnit>();
    unit->kind = u.kind;
    PangoRectangle logical;
    if (u.kind == CUnitKind::Tcy) {
        // One cell of the column: as long as a full-width character and as thick as the line.
        LayoutPtr cell = PlainLayout(r.lineContext, "\xE5\x9B\xBD", desc);  // 国
        pango_layout_get_extents(cell.get(), nullptr, &logical);
        const int baseline = pango_layout_get_baseline(cell.get());
        // Moves the origin from the layout's top to its baseline: a box from y = 0 with its
        // baseline at 900 starts at -900.
        unit->logical = {0, logical.y - baseline, logical.width, logical.height};
        unit->em = PixelSize(desc);
        // The horizontal context sets the text as an ordinary row; RenderUnit then turns it to
        // stand upright in the column.
        unit->base = PlainLayout(r.horizontalContext, text.substr(u.start, u.end - u.start), desc);
        return unit;
    }
    unit->base = PlainLayout(r.lineContext, text.substr(u.start, u.readingStart - u.start), desc);
    FontDescriptionPtr half(pango_font_description_copy(desc));
    // Set as an absolute size whatever unit the base uses: a base of 12 pt is 16 pixels, so the
    // reading gets 8.
    pango_font_description_set_absolute_size(half.get(), PixelSize(desc) / 2 * PANGO_SCALE);
    unit->reading = PlainLayout(r.lineContext, text.substr(u.readingStart, u.readingEnd - u.readingStart), half.get());
    PangoRectangle baseBox;
    PangoRectangle readingBox;
    pango_layout_get_extents(unit->base.get(), nullptr, &baseBox);
    pango_layout_get_extents(unit->reading.get(), nullptr, &readingBox);
    const int baseline = pango_layout_get_baseline(unit->base.get());
    // The wider of the two sets the unit's width and the other is centred in it: a base of 40
    // pixels under a reading of 60 starts 10 pixels in.
    const int width = std::max(baseBox.width, readingBox.width);
    // The reading sits on the base's line box, on the side above the baseline: over the line in
    // horizontal writing, right of the column in vertical writing (the layout turned clockwise).
    unit->logical = {0, -baseline - readingBox.height, width, baseBox.height + readingBox.height};
    unit->baseX = double((width - baseBox.width) / 2 - baseBox.x) / PANGO_SCALE;
    // Pango's cairo calls place a layout by its top, so the base goes up by its baseline. With a
    // baseline of 14 and a reading 10 high, the reading runs from -24 to -14, right on top of the
    // base.
    unit->baseY = double(-baseline) / PANGO_SCALE;
    unit->readingX = double((width - readingBox.width) / 2 - readingBox.x) / PANGO_SCALE;
    unit->readingY = double(-baseline - readingBox.height - readingBox.y) / PANGO_SCALE;
    return unit;
}

// Draws at the origin, so callers translate first. With `path` set, the outlines are just added to
// the current path and nothing is painted.
void ShowOrPath(cairo_t* cr, PangoLayout* layout, bool path)
{
    cairo_move_to(cr, 0, 0);
    if (path)
        pango_cairo_layout_path(cr, layout);
    else
        pango_cairo_show_layout(cr, layout);
}

// Pango calls this for each shape attribute, with the current point at the shape's start on the
// baseline. It saves and restores the cairo state around the call, so the translations made here
// need not be undone.
void RenderUnit(cairo_t* cr, PangoAttrShape* attr, gboolean doPath, gpointer)
{
    if (attr->data == nullptr)
        return;
    const CShapeUnit& unit = **static_cast<const ShapeUnitPtr*>(attr->data);
    double x = 0;
    double y = 0;
    // Read before anything moves, since ShowOrPath sets the current point anew.
    cairo_get_current_point(cr, &x, &y);
    cairo_translate(cr, x, y);
    if (unit.kind == CUnitKind::Ruby) {
        // The reading's offset counts from the unit's start, not from the base, so the base's
        // translation is undone first. Cairo's path is not part of the saved state, so outlines
        // added here outlast the restore.
        cairo_save(cr);
        cairo_translate(cr, unit.baseX, unit.baseY);
        ShowOrPath(cr, unit.base.get(), doPath);
        cairo_restore(cr);
        cairo_translate(cr, unit.readingX, unit.readingY);
        ShowOrPath(cr, unit.reading.get(), doPath);
        return;
    }
    // Upright across the cell: the column's quarter turn undone about the cell's centre, the text
    // compressed to the cell's width when wider.
    const PangoRectangle& cell = unit.logical;
    // Puts the origin at the centre of the cell, so that the turn and the compression both work
    // about that point.
    cairo_translate(cr, (cell.x + cell.width / 2.0) / PANGO_SCALE, (cell.y + cell.height / 2.0) / PANGO_SCALE);
    cairo_rotate(cr, -std::numbers::pi / 2);
    PangoRectangle box;
    pango_layout_get_extents(unit.base.get(), nullptr, &box);
    const double width = double(box.width) / PANGO_SCALE;
    // Text 24 pixels wide in a cell of 16 is scaled by 2/3 along its own direction and keeps its
    // height. The test on `em` keeps out a scale of 0, which cairo treats as an error.
    if (width > unit.em && unit.em > 0)
        cairo_scale(cr, unit.em / width, 1);
    // Brings the text's centre to the origin. It comes after the scale, so the box's own unscaled
    // measures are the right ones.
    cairo_translate(cr, -(box.x + box.width / 2.0) / PANGO_SCALE, -(box.y + box.height / 2.0) / PANGO_SCALE);
    ShowOrPath(cr, unit.base.get(), doPath);
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsBang(char c)
{
    return c == '!' || c == '?';
}

// Whether `c` next to a run makes it part of a longer Latin token (a word, "mp3", "3.14",
// "2024-01"), which stays as it is.
bool JoinsToken(char c, bool digitRun)
{
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    // Punctuation joins digits but not bangs: the 3 of "3.14" is no cell, while "!!" before a
    // comma still is. Bytes of non-ASCII characters join nothing, so digits between Japanese
    // characters stand alone.
    return letter || (digitRun && (c == '.' || c == ',' || c == ':' || c == '/' || c == '-'));
}

// Runs of up to `digits` half-width digits, and the pairs !! !? ?! ??, outside `taken` and not
// part of a longer Latin token.
void FindCells(std::string_view text, int digits, std::vector<CUnit>& units)
{
    // A copy of the units marked by hand, as `units` grows below. Runs found here need no test
    // against each other, because the scan goes on from the end of each.
    const std::vector<CUnit> taken = units;
    auto free = [&](std::size_t from, std::size_t to) {
        return std::none_of(taken.begin(), taken.end(), [&](const CUnit& u) { return from < u.end && u.start < to; });
    };
    for (std::size_t i = 0; i < text.size();) {
        const bool digit = IsDigit(text[i]);
        if (!digit && !IsBang(text[i])) {
            ++i;
            continue;
        }
        std::size_t j = i;
        // Takes the whole run before judging its length. With `digits` = 2, "25" becomes a cell
        // and "2024" is left alone rather than cut into two.
        while (j < text.size() && (digit ? IsDigit(text[j]) : IsBang(text[j])))
            ++j;
        const std::size_t n = j - i;
        // The start and the end of the text count as free neighbours.
        const bool alone =
            (i == 0 || !JoinsToken(text[i - 1], digit)) && (j == text.size() || !JoinsToken(text[j], digit));
        if ((digit ? n <= std::size_t(digits) : n == 2) && alone && free(i, j))
            units.push_back({CUnitKind::Tcy, i, j, j, j});
        i = j;
    }
}

// A wrapped piece's line and range, when `utf8` is one.
bool ReadPiece(std::string_view utf8, std::string_view& line, std::size_t& from, std::size_t& to)
{
    // Reads what RichPiece wrote: the mark, two decimal numbers with a comma between, the mark
    // again, then the line. On false the outputs may be partly set and are not to be used.
    const std::string mark = MarkerUtf8(kPieceMark);
    if (!utf8.starts_with(mark))
        return false;
    const std::size_t end = utf8.find(mark, mark.size());
    // A comma found past the second mark belongs to the line itself, so the range has none and is
    // refused.
    const std::size_t comma = utf8.find(',', mark.size());
    if (end == std::string_view::npos || comma == std::string_view::npos || comma > end)
        return false;
    auto number = [](std::string_view digits, std::size_t& value) {
        // The number has to take up all the characters given; an empty, overflowing or trailing
        // part fails.
        const auto [rest, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        return error == std::errc() && rest == digits.data() + digits.size();
    };
    line = utf8.substr(end + mark.size());
    return number(utf8.substr(mark.size(), comma - mark.size()), from) &&
           number(utf8.substr(comma + 1, end - comma - 1), to) && from <= to;
}

}  // namespace

// The range counts UTF-8 bytes of the text BuildWholeLine makes, without tags and with each unit
// as one three-byte character, not characters of `line`. For 3 and 12 the result is the mark,
// "3,12", the mark and the line.
std::u16string RichPiece(std::u16string_view line, std::size_t from, std::size_t to)
{
    const std::u16string mark = u"\U0010FFF8";
    std::u16string piece = mark;
    for (const char c : std::to_string(from) + "," + std::to_string(to))
        piece += char16_t(c);
    return piece + mark + std::u16string(line);
}

std::optional<CMarkupProblem> CheckLineMarkup(std::string_view line)
{
    std::string forPango;
    if (auto problem = ScanMarkup(line, forPango))
        return problem;
    // A last check of the whole, after each tag was checked alone. Pango's own position refers to
    // the text with markers in it and not to the user's line, so column 1 is given.
    if (auto refused = PangoRefuses(forPango))
        return CMarkupProblem{1, *refused};
    return std::nullopt;
}

namespace {

// The text and attributes of a whole line (no wrapped piece).
CRichLine BuildWholeLine(const CRichLineRequest& r)
{
    CRichLine line;
    std::vector<CUnit> units;
    char* parsed = nullptr;
    PangoAttrList* parsedAttrs = nullptr;
    std::string forPango;
    // Pango is asked only when the scan found no problem. If either refuses, or markup is off, the
    // line is shown as typed, tags included.
    if (r.markup && !ScanMarkup(r.utf8, forPango) &&
        pango_parse_markup(forPango.c_str(), int(forPango.size()), 0, &parsedAttrs, &parsed, nullptr, nullptr)) {
        line.attrs.reset(parsedAttrs);
        // A view into Pango's buffer, which therefore is freed only after the loop.
        const std::string_view marked(parsed);
        // The markers out, their places kept; the attributes move with the text.
        std::vector<std::size_t> removedAt;
        // A stack of places in the text built so far. A <tcy> leaves one entry; a <ruby> leaves
        // three by the time it closes: its start, the reading's start and the reading's end.
        std::vector<std::size_t> opened;
        for (std::size_t i = 0; i < marked.size();) {
            const char32_t marker = MarkerAt(marked, i);
            if (marker == 0) {
                line.text += marked[i++];
                continue;
            }
            // A place in the marked text, unlike those in `opened`. The list grows in rising
            // order, which the binary search below needs.
            removedAt.push_back(i);
            const std::size_t here = line.text.size();
            switch (marker) {
                case kTcyOpen:
                case kRubyOpen:
                    opened.push_back(here);
                    break;
                case kRtOpen:
                case kRtClose:
                    opened.push_back(here);
                    break;
                case kTcyClose:
                    // In a horizontal line the tag has no effect beyond vanishing: its text stays
                    // in the line as ordinary characters.
                    if (r.vertical && !opened.empty())
                        units.push_back({CUnitKind::Tcy, opened.back(), here, here, here});
                    if (!opened.empty())
                        opened.pop_back();
                    break;
                case kRubyClose:
                    // The places come off in reverse. With a three-byte base and a three-byte
                    // reading, the unit is 0 to 6 and its reading 3 to 6.
                    if (opened.size() >= 3) {
                        const std::size_t readingEnd = opened.back();
                        opened.pop_back();
                        const std::size_t readingStart = opened.back();
                        opened.pop_back();
                        units.push_back({CUnitKind::Ruby, opened.back(), here, readingStart, readingEnd});
                        opened.pop_back();
                    }
                    break;
                default:
                    break;
            }
            i += kMarkerBytes;
        }
        g_free(parsed);
        // Takes off four bytes for each marker before the offset. For <tcy>12</tcy> the markers
        // stand at 0 and 6, so an attribute over 4 to 6 moves to 0 to 2; the marker at 6 itself is
        // not counted.
        MapIndices(line.attrs.get(), [&removedAt](guint index, bool) {
            const auto before = std::lower_bound(removedAt.begin(), removedAt.end(), std::size_t(index));
            return guint(index - kMarkerBytes * std::size_t(before - removedAt.begin()));
        });
    } else {
        line.text = r.utf8;
    }
    // Runs after the tags are read, so that the units marked by hand are known and come first.
    if (r.vertical && r.tcyDigits > 0)
        FindCells(line.text, r.tcyDigits, units);
    if (units.empty())
        return line;
    if (!line.attrs)
        line.attrs.reset(pango_attr_list_new());
    // From the last unit to the first, so that the places of those still to come stay as they are.
    std::sort(units.begin(), units.end(), [](const CUnit& a, const CUnit& b) { return a.start > b.start; });
    for (const CUnit& u : units) {
        // A unit without text, as from <tcy></tcy>, has nothing to draw and gets no object
        // character.
        if (u.end <= u.start)
            continue;
        FontDescriptionPtr desc(pango_font_description_copy(r.font));
        {
            PangoAttrIterator* it = pango_attr_list_get_iterator(line.attrs.get());
            // Finds the stretch of attributes holding the unit's first byte and lays its font
            // settings over the line's font. The whole unit uses that font, even if a tag inside
            // it changes the font further on.
            do {
                int from = 0;
                int to = 0;
                pango_attr_iterator_range(it, &from, &to);
                if (std::size_t(from) <= u.start && u.start < std::size_t(to)) {
                    pango_attr_iterator_get_font(it, desc.get(), nullptr, nullptr);
                    break;
                }
            } while (pango_attr_iterator_next(it));
            pango_attr_iterator_destroy(it);
        }
        const ShapeUnitPtr unit = MakeUnit(r, u, line.text, desc.get());
        constexpr std::string_view kObject = "\xEF\xBF\xBC";  // U+FFFC
        // The unit's text leaves the line here and lives on in the layouts MakeUnit built; the
        // object character gives the shape attribute something to sit on.
        line.text.replace(u.start, u.end - u.start, kObject);
        const std::size_t a = u.start;
        const std::size_t b = u.end;
        // Moves offsets past the replaced text. With a = 3, b = 9 and three bytes put in, 12
        // becomes 9. Inside the unit a start falls back to 3 and an end goes on to 6, so an
        // attribute over part of the unit covers the whole object.
        MapIndices(line.attrs.get(), [a, b, k = kObject.size()](guint index, bool isEnd) -> guint {
            if (index <= a)
                return index;
            if (index < b)
                return guint(isEnd ? a + k : a);
            return guint(index - (b - a) + k);
        });
        // The attribute owns the new shared pointer and releases it through FreeUnit. It is made
        // after the offsets were moved, so its own range is already in terms of the new text.
        PangoAttribute* shape =
            pango_attr_shape_new_with_data(&unit->logical, &unit->logical, new ShapeUnitPtr(unit), CopyUnit, FreeUnit);
        shape->start_index = guint(a);
        shape->end_index = guint(a + kObject.size());
        // The list takes ownership of the attribute, so it is not freed here.
        pango_attr_list_change(line.attrs.get(), shape);
    }
    return line;
}

}  // namespace

CRichLine BuildRichLine(const CRichLineRequest& request)
{
    std::string_view whole;
    std::size_t from = 0;
    std::size_t to = 0;
    // Without markup the prefix is not looked for, and a string that does not read as a piece is
    // built as a whole line.
    if (!request.markup || !ReadPiece(request.utf8, whole, from, to))
        return BuildWholeLine(request);
    // A wrapped piece: the whole line laid out, then the piece's bytes and their attributes.
    CRichLineRequest line = request;
    line.utf8 = whole;
    // The whole line is built even for a short piece, so that a tag opened before the piece still
    // acts on it and the offsets mean the same for each piece of the line.
    CRichLine piece = BuildWholeLine(line);
    // Keeps the range inside the text: a range wholly past the end gives an empty piece, where
    // substr would otherwise throw.
    to = std::min(to, piece.text.size());
    from = std::min(from, to);
    piece.text = piece.text.substr(from, to - from);
    // Clamps the attributes to the piece and counts from its start. For 3 to 9, an attribute over
    // 0 to 6 becomes 0 to 3, and one over 12 to 15 shrinks to the empty range 6 to 6.
    if (piece.attrs)
        MapIndices(piece.attrs.get(),
                   [from, to](guint index, bool) { return guint(std::clamp(std::size_t(index), from, to) - from); });
    return piece;
}

bool UnitHasColourGlyphs(const PangoAttribute* attr)
{
    if (attr->klass->type != PANGO_ATTR_SHAPE)
        return false;
    const auto* shape = reinterpret_cast<const PangoAttrShape*>(attr);
    // The data may be read as a unit only if the shape was made here, which its copy function
    // shows; a shape from elsewhere may hold anything.
    if (shape->data == nullptr || shape->copy_func != CopyUnit)
        return false;
    const CShapeUnit& unit = **static_cast<const ShapeUnitPtr*>(shape->data);
    return (unit.base && HasColourGlyphs(unit.base.get())) || (unit.reading && HasColourGlyphs(unit.reading.get()));
}

// Has to be set on the context of the layout that is drawn; without a renderer Pango keeps the
// room for the units but draws nothing in it.
void InstallShapeRenderer(PangoContext* context)
{
    pango_cairo_context_set_shape_renderer(context, RenderUnit, nullptr, nullptr);
}

void RemoveColourAttributes(PangoAttrList* attrs)
{
    // Pango moves the attributes picked out into a new list that belongs to the caller, or returns
    // null when there were none. Fonts, shapes and the lines themselves stay in `attrs`, so the
    // layout keeps its measures.
    PangoAttrList* removed = pango_attr_list_filter(
        attrs,
        [](PangoAttribute* attr, gpointer) -> gboolean {
            switch (attr->klass->type) {
                case PANGO_ATTR_FOREGROUND:
                case PANGO_ATTR_BACKGROUND:
                case PANGO_ATTR_FOREGROUND_ALPHA:
                case PANGO_ATTR_BACKGROUND_ALPHA:
                case PANGO_ATTR_UNDERLINE_COLOR:
                case PANGO_ATTR_STRIKETHROUGH_COLOR:
                case PANGO_ATTR_OVERLINE_COLOR:
                    return TRUE;
                default:
                    return FALSE;
            }
        },
        nullptr);
    if (removed != nullptr)
        pango_attr_list_unref(removed);
}

}  // namespace vitrelle::gfx

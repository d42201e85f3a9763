// SPDX-License-Identifier: MIT
#include "cli_options.h"

#include "colour_argument.h"
#include "display_text.h"
#include "gradient_argument.h"
#include "option_values.h"
#include "passes.h"
#include "scaled_params.h"
#include "text/utf.h"

#include <sys/stat.h>

#include <charconv>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <vector>

namespace vitrelle {

// One option of the command line: its names, its help and what it does to the request.
struct CCommandLineOption {
    // Without the leading dashes: ParseCommandLine strips them before FindLong compares, and
    // UsageText puts them back.
    std::string_view longName;
    // 0 when the option has no short form. FindShort passes over such entries and UsageText fills
    // the gap with spaces.
    char shortName;
    std::string_view valueName;  // empty for a switch
    std::string_view help;
    // Returns an empty string on success, otherwise the message for the user. A switch is called
    // with an empty value. For an option that edits settings, ApplyProfile calls this a second
    // time with the same value, so it must assign and not add up or append.
    std::function<std::string(std::string_view value, CRenderRequest& request)> apply;
    // Only options with true here are recorded in editsAfterProfile. The others keep their value
    // outside the settings, where copying a profile in does not touch it, so they need no second
    // run.
    bool editsSettings = true;  // changes a field of the settings (and so overrides a profile)
};

namespace {

using namespace option_values;

// Lets one profile command through per command line. The same command may come twice, and then the
// later argument counts; a different one is refused. --help and --version set the action directly,
// so they replace a command given before them.
std::string SetAction(CRenderRequest& r, CRenderRequest::Action action, std::string_view argument)
{
    if (r.action != CRenderRequest::Action::Render && r.action != action)
        return "give one of --list-profiles, --export-profiles, --import-profiles and --delete-profile at a time";
    r.action = action;
    r.actionArgument = std::string(argument);
    // --list-profiles is the one command that passes no argument of its own, so an empty string is
    // an error for the rest. The action is already set by now, but the caller gives up on any
    // message.
    if (r.actionArgument.empty() && action != CRenderRequest::Action::ListProfiles)
        return "an empty file or profile name";
    return "";
}

// The table is built on the first call and never changes afterwards. FindLong, FindShort and
// editsAfterProfile hold pointers to its entries, which stay valid for that reason. The order of
// the entries is the order of the help.
const std::vector<CCommandLineOption>& Options()
{
    using R = CRenderRequest;
    static const std::vector<CCommandLineOption> options = {
        {"output", 'o', "FILE",
         "write the image to FILE (default vitrelle.png; - for standard output) in the format its"
         " extension names: .png, .webp, .jpg or .jpeg (no extension: PNG)",
         [](std::string_view v, R& r) {
             r.output = v;
             return r.output.empty() ? std::string("empty output name") : "";
         },
         false},
        {"text", 0, "TEXT", "the text to render (UTF-8; line breaks make lines)",
         [](std::string_view v, R& r) {
             // The last --text wins, and it also replaces a text given earlier as a plain
             // argument. The other way round is an error, because ParseCommandLine refuses a plain
             // argument once a text is set.
             r.text = std::string(v);
             return std::string();
         },
         false},
        {"text-file", 0, "FILE", "read the text from FILE (UTF-8; - for standard input)",
         [](std::string_view v, R& r) {
             // Only noted here. Whether a text was given as well is checked after the whole
             // command line has been read, so the order of the two does not matter.
             r.textFile = std::string(v);
             return std::string();
         },
         false},
        {"batch", 0, "",
         "one image per input line, all lines at once on every core; -o names the files: a %d or %04d in it "
         "becomes the line number, otherwise out.png -> out-01.png, out-02.png ...",
         [](std::string_view, R& r) {
             r.batch = true;
             return std::string();
         },
         false},
        {"font", 0, "NAME",
         "font family (default メイリオ; a family that is not installed gives the installed font"
         " that best suits Japanese sans-serif text, named on standard error)",
         [](std::string_view v, R& r) {
             // The settings hold the name as UTF-16. Bytes that are not valid UTF-8 give no value,
             // which must be tested before the name is looked at.
             auto name = FromUtf8(v);
             if (!name || name->empty())
                 return std::string("the font name must be non-empty UTF-8");
             r.params->fontName = *name;
             // Tells a font the user asked for from the default one, which fontName alone cannot
             // do when both have the same name.
             r.fontGiven = true;
             return std::string();
         }},
        {"font-file", 0, "FILE",
         "render with the font in FILE (TrueType, OpenType ...), installed or not: its family,"
         " unless --font names another installed family",
         [](std::string_view v, R& r) {
             r.fontFile = std::string(v);
             return v.empty() ? std::string("empty font file name") : "";
         },
         false},
        {"size", 0, "POINTS", "font size in points (default 32)",
         [](std::string_view v, R& r) {
             const auto f = ParseFloat(v);
             if (!f || *f <= 0)
                 return "the size must be a positive number of points, not " + Quote(v);
             r.params->fontSize = *f;
             return std::string();
         }},
        {"scale", 0, "N",
         "draw the whole design N times larger (1 to 4, fractions allowed: 1.5): font, outlines, shadows,"
         " margins, wrap width, canvas size and tiled textures (default 1)",
         [](std::string_view v, R& r) {
             const auto f = ParseRenderScale(v);
             if (!f)
                 return "the scale must be a number from 1 to 4 (such as 2 or 1.5), not " + Quote(v);
             // The scale lives in the request and not in the settings, so a profile applied later
             // leaves it as it is.
             r.scale = *f;
             return std::string();
         },
         false},
        {"bold", 0, "", "bold",
         [](std::string_view, R& r) {
             // This switch and the three after it only turn a style on. No option turns one off,
             // so bold that comes from a profile stays.
             r.params->bold = 1;
             return std::string();
         }},
        {"italic", 0, "", "italic",
         [](std::string_view, R& r) {
             r.params->italic = 1;
             return std::string();
         }},
        {"underline", 0, "", "underline",
         [](std::string_view, R& r) {
             r.params->underline = 1;
             return std::string();
         }},
        {"strikeout", 0, "", "strike-out",
         [](std::string_view, R& r) {
             r.params->strikeout = 1;
             return std::string();
         }},
        {"aspect", 0, "FACTOR", "horizontal stretch of the glyphs (default 1; 2 draws twice as wide)",
         [](std::string_view v, R& r) {
             const auto f = ParseFloat(v);
             if (!f || *f <= 0)
                 return "the aspect must be a positive number, not " + Quote(v);
             r.params->aspect = *f;
             return std::string();
         }},
        {"line-spacing", 0, "PERCENT", "line pitch in per cent of the tallest line (default 100)",
         [](std::string_view v, R& r) {
             const auto f = ParseFloat(v);
             if (!f)
                 return "the line spacing must be a number, not " + Quote(v);
             r.params->lineSpacing = *f;
             return std::string();
         }},
        {"letter-spacing", 0, "N",
         "extra space between characters in thousandths of an em, negative to tighten (default 0)",
         [](std::string_view v, R& r) {
             const auto i = ParseInt(v);
             // The same constants serve the test and the message, so the range the user is told
             // cannot drift from the range that is accepted.
             if (!i || *i < CVLExtraParams::kMinLetterSpacing || *i > CVLExtraParams::kMaxLetterSpacing)
                 return "the letter spacing must be a whole number of thousandths of an em from " +
                        std::to_string(CVLExtraParams::kMinLetterSpacing) + " to " +
                        std::to_string(CVLExtraParams::kMaxLetterSpacing) + ", not " + Quote(v);
             r.params->extra.letterSpacing = *i;
             return std::string();
         }},
        {"width", 0, "PX",
         "wrap lines longer than PX pixels (columns in vertical writing) into several; 0 does not wrap (default 0)",
         [](std::string_view v, R& r) {
             const auto i = ParseInt(v);
             if (!i || *i < 0 || *i > CVLExtraParams::kMaxWrapWidth)
                 return "the width must be a whole number of pixels from 0 to " +
                        std::to_string(CVLExtraParams::kMaxWrapWidth) + ", not " + Quote(v);
             r.params->extra.wrapWidth = *i;
             return std::string();
         }},
        {"wrap", 0, "HOW", "word|char: where wrapped lines break (default word)",
         [](std::string_view v, R& r) {
             // Choice gives the position of the matching entry, here 0 for word and 1 for char,
             // and that number is what the settings store. Reordering such a list changes the
             // meaning of the option.
             const auto i = Choice(v, {{"word"}, {"char"}});
             if (!i)
                 return "unknown wrapping " + Quote(v) + " (use word or char)";
             r.params->extra.wrapMode = *i;
             return std::string();
         }},
        {"canvas-size", 0, "WxH",
         "a canvas of W x H pixels with the text placed in it (see --place, --fit); 0x0 fits the canvas to the text "
         "(default 0x0)",
         [](std::string_view v, R& r) {
             // Either case of the letter separates the sides: 800x600 splits into 800 and 600.
             // With no separator both sides stay without a value, and the test below turns that
             // into the error message.
             const std::size_t x = v.find_first_of("xX");
             const auto w = x == std::string_view::npos ? std::nullopt : ParseInt(v.substr(0, x));
             const auto h = x == std::string_view::npos ? std::nullopt : ParseInt(v.substr(x + 1));
             const std::int32_t most = CVLExtraParams::kMaxCanvasSide;
             // Both sides are zero or neither is: 0x0 passes and means no fixed canvas, while
             // 800x0 is refused. The two missing-value tests come first because the others read
             // the numbers.
             if (!w || !h || *w < 0 || *h < 0 || *w > most || *h > most || ((*w == 0) != (*h == 0)))
                 return "the canvas size must be WIDTHxHEIGHT in whole pixels from 1 to " + std::to_string(most) +
                        " (or 0x0 for none), not " + Quote(v);
             r.params->extra.canvasWidth = *w;
             r.params->extra.canvasHeight = *h;
             return std::string();
         }},
        {"place", 0, "ANCHOR",
         "where the text goes on a --canvas-size canvas: top-left|top|top-right|left|center|right|bottom-left|bottom|"
         "bottom-right (default center)",
         [](std::string_view v, R& r) {
             // The nine places run row by row from the top left, so center is 4 and bottom-right
             // is 8. Spellings inside one pair of braces share a number.
             const auto i = Choice(v, {{"top-left"},
                                       {"top"},
                                       {"top-right"},
                                       {"left"},
                                       {"center", "centre"},
                                       {"right"},
                                       {"bottom-left"},
                                       {"bottom"},
                                       {"bottom-right"}});
             if (!i)
                 return "unknown place " + Quote(v) +
                        " (use top-left, top, top-right, left, center, right, bottom-left, bottom or bottom-right)";
             r.params->extra.place = *i;
             return std::string();
         }},
        {"fit", 0, "HOW",
         "none|shrink: whether text too large for the --canvas-size canvas is drawn smaller (default none)",
         [](std::string_view v, R& r) {
             const auto i = Choice(v, {{"none"}, {"shrink"}});
             if (!i)
                 return "unknown fit " + Quote(v) + " (use none or shrink)";
             r.params->extra.fit = *i;
             return std::string();
         }},
        {"align", 0, "WHERE", "left|center|right (default left)",
         [](std::string_view v, R& r) {
             // The extra words are other names for the same three positions: left, near and top
             // all store 0, and right, far and bottom all store 2.
             const auto i = Choice(v, {{"left", "near", "top"}, {"center", "centre"}, {"right", "far", "bottom"}});
             if (!i)
                 return "unknown alignment " + Quote(v) + " (use left, center or right)";
             r.params->alignment = *i;
             return std::string();
         }},
        {"vertical", 0, "", "vertical writing: each line a column, columns from right to left",
         [](std::string_view, R& r) {
             r.params->direction = CVLParams::kVertical;
             return std::string();
         }},
        {"tcy", 0, "N",
         "in vertical writing, set runs of up to N half-width digits and the pairs !! !? ?! ?? upright across one "
         "column cell; 0 sets none (default 0)",
         [](std::string_view v, R& r) {
             const auto i = ParseInt(v);
             if (!i || *i < 0 || *i > CVLExtraParams::kMaxTcyDigits)
                 return "the tate-chu-yoko digits must be a whole number from 0 to " +
                        std::to_string(CVLExtraParams::kMaxTcyDigits) + ", not " + Quote(v);
             r.params->extra.tcyDigits = *i;
             return std::string();
         }},
        {"markup", 0, "",
         "every line is Pango markup (span, b, i, u, s, sub, sup ...) with <tcy>...</tcy> and "
         "<ruby>BASE<rt>READING</rt></ruby>",
         [](std::string_view, R& r) {
             r.params->extra.markup = 1;
             return std::string();
         }},
        {"rotate", 0, "DEGREES", "rotation, clockwise (default 0)",
         [](std::string_view v, R& r) {
             const auto f = ParseFloat(v);
             if (!f)
                 return "the rotation must be a number of degrees, not " + Quote(v);
             r.params->rotation = *f;
             return std::string();
         }},
        {"style", 0, "STYLE", "plain|outline|outline2|shadow|shadow2 (default plain)",
         [](std::string_view v, R& r) {
             // The digits are second spellings that equal the position of their entry, so "3" and
             // "shadow" choose the same style. The names stand in the same order as kStyles in
             // IgnoredAlphaWarnings.
             const auto i =
                 Choice(v, {{"plain", "0"}, {"outline", "1"}, {"outline2", "2"}, {"shadow", "3"}, {"shadow2", "4"}});
             if (!i)
                 return "unknown style " + Quote(v) + " (use plain, outline, outline2, shadow or shadow2)";
             r.params->SetStyle(*i);
             return std::string();
         }},
        {"fill", 0, "FILL", "glyph fill (default #000000)",
         [](std::string_view v, R& r) { return ParseFillArgument(v, r.params->textFill); }},
        {"outline", 0, "COLOR[,WIDTH]", "outline colour and width in pixels (default #FFFFFF,1)",
         [](std::string_view v, R& r) {
             return ParseOutline(v, "--outline", r.params->outlineColor, r.params->outlineWidth);
         }},
        {"outline2", 0, "COLOR[,WIDTH]", "second outline, outside the first (default #000000,1)",
         [](std::string_view v, R& r) {
             return ParseOutline(v, "--outline2", r.params->outline2Color, r.params->outline2Width);
         }},
        {"outline-join", 0, "JOIN",
         "square|round: the outline's corners, from copies on a square grid or every point within the width "
         "(default square; round allows widths up to 512)",
         [](std::string_view v, R& r) { return ParseJoin(v, "--outline-join", r.params->extra.outlineJoin); }},
        {"outline2-join", 0, "JOIN", "square|round: the second outline's corners (default square)",
         [](std::string_view v, R& r) { return ParseJoin(v, "--outline2-join", r.params->extra.outline2Join); }},
        {"shadow", 0, "FILL", "shadow fill (default #FFFFFF)",
         [](std::string_view v, R& r) { return ParseFillArgument(v, r.params->shadowFill); }},
        {"shadow-offset", 0, "X,Y", "shadow offset in pixels (default 1,1)",
         [](std::string_view v, R& r) {
             return ParsePair(v, "--shadow-offset", r.params->shadowOffsetX, r.params->shadowOffsetY);
         }},
        {"shadow2", 0, "FILL", "second shadow fill (default #FFFFFF)",
         [](std::string_view v, R& r) { return ParseFillArgument(v, r.params->shadow2Fill); }},
        {"shadow2-offset", 0, "X,Y", "second shadow offset in pixels (default -1,-1)",
         [](std::string_view v, R& r) {
             return ParsePair(v, "--shadow2-offset", r.params->shadow2OffsetX, r.params->shadow2OffsetY);
         }},
        {"shadow-blur", 0, "R", "blur the shadow R pixels far: a Gaussian of sigma R/3; 0 keeps it hard (default 0)",
         [](std::string_view v, R& r) { return ParseBlurRadius(v, "--shadow-blur", r.params->extra.shadowBlur); }},
        {"shadow2-blur", 0, "R", "blur the second shadow R pixels far, as --shadow-blur (default 0)",
         [](std::string_view v, R& r) { return ParseBlurRadius(v, "--shadow2-blur", r.params->extra.shadow2Blur); }},
        {"glow", 0, "COLOR,RADIUS",
         "a glow beneath the text and its outlines: their shape in COLOR, blurred RADIUS pixels far (as "
         "--shadow-blur) at twice the opacity; a radius of 0 draws none (default none)",
         [](std::string_view v, R& r) {
             // A colour may hold commas itself, as in rgb(255,0,0), so the list is cut by the
             // colour-aware splitter and not by SplitComma. The value rgb(255,0,0),8 has to count
             // as two parts.
             const auto parts = SplitColourList(v);
             if (parts.size() != 2)
                 return "--glow must be COLOR,RADIUS, not " + Quote(v) + "; colours are " + std::string(kColourForms);
             const auto c = ParseColorArgument(parts[0]);
             if (!c)
                 return ColourErrorMessage(parts[0]);
             // The radius goes straight into the settings, while the colour waits until the radius
             // has been accepted. A bad radius therefore leaves the earlier glow colour in place.
             if (auto why = ParseBlurRadius(parts[1], "--glow radius", r.params->extra.glowRadius); !why.empty())
                 return why;
             r.params->extra.glowColor = *c;
             return std::string();
         }},
        {"canvas", 0, "FILL", "canvas fill (default #00000000, transparent)",
         [](std::string_view v, R& r) { return ParseFillArgument(v, r.params->canvasFill); }},
        {"margins", 0, "L,T,R,B", "margins in pixels, or one number for all four (default 0)",
         [](std::string_view v, R& r) {
             const auto parts = SplitComma(v);
             std::vector<std::int32_t> m;
             // A part that is not a whole number is left out of m, and the size test after the
             // loop notices the gap: 1,x,3,4 has four parts but only three numbers.
             for (auto part : parts)
                 if (auto i = ParseInt(part))
                     m.push_back(*i);
             if (m.size() != parts.size() || (m.size() != 1 && m.size() != 4))
                 return "the margins must be four whole numbers L,T,R,B or one number, not " + Quote(v);
             // One number stands for all four sides, so 8 becomes 8,8,8,8 and the assignments
             // below need no case of their own.
             if (m.size() == 1)
                 m.assign(4, m[0]);
             r.params->marginLeft = m[0];
             r.params->marginTop = m[1];
             r.params->marginRight = m[2];
             r.params->marginBottom = m[3];
             return std::string();
         }},
        {"quality", 0, "QUALITY",
         "sharp|smooth glyph edges on a transparent canvas (default smooth); a number 0-100 is the"
         " WebP or JPEG quality (WebP: lossy instead of lossless; JPEG: default 90)",
         [](std::string_view v, R& r) {
             // One option serves two settings. A number is taken as the image quality and goes to
             // the encoder settings; a word goes to the drawing settings. A number outside 0 to
             // 100 fails here and is not tried as a word.
             if (const auto n = ParseInt(v)) {
                 if (*n < 0 || *n > 100)
                     return "the image quality must be a whole number from 0 to 100, not " + Quote(v);
                 r.encode.quality = *n;
                 return std::string();
             }
             const auto i = Choice(v, {{"sharp"}, {"smooth"}});
             if (!i)
                 return "unknown quality " + Quote(v) + " (use sharp, smooth or an image quality 0-100)";
             r.params->quality = *i;
             return std::string();
         }},
        {"png", 0, "fast|small", "PNG compression: fast (default) or small files",
         [](std::string_view v, R& r) {
             const auto i = Choice(v, {{"fast"}, {"small"}});
             if (!i)
                 return "unknown PNG setting " + Quote(v) + " (use fast or small)";
             // Position 1 in the list is small; fast is 0 and clears the flag again if an earlier
             // --png had set it.
             r.encode.smallPng = *i == 1;
             return std::string();
         },
         false},
        {"format", 0, "png|webp|jpeg", "the image format, whatever the output's extension says",
         [](std::string_view v, R& r) {
             // The result is stored even when the name is unknown, which leaves the format empty;
             // the message then ends the parse.
             r.format = ImageFormatNamed(v);
             return r.format ? std::string() : "unknown image format " + Quote(v) + " (use png, webp or jpeg)";
         },
         false},
        {"flatten", 0, "COLOR",
         "lay the image on this opaque colour and write it without alpha (needed for JPEG when the"
         " image has transparency)",
         [](std::string_view v, R& r) {
             const auto c = ParseColorArgument(v);
             if (!c)
                 return ColourErrorMessage(v);
             // The top byte of the colour must be ff. A plain #FF0000 has no alpha digits and
             // counts as opaque, while #80FF0000 has alpha 80 and is refused.
             if (AlphaOf(*c) != 0xff)
                 return "--flatten needs an opaque colour, not " + Quote(v) +
                        " (alpha comes first: #80FF0000 is half-transparent red)";
             r.encode.flatten = *c;
             return std::string();
         },
         false},
        {"profile", 0, "NAME",
         "start from the stored profile NAME (options after it override its fields);"
         " with --export-profiles, a profile to export (repeatable)",
         [](std::string_view v, R& r) {
             // Names are collected rather than replaced because an export may list several.
             // ParseCommandLine refuses more than one when rendering.
             r.profiles.emplace_back(v);
             // Only what follows the last --profile may override it, so edits noted after an
             // earlier --profile are dropped here.
             r.editsAfterProfile.clear();
             return CheckUtf8(v, "the profile name");
         },
         false},
        {"profile-file", 0, "FILE",
         "take --profile from the export file FILE instead of the store"
         " (without --profile: the file's only profile)",
         [](std::string_view v, R& r) {
             r.profileFile = std::string(v);
             return v.empty() ? std::string("empty profile file name") : "";
         },
         false},
        {"save-profile", 0, "NAME",
         "store the settings as profile NAME (replacing one of that name);"
         " renders too when a text is given",
         [](std::string_view v, R& r) {
             r.saveProfile = std::string(v);
             return CheckUtf8(v, "the profile name");
         },
         false},
        {"list-profiles", 0, "",
         "list the stored profiles, one per line; control characters and \\ show escaped (\\n, \\\\)",
         [](std::string_view, R& r) { return SetAction(r, R::Action::ListProfiles, ""); }, false},
        {"export-profiles", 0, "FILE", "write the stored profiles (all, or those named by --profile) to FILE",
         [](std::string_view v, R& r) { return SetAction(r, R::Action::ExportProfiles, v); }, false},
        {"import-profiles", 0, "FILE", "store every profile of the export file FILE, replacing those of the same name",
         [](std::string_view v, R& r) { return SetAction(r, R::Action::ImportProfiles, v); }, false},
        {"delete-profile", 0, "NAME", "delete the stored profile NAME",
         [](std::string_view v, R& r) {
             // SetAction goes first because it also catches an empty name and a clash with another
             // command; the encoding is checked once those are settled.
             if (std::string error = SetAction(r, R::Action::DeleteProfile, v); !error.empty())
                 return error;
             return CheckUtf8(v, "the profile name");
         },
         false},
        {"help", 'h', "", "show this help",
         [](std::string_view, R& r) {
             // Set without SetAction, so help wins over a profile command given before it. Parsing
             // goes on to the end, and a bad option after --help is still reported.
             r.action = R::Action::Help;
             return std::string();
         },
         false},
        {"version", 0, "", "show the version",
         [](std::string_view, R& r) {
             r.action = R::Action::Version;
             return std::string();
         },
         false},
    };
    return options;
}

// The name must match in full; a shortened name such as --out finds nothing. Returns null when no
// entry fits, otherwise a pointer into the table that lasts as long as the program.
const CCommandLineOption* FindLong(std::string_view name)
{
    for (const auto& o : Options())
        if (o.longName == name)
            return &o;
    return nullptr;
}

// Most entries hold 0 for the short name, and the test for 0 keeps them from matching. Returns
// null when no entry has this letter.
const CCommandLineOption* FindShort(char c)
{
    for (const auto& o : Options())
        if (o.shortName != 0 && o.shortName == c)
            return &o;
    return nullptr;
}

}  // namespace

// Error messages pass the user's own words through here, so what is shown is the form Printable
// gives and not the raw bytes.
std::string Quote(std::string_view s)
{
    return '"' + Printable(s) + '"';
}

// Tells the three kinds of fill apart by their prefix; anything without a known prefix is read as
// a colour. For a texture and a colour all checks come before the first change, so a refused
// argument leaves the fill as it was. Returns an empty string on success.
std::string ParseFillArgument(std::string_view text, CVLBrushInfo& fill)
{
    constexpr std::string_view kTexture = "texture:";
    // A text shorter than the prefix is no problem: substr stops at the end and the comparison
    // fails.
    if (text.substr(0, kTexture.size()) == kTexture) {
        std::string_view file = text.substr(kTexture.size());
        int mode = CVLBrushInfo::kTile;
        // A mode after the last comma; a file name may itself hold commas.
        if (const auto comma = file.rfind(','); comma != std::string_view::npos) {
            // The tail is cut off only when it is one of the three words. From
            // texture:a,b.png,whole come the file a,b.png and the mode whole; in texture:a,b.png
            // the tail b.png is no mode and stays part of the name. A file whose name ends in
            // ",line" needs a mode written after it.
            if (const auto m = Choice(file.substr(comma + 1), {{"tile"}, {"whole"}, {"line"}})) {
                // The position in the list is used directly as the mode, so the words must stay in
                // the order of the mode constants of CVLBrushInfo.
                mode = *m;
                file = file.substr(0, comma);
            }
        }
        // Tested after the mode is cut off, so that texture:,whole is caught as well as a bare
        // texture: with nothing behind it.
        if (file.empty())
            return "a texture must be texture:FILE[,tile|whole|line], not " + Quote(text);
        // Stretching over each line makes sense only for a fill that is drawn line by line; the
        // fill says so itself through lineResizeAvailable.
        if (mode == CVLBrushInfo::kStretchLine && !fill.lineResizeAvailable)
            return "the canvas has no lines: use tile or whole for its texture";
        const auto name = FromUtf8(file);
        if (!name)
            return "the texture file name is not valid UTF-8";
        // Named only: LoadRequestedTextures loads the picture once a profile has been applied
        // under the options, so that the budget counts the pictures really used.
        fill.ReleaseTextures();
        fill.fillType = CVLBrushInfo::kTexture;
        fill.textureFile = *name;
        fill.textureMode = mode;
        return "";
    }
    constexpr std::string_view kGradient = "gradient:";
    if (text.substr(0, kGradient.size()) == kGradient)
        return ParseGradientArgument(text, fill);
    std::string why;
    const auto c = ParseColorArgument(text, &why);
    if (!c)
        return "not a colour or fill: " + Quote(text) + ": " + why +
               "; a FILL is a colour, gradient:COLOR1,COLOR2 or texture:FILE, and colours are " +
               std::string(kColourForms);
    // A colour given after a texture replaces it, so the textures of the fill are let go before
    // its type changes.
    fill.ReleaseTextures();
    fill.fillType = CVLBrushInfo::kSolid;
    fill.color = *c;
    return "";
}

// Fills the request from the arguments and returns an empty string, or stops at the first error
// and returns its message with the request half filled. The loop handles each argument alone;
// rules about combinations come after it, so they hold in whatever order the options were given.
// request.params must point to settings beforehand, as the options write through it.
std::string ParseCommandLine(int argc, const char* const* argv, CRenderRequest& request)
{
    // Set by a bare "--". Every argument after it is text, even one that starts with a dash.
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const CCommandLineOption* option = nullptr;
        // Optional rather than just empty, because --text= gives an empty value while --text alone
        // takes the next argument.
        std::optional<std::string_view> inlineValue;
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && arg.size() > 2 && arg.substr(0, 2) == "--") {
            std::string_view name = arg.substr(2);
            // Only the first equals sign separates: --text=a=b gives the name text and the value
            // a=b.
            if (const auto eq = name.find('='); eq != std::string_view::npos) {
                inlineValue = name.substr(eq + 1);
                name = name.substr(0, eq);
            }
            option = FindLong(name);
            if (!option)
                return "unknown option " + Quote(arg) + " (see --help)";
        } else if (!optionsEnded && arg.size() == 2 && arg[0] == '-' && arg[1] != '-') {
            // A short option is exactly a dash and one character. Longer forms such as -ofile, and
            // a single dash, do not come here and are taken as text.
            option = FindShort(arg[1]);
            if (!option)
                return "unknown option " + Quote(arg) + " (see --help)";
        } else {
            // Counts a text from --text too, so a plain argument after it is refused just like a
            // second plain argument.
            if (request.text)
                return "more than one text given; quote the text or use --text-file";
            request.text = std::string(arg);
            continue;
        }
        std::string_view value;
        if (!option->valueName.empty()) {
            // A value after "=" goes first. Otherwise the next argument is taken whatever it looks
            // like, which lets --rotate -90 and -o - work, and the index moves on so that it is
            // not read again as an option.
            if (inlineValue)
                value = *inlineValue;
            else if (i + 1 < argc)
                value = argv[++i];
            else
                return "--" + std::string(option->longName) + " needs a value " + std::string(option->valueName);
        } else if (inlineValue) {
            // Even --bold= ends up here, since an empty value after the sign is still a value.
            return "--" + std::string(option->longName) + " takes no value";
        }
        if (std::string error = option->apply(value, request); !error.empty())
            return error;
        // Noted only after it was applied without error, and only once a profile has been named;
        // earlier edits are meant to be overwritten by the profile. The value is copied into a
        // string of its own for the later replay.
        if (option->editsSettings && !request.profiles.empty())
            request.editsAfterProfile.emplace_back(option, std::string(value));
    }
    using Action = CRenderRequest::Action;
    // The test is limited to rendering, so --help and --version still work on a line that could
    // not be rendered.
    if (request.action == Action::Render && request.text && request.textFile)
        return "give the text either as an argument or with --text-file, not both";
    if (request.action == Action::Render && request.profiles.size() > 1)
        return "give one --profile to render with";
    // The four commands that work on stored profiles. Help and version are not among them and pass
    // the two checks below.
    const bool managing = request.action == Action::ListProfiles || request.action == Action::ImportProfiles ||
                          request.action == Action::DeleteProfile || request.action == Action::ExportProfiles;
    if (managing && (request.text || request.textFile || request.saveProfile))
        return "a profile command (list, export, import, delete) renders nothing: give no text or --save-profile";
    // Export is the exception because there --profile picks what to write. For the other three it
    // would have no effect, so it is refused.
    if (managing && request.action != Action::ExportProfiles && !request.profiles.empty())
        return "--profile goes with rendering or --export-profiles only";
    if (request.profileFile && request.action != Action::Render)
        return "--profile-file goes with rendering only";
    // A profile may bring the round join: the renderer judges the widths it ends with.
    if (request.profiles.empty() && !request.profileFile)
        return CheckSquareOutlineWidths(*request.params);
    return "";
}

// Decides in a fixed order: --format, standard output, a known extension, no extension, then a
// FIFO or character device. A name that gets through all of these is an error, so that a file is
// not written in a format its name contradicts.
std::string ChooseOutputFormat(CRenderRequest& request, const std::string& output)
{
    // Set before any test, so each early return that names no format leaves PNG.
    request.encode.format = CVLImageFormat::Png;
    if (request.format) {
        request.encode.format = *request.format;
        return "";
    }
    if (output == "-")
        return "";
    if (const auto format = ImageFormatOfPath(output)) {
        request.encode.format = *format;
        return "";
    }
    if (!HasFileExtension(output))
        return "";
    // A FIFO or a device is written into as it is, whatever its name: PNG as always.
    struct stat st {};
    // stat fails for a file that does not exist yet, and the name then falls through to the error.
    // An existing regular file with an unknown extension does the same.
    if (::stat(output.c_str(), &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)))
        return "";
    return "cannot tell the image format from the name " + Quote(output) + ": known extensions are " +
           KnownImageExtensions() + " (or give --format png|webp|jpeg)";
}

// Only reports and changes nothing in the settings. The list is empty when no translucent colour
// is drawn opaque.
std::vector<std::string> IgnoredAlphaWarnings(const CVLParams& params)
{
    using Part = CVLParams::ColourPart;
    static constexpr std::string_view kStyles[] = {"plain", "outline", "outline2", "shadow", "shadow2"};
    // The style is checked against the table before it is used as an index. Style 3 reads as
    // shadow in the warning; a number outside the table is shown as the number.
    const std::string style = params.style >= 0 && params.style < std::int32_t(std::size(kStyles))
                                  ? std::string(kStyles[params.style])
                                  : std::to_string(params.style);
    std::vector<std::string> warnings;
    // The last arm of the chain takes whatever the others leave, so a new ColourPart needs an arm
    // of its own or its warning would name --shadow2.
    for (const Part part : params.TranslucentPartsDrawnOpaque()) {
        const std::string_view option = part == Part::TextFill   ? "--fill"
                                        : part == Part::Outline  ? "--outline"
                                        : part == Part::Outline2 ? "--outline2"
                                        : part == Part::Shadow   ? "--shadow"
                                                                 : "--shadow2";
        warnings.push_back("warning: " + std::string(option) + " is translucent, but the " + style +
                           " style ignores its alpha and draws it opaque");
    }
    return warnings;
}

// Lays the profile over the settings, then repeats the options that came after --profile. With a
// profile of size 48, the line --size 20 --profile A --size 30 ends at 30: the copy wipes out 20
// and the replay puts 30 over 48.
void ApplyProfile(CRenderRequest& request, const CVLParams& profile)
{
    request.params->CopyFrom(profile);
    // Runs in command-line order, so the later of two equal options wins again. Each value was
    // accepted once in ParseCommandLine, and the returned message is not looked at. The options in
    // this list do not add to it, so the loop can walk it while they change the request.
    for (const auto& [option, value] : request.editsAfterProfile)
        option->apply(value, request);
}

// The option list comes from the same table the parser uses, so a new entry shows up in the help
// by itself. The defaults named in the entries are plain words and have to be kept in step by
// hand.
std::string UsageText()
{
    std::string usage =
        "Usage: vitrelle-render [OPTIONS] [TEXT]\n"
        "Renders TEXT (or --text-file, or standard input) into a transparent PNG, WebP or JPEG image.\n"
        "Colours are #RRGGBB, #RGB, #AARRGGBB with alpha FIRST (#80FF0000 is half-transparent red,\n"
        "not CSS's #RRGGBBAA), CSS names (red, rebeccapurple, transparent), rgb(255,0,0) or\n"
        "rgba(255,0,0,0.5) (alpha 0-1 or 0%-100%). A FILL is a colour,\n"
        "gradient:COLOR1,COLOR2[,...][@ANGLE][,line|whole] (COLOR1 at the top of each line, the last\n"
        "colour at the bottom; in vertical writing COLOR1 on the right; up to 8 colours, evenly spaced\n"
        "or placed as \"red 0%,blue 40%,green 100%\"; ANGLE turns the gradient clockwise in degrees,\n"
        "90 running from right to left; whole spans the block instead of each line)\n"
        "or texture:FILE[,tile|whole|line] (a png, jpeg, gif, bmp or tiff picture tiled at its\n"
        "size, stretched over the whole block, or over each line).\n\n"
        "Options:\n";
    for (const auto& o : Options()) {
        std::string left = "  ";
        // Both branches add four characters, so the long names start in the same column with or
        // without a short one.
        if (o.shortName) {
            left.push_back('-');
            left.push_back(o.shortName);
            left.append(", ");
        } else {
            left.append("    ");
        }
        left.append("--").append(o.longName);
        if (!o.valueName.empty())
            left.append(" ").append(o.valueName);
        // The help text starts at column 30. "--outline COLOR[,WIDTH]" takes 29 characters with
        // its indent and is padded by one; "--outline2 COLOR[,WIDTH]" takes 30, leaving no space
        // between, so its help moves to the next line under the same indent.
        if (left.size() < 30)
            left.resize(30, ' ');
        else
            left += "\n" + std::string(30, ' ');
        usage += left + std::string(o.help) + "\n";
    }
    // The limits and exit statuses are written out as text and not built from constants, so
    // changing one in the code means changing it here too.
    usage +=
        "\nProfiles are kept in $XDG_CONFIG_HOME/Quillmere/ヴィトレル(x64)/ (~/.config when unset), shared\n"
        "with the desktop program.\n"
        "\nLimits: a text of 16 MiB, an image of 32767 pixels a side and 512 MiB, an export file of\n"
        "64 MiB, a profile name of 16383 UTF-16 code units as stored (every ASCII character but\n"
        "letters, digits and -._~ counts three).\n"
        "\nExit status: 0 when everything asked was done; 1 when an image could not be made (empty text,\n"
        "a text or image over its limit) or written (also JPEG of an image with transparency and no\n"
        "--flatten), or a profile or file could not be found, read or written; 2 for a bad option,\n"
        "value or profile name, or an output name whose extension names no format.\n";
    return usage;
}

}  // namespace vitrelle

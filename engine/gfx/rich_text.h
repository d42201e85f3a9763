// SPDX-License-Identifier: MIT
#pragma once

#include "gfx/handles.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Lines with more than one style: Pango's markup plus <tcy> (characters set upright and across
// one cell of a column) and <ruby>BASE<rt>READING</rt></ruby>, and tate-chu-yoko found in plain
// text (short runs of digits, !! !? ?! ??). Each cell or ruby unit becomes one U+FFFC with a shape
// attribute that draws it; every pass draws layouts through Pango, so every pass draws them.
namespace vitrelle::gfx {

// What is wrong with a line's markup: where (the 1-based column, counted in characters) and what.
struct CMarkupProblem {
    int column = 0;
    std::string message;
};

// Whether `line` (UTF-8, no line breaks) is markup this program can draw.
std::optional<CMarkupProblem> CheckLineMarkup(std::string_view line);

// How to turn one line into a layout's text and attributes.
struct CRichLineRequest {
    std::string_view utf8;
    bool markup = false;
    int tcyDigits = 0;      // the longest run of digits set across a cell; 0 finds none
    bool vertical = false;  // cells across the column exist in vertical writing only
    const PangoFontDescription* font = nullptr;
    PangoContext* lineContext = nullptr;        // the line's own context
    PangoContext* horizontalContext = nullptr;  // upright text across a cell, with the same hint
};

struct CRichLine {
    std::string text;
    AttrListPtr attrs;  // null when the line has no attributes of its own
};

// The text and attributes of a line; markup that CheckLineMarkup refuses is taken as plain text.
CRichLine BuildRichLine(const CRichLineRequest& request);

// A piece of a marked-up line as wrapping makes it: the line's own markup and the bytes [from,
// to) of its laid-out text, in a string the layout cache keys on and BuildRichLine reads.
std::u16string RichPiece(std::u16string_view line, std::size_t from, std::size_t to);

// Whether the cell or ruby unit that `attr` draws has colour glyphs (see HasColourGlyphs); false
// for shape attributes of others.
bool UnitHasColourGlyphs(const PangoAttribute* attr);

// Lets the layouts of `context` draw the cells and ruby units that BuildRichLine makes.
void InstallShapeRenderer(PangoContext* context);

// Removes the colours of spans from `attrs`: outlines and shadows take one colour for everything.
void RemoveColourAttributes(PangoAttrList* attrs);

}  // namespace vitrelle::gfx

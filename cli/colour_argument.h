// SPDX-License-Identifier: MIT
#pragma once

#include "params.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vitrelle {

// The colour forms the command line takes, for --help and for every message about a colour.
// Eight hex digits put alpha first, unlike CSS's #RRGGBBAA.
inline constexpr std::string_view kColourForms =
    "#RRGGBB, #RGB, #AARRGGBB (alpha first: #80FF0000 is half-transparent red), a CSS name"
    " (red, transparent), rgb(255,0,0) or rgba(255,0,0,0.5)";

// Reads a colour: "#RRGGBB" or "#AARRGGBB" (the "#" may be left out), "#RGB", a CSS colour name
// in any case, "transparent", or rgb(R,G,B) / rgba(R,G,B,A) with R, G, B from 0 to 255 or 0% to
// 100% and A from 0 to 1 or 0% to 100% (spaces and a "/" before A also do, as in CSS). On failure
// `why`, when given, says what is wrong, naming the character (counted from 1) where it can.
std::optional<ARGB> ParseColorArgument(std::string_view text, std::string* why = nullptr);

// Splits a list of colours at the commas outside parentheses, so that rgb(1,2,3) stays one part.
std::vector<std::string_view> SplitColourList(std::string_view s);

// The message for a refused colour `text`: what is wrong and the forms a colour takes.
std::string ColourErrorMessage(std::string_view text);

}  // namespace vitrelle

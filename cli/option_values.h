// SPDX-License-Identifier: MIT
#pragma once

#include "params.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The readers of option values the command line shares: numbers, pairs, names from a list, and
// the decoration values (outlines, joins, blur radii). Each returns "" when the value is taken, or
// the message saying why it is not.
namespace vitrelle::option_values {

std::vector<std::string_view> SplitComma(std::string_view s);
// A finite number, a leading "+" allowed.
std::optional<float> ParseFloat(std::string_view s);
std::optional<std::int32_t> ParseInt(std::string_view s);
// Looks `word` up in a list of names (each entry one value's synonyms); the index is the value.
std::optional<int> Choice(std::string_view word, std::initializer_list<std::initializer_list<std::string_view>> names);
// Two numbers X,Y.
std::string ParsePair(std::string_view value, std::string_view what, float& x, float& y);
// A square outline wider than its limit, once every option is read (the join may come later).
std::string CheckSquareOutlineWidths(const CVLParams& p);
// COLOR or COLOR,WIDTH.
std::string ParseOutline(std::string_view value, std::string_view what, ARGB& color, float& width);
// A blur radius: whole pixels from 0 (none) to CVLExtraParams::kMaxBlurRadius.
std::string ParseBlurRadius(std::string_view value, std::string_view what, std::int32_t& radius);
// square or round.
std::string ParseJoin(std::string_view value, std::string_view what, std::int32_t& join);
std::string CheckUtf8(std::string_view value, std::string_view what);

}  // namespace vitrelle::option_values

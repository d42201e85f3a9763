// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vitrelle {

// Reads a number the lenient way the edit fields always have: leading blanks skipped, an
// optional sign, digits with an optional decimal point and exponent, reading stops at the first
// character that does not fit, and text without a number reads as 0. No "inf", "nan" or hex.
double ReadLenientDouble(std::u16string_view text);
// The same for a decimal integer; values beyond 32 bits saturate.
std::int32_t ReadLenientInt(std::u16string_view text);

// Fixed-point text with `decimals` digits after a "." (whatever the locale), like "%.1f".
std::string FormatFixed(double value, int decimals);

}  // namespace vitrelle

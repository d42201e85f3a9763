// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace vitrelle {

// The name of a profile as the store keys it: every code unit below 0x80 other than letters,
// digits and "-._~" becomes "%" and two upper-case hex digits; everything else is kept.
std::u16string EscapeName(std::u16string_view name);
// The reverse: "%" and two hex digits (either case) become that code unit, anything else is kept,
// and the result ends at its first zero code unit.
std::u16string UnescapeName(std::u16string_view valueName);
// Whether a stored value name is the escape of its own unescaping, the only form that is listed.
bool IsCanonicalValueName(std::u16string_view valueName);

// What a name typed for saving a profile is. Names are never trimmed: spaces count.
enum class CProfileNameCheck { Ok, Empty, Reserved };
// Empty names and names beginning with "(" (kept for the program's own entries) are refused.
CProfileNameCheck CheckProfileName(std::u16string_view name);

}  // namespace vitrelle

// SPDX-License-Identifier: MIT
#include "profile_names.h"

namespace vitrelle {
namespace {

// Converts profile names to the form used for value names and back, one code unit at a time.
// Escaping gives each name a single form, while unescaping also accepts forms that escaping never
// makes; comparing the two round trips tells them apart.
constexpr char16_t kHexDigits[] = u"0123456789ABCDEF";

bool IsKeptAsIs(char16_t c)
{
    // "%" is not kept, so a literal one becomes "%25" and cannot be mistaken for an escape.
    return c >= 0x80 || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-' ||
           c == u'.' || c == u'_' || c == u'~';
}

int HexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}

}  // namespace

std::u16string EscapeName(std::u16string_view name)
{
    std::u16string out;
    out.reserve(name.size());
    for (char16_t c : name) {
        if (IsKeptAsIs(c)) {
            out.push_back(c);
        } else {
            out.push_back(u'%');
            out.push_back(kHexDigits[(c >> 4) & 0xF]);
            out.push_back(kHexDigits[c & 0xF]);
        }
    }
    return out;
}

std::u16string UnescapeName(std::u16string_view valueName)
{
    std::u16string out;
    out.reserve(valueName.size());
    for (std::size_t i = 0; i < valueName.size(); ++i) {
        char16_t c = valueName[i];
        // Both digits must be there: "%41" passes at i = 0 since 0 + 2 < 3, while "%4" stays as it
        // is.
        if (c == u'%' && i + 2 < valueName.size() && HexValue(valueName[i + 1]) >= 0 &&
            HexValue(valueName[i + 2]) >= 0) {
            c = static_cast<char16_t>(HexValue(valueName[i + 1]) * 16 + HexValue(valueName[i + 2]));
            i += 2;
        }
        // Reached by a raw zero and by a decoded "%00" alike.
        if (c == 0)
            break;
        out.push_back(c);
    }
    return out;
}

// "%2f" gives "/", which escapes to "%2F", so it is not canonical.
bool IsCanonicalValueName(std::u16string_view valueName)
{
    return EscapeName(UnescapeName(valueName)) == valueName;
}

CProfileNameCheck CheckProfileName(std::u16string_view name)
{
    if (name.empty())
        return CProfileNameCheck::Empty;
    if (name.front() == u'(')
        return CProfileNameCheck::Reserved;
    return CProfileNameCheck::Ok;
}

}  // namespace vitrelle

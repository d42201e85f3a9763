// SPDX-License-Identifier: MIT
#include "numeric_text.h"

#include <cmath>
#include <charconv>
#include <clocale>
#include <locale.h>
#include <cstdlib>
#include <limits>

namespace vitrelle {
namespace {

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f';
}

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// The longest prefix (after blanks) that reads as a number, as plain ASCII for strtod.
std::string NumberPrefix(std::u16string_view text, bool allowFraction)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    std::string number;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        number.push_back(static_cast<char>(text[i++]));
    bool digits = false;
    while (i < text.size() && IsDigit(text[i])) {
        number.push_back(static_cast<char>(text[i++]));
        digits = true;
    }
    if (allowFraction && i < text.size() && text[i] == u'.') {
        number.push_back('.');
        ++i;
        while (i < text.size() && IsDigit(text[i])) {
            number.push_back(static_cast<char>(text[i++]));
            digits = true;
        }
    }
    if (!digits)
        return std::string();
    // An exponent counts only when digits follow the "e" and its sign.
    if (allowFraction && i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        std::size_t j = i + 1;
        std::string exponent = "e";
        if (j < text.size() && (text[j] == u'+' || text[j] == u'-'))
            exponent.push_back(static_cast<char>(text[j++]));
        if (j < text.size() && IsDigit(text[j])) {
            while (j < text.size() && IsDigit(text[j]))
                exponent.push_back(static_cast<char>(text[j++]));
            number += exponent;
        }
    }
    return number;
}

}  // namespace

double ReadLenientDouble(std::u16string_view text)
{
    const std::string number = NumberPrefix(text, true);
    if (number.empty())
        return 0.0;
    // The prefix holds only ASCII digits, sign, point and exponent. Read in the C locale whatever
    // the user's locale (Qt sets it from the environment); out-of-range values come back as plus
    // or minus infinity or 0.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    return strtod_l(number.c_str(), nullptr, cLocale);
}

std::int32_t ReadLenientInt(std::u16string_view text)
{
    const std::string number = NumberPrefix(text, false);
    if (number.empty())
        return 0;
    const long long value = std::strtoll(number.c_str(), nullptr, 10);
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

std::string FormatFixed(double value, int decimals)
{
    // to_chars ignores the locale: the decimal point is always ".".
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return "0";
    return std::string(buffer, result.ptr);
}

}  // namespace vitrelle

// SPDX-License-Identifier: MIT
#pragma once

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace vitrelle::test {

// The file fontconfig picks for `family` (its regular face), or "" when nothing matches.
inline std::string FontFileOf(const std::string& family)
{
    std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(FcPatternCreate(), &FcPatternDestroy);
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> match(FcFontMatch(nullptr, pattern.get(), &result),
                                                                  &FcPatternDestroy);
    FcChar8* file = nullptr;
    if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch)
        return "";
    return reinterpret_cast<const char*>(file);
}

// A fontconfig configuration: the tests' own (FONTCONFIG_FILE) followed by `rules`.
inline std::string TestFontConfigWith(const std::string& rules)
{
    const char* base = std::getenv("FONTCONFIG_FILE");
    return std::string(
               "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
               "<fontconfig>\n") +
           (base != nullptr ? "<include>" + std::string(base) + "</include>\n" : std::string()) + rules +
           "</fontconfig>\n";
}

// What a Japanese desktop's configuration adds: sans-serif for Japanese text means `family`.
inline std::string JapaneseSansSerifRule(const std::string& family)
{
    return "<match target=\"pattern\">\n"
           "  <test name=\"lang\" compare=\"contains\"><string>ja</string></test>\n"
           "  <test name=\"family\"><string>sans-serif</string></test>\n"
           "  <edit name=\"family\" mode=\"prepend_first\" binding=\"strong\"><string>" +
           family + "</string></edit>\n</match>\n";
}

}  // namespace vitrelle::test

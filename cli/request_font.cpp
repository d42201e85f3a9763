// SPDX-License-Identifier: MIT
#include "request_font.h"

#include "fonts.h"
#include "text/utf.h"

#include <cctype>

namespace vitrelle {

namespace {

// A family name that reads like a font file's name: the user probably meant --font-file.
bool LooksLikeFontFile(const std::string& name)
{
    // A slash decides it alone, whatever the ending.
    if (name.find('/') != std::string::npos)
        return true;
    // A name under four characters gets an empty tail, because size() - 4 would wrap around.
    // "Sans.TTF" gives ".TTF", lowered to ".ttf" below.
    std::string tail = name.size() >= 4 ? name.substr(name.size() - 4) : std::string();
    // The cast matters for UTF-8 names: tolower is undefined for a negative char.
    for (char& c : tail)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".ttf" || tail == ".otf" || tail == ".ttc";
}

std::string InPlaceOf(const std::string& asked, const std::string& used)
{
    return "font family " + Quote(asked) + " is not installed; using " + Quote(used) +
           (LooksLikeFontFile(asked) ? " (for a font file, use --font-file FILE)" : "");
}

}  // namespace

CFontSettlement SettleRequestedFont(CRenderRequest& request)
{
    CFontSettlement settled;
    const std::string asked = ToUtf8(request.params->fontName);
    if (request.fontFile) {
        const CVLFontFileResult added = AddFontFile(*request.fontFile);
        if (!added.error.empty()) {
            settled.error = "cannot use the font file " + Quote(*request.fontFile) + ": " + added.error;
            return settled;
        }
        // An installed family wins over the added file: fontName stays as it is and no warning is
        // given.
        if (request.fontGiven && IsFontFamilyInstalled(asked))
            return settled;
        if (request.fontGiven)
            settled.warning = InPlaceOf(asked, added.families.front());
        // front() relies on a result without an error listing at least one family. If the name
        // does not convert, fontName keeps its old value.
        if (const auto family = FromUtf8(added.families.front()))
            request.params->fontName = *family;
        return settled;
    }
    // A profile saved without --font holds the built-in default: it too is replaced quietly.
    const bool named =
        request.fontGiven || (request.RendersFromProfile() && request.params->fontName != CVLParams().fontName);
    // Here the choice only feeds the warning; fontName itself keeps the missing family.
    const CVLFamilyChoice choice = ResolveFamily(asked);
    if (choice.substituted && named)
        settled.warning = InPlaceOf(asked, choice.family);
    return settled;
}

}  // namespace vitrelle

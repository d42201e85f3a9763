// SPDX-License-Identifier: MIT
#include "request_textures.h"

#include "text/utf.h"

namespace vitrelle {

namespace {

std::string Size(const CPictureLoad& load)
{
    return std::to_string(load.width) + " x " + std::to_string(load.height) + " pixels";
}

std::string MiPixels(std::int64_t pixels)
{
    // The shift divides by 1,048,576 and drops the remainder, so 50,000,000 pixels read as 47 Mi.
    return std::to_string(pixels >> 20) + " Mi pixels";
}

}  // namespace

std::string DescribePictureError(const CPictureLoad& load)
{
    // There is no default case; a value outside the enumerators falls through to the empty string
    // at the end.
    switch (load.error) {
        case CPictureError::None:
            return "";
        case CPictureError::NotFound:
            return "no such file";
        case CPictureError::NotRegularFile:
            return "not a regular file";
        case CPictureError::Unreadable:
            return "the file cannot be read";
        case CPictureError::UnsupportedFormat:
            return std::string("unsupported picture format (") + kAcceptedPictureFormats + " are accepted)";
        case CPictureError::TooLarge:
            return "the picture is too large: " + Size(load) + " (at most " + std::to_string(kMaxPictureSide) +
                   " a side and " + MiPixels(kMaxPicturePixels) + " in all)";
        case CPictureError::OverBudget:
            // The size shown is this picture's alone, so even a small one can be named here when
            // the other fills have used up the total.
            return "the textures of one image may hold " + MiPixels(CVLBrushInfo::kMaxRecordTexturePixels) +
                   " in all; this picture of " + Size(load) + " would go beyond that";
        case CPictureError::Damaged:
            return "the picture is damaged or cut short";
        case CPictureError::NoMemory:
            return "decoding the picture would take more memory than allowed";
        case CPictureError::MissingLibrary:
            return "the library that reads its format cannot be loaded (" + load.library + ")";
    }
    return "";
}

std::string LoadRequestedTextures(CRenderRequest& request)
{
    CVLParams& p = *request.params;
    // Pointers let each load change the request's own fill. The order also decides which failure
    // is reported when several pictures are bad.
    for (CVLBrushInfo* fill : {&p.canvasFill, &p.textFill, &p.shadowFill, &p.shadow2Fill}) {
        if (fill->fillType != CVLBrushInfo::kTexture || fill->texture)
            continue;
        // Taken before the load, so the message names the file as requested whatever loading does
        // to the fill.
        const std::string file = ToUtf8(fill->textureFile);
        const CPictureLoad load = fill->LoadTextureReporting();
        // The first failure ends the loop: fills handled earlier keep their pictures and later
        // ones are not tried.
        if (!load.Ok())
            return "cannot load the texture picture " + Quote(file) + ": " + DescribePictureError(load);
    }
    return "";
}

}  // namespace vitrelle

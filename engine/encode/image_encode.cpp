// SPDX-License-Identifier: MIT
#include "image_encode.h"

#include "encode/encoders.h"
#include "gfx/bitmap.h"
#include "gfx/handles.h"
#include "gfx/png_writer.h"
#include "on_demand_library.h"

#include <cairo.h>

#include <algorithm>
#include <array>

namespace vitrelle {

namespace {

// `bitmap` composited onto `colour` (its alpha ignored): an opaque copy without alpha.
std::shared_ptr<CVLBitmap> Flattened(const CVLBitmap& bitmap, std::uint32_t colour)
{
    auto opaque = CVLBitmap::Create(bitmap.Width(), bitmap.Height(), CVLBitmap::Format::Rgb24);
    if (!opaque->IsValid())
        return nullptr;
    const gfx::CairoPtr context(cairo_create(opaque->Surface()));
    cairo_t* cr = context.get();
    cairo_set_source_rgb(cr, RedOf(colour) / 255.0, GreenOf(colour) / 255.0, BlueOf(colour) / 255.0);
    // SOURCE replaces whatever the new surface holds; OVER then blends the picture onto it. Black
    // at alpha 128 on white comes out as 127.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_source_surface(cr, bitmap.Surface(), 0, 0);
    cairo_paint(cr);
    // A Cairo context keeps its first error, so one check at the end covers its creation and every
    // call above.
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    // Cairo requires a flush before a surface's pixels are read directly.
    cairo_surface_flush(opaque->Surface());
    return opaque;
}

// Without bytes the answer keeps the default status of CVLEncoded, so an encoder's failure is
// never reported as Ok.
CVLEncoded Result(std::optional<std::vector<std::uint8_t>> bytes)
{
    CVLEncoded encoded;
    if (bytes) {
        encoded.status = CVLEncodeStatus::Ok;
        encoded.bytes = std::move(*bytes);
    }
    return encoded;
}

// Independent of the locale; bytes outside A to Z, UTF-8 ones included, pass unchanged.
char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    // The sizes have to be compared first: this form of std::equal reads as many characters from b
    // as a has.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

struct CExtension {
    std::string_view extension;
    CVLImageFormat format;
};

// Serves both lookups: by path with the dot, by name without it. A new entry also needs its place
// in KnownImageExtensions, and a new format in ImageFormatName and the switch in EncodeImage.
constexpr std::array<CExtension, 4> kExtensions = {{
    {".png", CVLImageFormat::Png},
    {".webp", CVLImageFormat::Webp},
    {".jpg", CVLImageFormat::Jpeg},
    {".jpeg", CVLImageFormat::Jpeg},
}};

// The extension of the last part of `path` with its dot; empty when it has none.
std::string_view ExtensionOf(std::string_view path)
{
    // Only the last part counts, so the dot in "a.d/pic" is no extension.
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    // A leading dot marks a hidden file, so ".png" has no extension. The last dot of ".." is at
    // index 1 and needs its own test. "pic." yields ".", which is not empty but matches no format.
    if (dot == std::string_view::npos || dot == 0 || name == "..")
        return {};
    return name.substr(dot);
}

// The answer for a format whose library `soname` cannot be loaded, or nullopt when it can.
std::optional<CVLEncoded> MissingLibrary(const char* soname)
{
    std::string why = OnDemandLibraryError(soname);
    if (why.empty())
        return std::nullopt;
    return CVLEncoded{CVLEncodeStatus::MissingLibrary, {}, std::move(why)};
}

}  // namespace

CVLEncoded EncodeImage(const CVLBitmap& bitmap, const CVLEncodeOptions& options)
{
    if (!bitmap.IsValid())
        return {};
    const CVLBitmap* source = &bitmap;
    // Declared outside the block because source may point into it until the encoder returns.
    std::shared_ptr<CVLBitmap> flattened;
    // An opaque bitmap shows nothing of the colour behind it, so it is encoded without the extra
    // copy.
    if (options.flatten && !bitmap.IsFullyOpaque()) {
        flattened = Flattened(bitmap, *options.flatten);
        if (!flattened)
            return {};
        source = flattened.get();
    }
    // An image without transparency needs no alpha channel in its file.
    const bool opaque = options.flatten.has_value() || source->IsFullyOpaque();
    switch (options.format) {
        case CVLImageFormat::Png:
            // Alpha is left out of a PNG only when a flatten colour was given; an opaque bitmap
            // without one is still written as RGBA, unlike WebP below.
            return Result(EncodePng(*source, opaque && options.flatten ? CVLPngColor::Rgb24 : CVLPngColor::Rgba32,
                                    options.smallPng ? CVLPngOptions::Small() : CVLPngOptions::Fast()));
        case CVLImageFormat::Webp: {
            // Checked before the library, so an oversized image gets this answer even where
            // libwebp cannot be loaded.
            if (source->Width() > kMaxWebpSide || source->Height() > kMaxWebpSide)
                return CVLEncoded{CVLEncodeStatus::TooLarge, {}, {}};
            if (auto missing = MissingLibrary(VITRELLE_WEBP_SONAME))
                return *std::move(missing);
            const CVLPngColor color = opaque ? CVLPngColor::Rgb24 : CVLPngColor::Rgba32;
            const std::vector<std::uint8_t> rows = StraightRows(*source, color);
            // The channel count has to match the rows made above, as the encoder derives its
            // stride from it: 100 pixels take 300 or 400 bytes. An unset quality means lossless.
            return Result(encode::EncodeWebp(rows.data(), source->Width(), source->Height(),
                                             color == CVLPngColor::Rgb24 ? 3 : 4, options.quality));
        }
        case CVLImageFormat::Jpeg: {
            // JPEG has no alpha, so a translucent image is refused unless the caller chose a
            // flatten colour.
            if (!opaque)
                return CVLEncoded{CVLEncodeStatus::Transparent, {}, {}};
            if (auto missing = MissingLibrary(VITRELLE_JPEG_SONAME))
                return *std::move(missing);
            const std::vector<std::uint8_t> rows = StraightRows(*source, CVLPngColor::Rgb24);
            return Result(encode::EncodeJpeg(
                rows.data(), source->Width(), source->Height(),
                std::clamp(options.quality.value_or(CVLEncodeOptions::kDefaultJpegQuality), 0, 100)));
        }
    }
    // Reached only by a format value outside the enumerators.
    return {};
}

std::optional<CVLImageFormat> ImageFormatOfPath(std::string_view path)
{
    // An empty extension equals no entry in the table, so a path without one gives nullopt;
    // "photo.JPG" gives Jpeg.
    const std::string_view extension = ExtensionOf(path);
    for (const CExtension& known : kExtensions)
        if (EqualsNoCase(extension, known.extension))
            return known.format;
    return std::nullopt;
}

// Tells a missing extension from an unknown one: for "a.gif" this is true while ImageFormatOfPath
// gives nullopt.
bool HasFileExtension(std::string_view path)
{
    return !ExtensionOf(path).empty();
}

std::optional<CVLImageFormat> ImageFormatNamed(std::string_view name)
{
    // The table's dot is skipped, so "jpg" matches and ".jpg" does not.
    for (const CExtension& known : kExtensions)
        if (EqualsNoCase(name, known.extension.substr(1)))
            return known.format;
    return std::nullopt;
}

std::string KnownImageExtensions()
{
    return ".png, .webp, .jpg and .jpeg";
}

std::string ImageFormatName(CVLImageFormat format)
{
    switch (format) {
        case CVLImageFormat::Png:
            return "PNG";
        case CVLImageFormat::Webp:
            return "WebP";
        case CVLImageFormat::Jpeg:
            return "JPEG";
    }
    return "PNG";
}

}  // namespace vitrelle

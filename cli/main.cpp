// SPDX-License-Identifier: MIT
// vitrelle-render: text in, transparent PNG (or WebP, or JPEG) out.
#include "batch.h"
#include "cli_options.h"
#include "exit_quickly.h"
#include "huge_page_heap.h"
#include "image_encode.h"
#include "io/output_file.h"
#include "profile_commands.h"
#include "request_font.h"
#include "request_textures.h"
#include "settings_store.h"
#include "passes.h"
#include "render.h"
#include "scaled_params.h"
#include "text/utf.h"
#include "text_input.h"

#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>

using namespace vitrelle;

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr std::size_t kHugePageHeap = std::size_t(2) << 20;
// A batch shorter than this shows no progress.
constexpr int kProgressAfterMs = 2000;

int Fail(int status, const std::string& message)
{
    std::cerr << "vitrelle-render: " << message << "\n";
    return status;
}

std::string FormatScale(float scale)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(scale));
    return text;
}

// Why a canvas of this size could not be made: the limit it passes, or memory.
std::string TooLargeMessage(const CVLRenderGeometry& geometry)
{
    const std::string size = std::to_string(geometry.width) + " x " + std::to_string(geometry.height) + " pixels";
    if (geometry.width > CVLBitmap::kMaxSide || geometry.height > CVLBitmap::kMaxSide)
        return "the image would be too large to make (more than " + std::to_string(CVLBitmap::kMaxSide) +
               " pixels a side)";
    if (std::int64_t(geometry.width) * geometry.height > CVLBitmap::kMaxPixels)
        return "the image would be too large to make (" + size + " is more than the " +
               std::to_string(CVLBitmap::kMaxPixels * 4 >> 20) + " MiB limit)";
    return "not enough memory to make the image (" + size + ")";
}

// A block larger than its fixed canvas: by how much, and what helps.
std::string CanvasTooSmallMessage(const CVLRenderGeometry& geometry, const CVLExtraParams& extra)
{
    auto size = [](int w, int h) { return std::to_string(w) + "x" + std::to_string(h); };
    return "the text needs " + size(geometry.neededWidth, geometry.neededHeight) + " pixels but the canvas is " +
           size(extra.canvasWidth, extra.canvasHeight) + " (" +
           size(std::max(0, geometry.neededWidth - extra.canvasWidth),
                std::max(0, geometry.neededHeight - extra.canvasHeight)) +
           " too large); " +
           (extra.fit == CVLExtraParams::kFitShrink ? "even its smallest size does not fit: use"
                                                    : "use --fit shrink or") +
           " a larger --canvas-size";
}

// An outline the scale makes wider than any drawn: which, and how wide; "" when none is.
std::string ScaledOutlineTooWide(const CVLParams& params, float scale)
{
    const bool outlined = params.style == CVLParams::kOutline || params.style == CVLParams::kOutline2;
    const auto tooWide = [&](bool second) -> std::string {
        const float width = second ? params.outline2Width : params.outlineWidth;
        const float limit = OutlineWidthLimit(params, second);
        const float scaled = std::fabs(width * scale);
        if (!(std::fabs(width) <= limit) || !(scaled > limit))
            return "";
        const bool round = limit == kMaxRoundOutlineWidth;
        char pixels[32];
        std::snprintf(pixels, sizeof pixels, "%g", double(scaled));
        return "at --scale " + FormatScale(scale) + " the " + (second ? "--outline2" : "--outline") + " width is " +
               pixels + " pixels, more than the " + std::to_string(int(limit)) + (round ? " a round" : " a square") +
               " outline may have: use a smaller scale or a thinner outline";
    };
    std::string why = outlined ? tooWide(false) : "";
    if (why.empty() && params.style == CVLParams::kOutline2)
        why = tooWide(true);
    return why;
}

// The file bytes of one text in the requested format, or why there are none.
CBatchImage RenderEncoded(CVLRenderContext& context, const CRenderRequest& request, CVLParams& params,
                          std::u16string_view text, const std::string& output)
{
    CVLRenderGeometry geometry;
    auto image = RenderScaled(context, text, params, request.scale, &geometry);
    if (!image && geometry.markupError)
        return CBatchImage::Failure(kExitUsage, "markup error on " + geometry.markupError->Describe() +
                                                    " (nothing written to " + Quote(output) + ")");
    if (!image && geometry.doesNotFit)
        return CBatchImage::Failure(kExitFailure,
                                    CanvasTooSmallMessage(geometry, ScaledParams(params, request.scale)->extra) +
                                        " (nothing written to " + Quote(output) + ")");
    if (!image && !text.empty() && request.scale != 1.0f) {
        if (const std::string why = ScaledOutlineTooWide(params, request.scale); !why.empty())
            return CBatchImage::Failure(kExitFailure, why + " (nothing written to " + Quote(output) + ")");
    }
    if (!image)
        return CBatchImage::Failure(
            kExitFailure, text.empty()
                              ? "the text is empty: no image to write"
                              : "the settings leave no image to draw (nothing written to " + Quote(output) + ")");
    if (!image->IsValid())
        return CBatchImage::Failure(kExitFailure, TooLargeMessage(geometry) + "; nothing written");
    CVLEncoded encoded = EncodeImage(*image, request.encode);
    const std::string format = ImageFormatName(request.encode.format);
    switch (encoded.status) {
        case CVLEncodeStatus::Ok:
            break;
        case CVLEncodeStatus::Transparent:
            return CBatchImage::Failure(kExitFailure,
                                        "the image has transparent pixels, which JPEG cannot hold: give --flatten COLOR"
                                        " (such as --flatten white) to lay it on a colour, or write PNG or WebP;"
                                        " nothing written to " +
                                            Quote(output));
        case CVLEncodeStatus::TooLarge:
            return CBatchImage::Failure(kExitFailure, "the image is " + std::to_string(image->Width()) + " x " +
                                                          std::to_string(image->Height()) + " pixels; " + format +
                                                          " holds at most " + std::to_string(kMaxWebpSide) +
                                                          " a side: write PNG instead (nothing written)");
        case CVLEncodeStatus::Failed:
            return CBatchImage::Failure(kExitFailure, "could not encode the " + format + " image");
        case CVLEncodeStatus::MissingLibrary:
            return CBatchImage::Failure(
                kExitFailure, "cannot write " + format + " here: the library that writes it" + " cannot be loaded (" +
                                  encoded.library + "); write PNG instead (nothing written to " + Quote(output) + ")");
    }
    CBatchImage result;
    result.bytes = std::move(encoded.bytes);
    return result;
}

// Renders one text and writes it; returns the exit status for it.
int RenderOne(CVLRenderContext& context, CRenderRequest& request, std::u16string_view text, const std::string& output)
{
    const CBatchImage encoded = RenderEncoded(context, request, *request.params, text, output);
    if (encoded.status != 0)
        return Fail(encoded.status, encoded.message);
    const std::string error = output == "-" ? WriteToStdout(encoded.bytes) : WriteOutputFile(output, encoded.bytes);
    if (!error.empty())
        return Fail(kExitFailure, "cannot write " + Quote(output) + ": " + error);
    return 0;
}

// Everything a run does, from the command line to the exit status.
int Run(int argc, char** argv)
{
#if defined(__GLIBC__)
    // Large blocks (the canvas, a line's coverage, the encoder's strips) go back to the system
    // when freed. By default glibc raises this threshold after the first such block and keeps
    // the later ones in its heap, where a render's scratch memory stays resident while the
    // image is encoded.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    CRenderRequest request;
    if (const std::string error = ParseCommandLine(argc, argv, request); !error.empty())
        return Fail(kExitUsage, error);
    if (request.action == CRenderRequest::Action::Help) {
        std::cout << UsageText();
        return 0;
    }
    if (request.action == CRenderRequest::Action::Version) {
        std::cout << "vitrelle-render 1.0.0.1\n";
        return 0;
    }
    // Small blocks on huge pages from here on: a run's fonts, glyph caches and masks then cost a
    // few faults instead of hundreds. One huge page's worth, so that blocks of an image's size
    // still come from their own mappings and go back when freed.
    PrepareHugePageHeap(kHugePageHeap);
    const std::filesystem::path storeFolder = CSettingsStore::DefaultFolder();
    if (request.action != CRenderRequest::Action::Render) {
        const CCommandResult result = RunProfileAction(request, storeFolder, std::cout);
        return result.Ok() ? 0 : Fail(result.status, result.message);
    }
    // Refused before anything is done: saving a profile alone writes no image.
    const bool writesImage = !request.saveProfile || request.text || request.textFile;
    if (const std::string error = ChooseOutputFormat(request, request.output); writesImage && !error.empty())
        return Fail(kExitUsage, error);
    if (const CCommandResult loaded = LoadRequestedProfile(request, storeFolder); !loaded.Ok())
        return Fail(loaded.status, loaded.message);
    if (const std::string error = LoadRequestedTextures(request); !error.empty())
        return Fail(kExitFailure, error);
    const CFontSettlement font = SettleRequestedFont(request);
    if (!font.error.empty())
        return Fail(kExitFailure, font.error);
    if (request.saveProfile) {
        if (const CCommandResult saved = SaveRequestedProfile(request, storeFolder, std::cout); !saved.Ok())
            return Fail(saved.status, saved.message);
        // Saving alone renders nothing; standard input is read only when asked for.
        if (!request.text && !request.textFile)
            return 0;
    }
    if (!font.warning.empty())
        std::cerr << "vitrelle-render: " << font.warning << "\n";

    for (const std::string& warning : IgnoredAlphaWarnings(*request.params))
        std::cerr << "vitrelle-render: " << warning << "\n";

    std::string utf8;
    if (request.text) {
        utf8 = *request.text;
    } else {
        if (!request.textFile && isatty(STDIN_FILENO))
            return Fail(kExitUsage, "no text given (pass TEXT, --text, --text-file or pipe it in; see --help)");
        if (const std::string error = ReadTextInput(request.textFile.value_or("-"), utf8); !error.empty())
            return Fail(kExitFailure, error);
        if (utf8.compare(0, 3, "\xEF\xBB\xBF") == 0)
            utf8.erase(0, 3);
    }
    const auto text = FromUtf8(utf8);
    if (!text)
        return Fail(kExitUsage, "the text is not valid UTF-8");

    if (!request.batch) {
        CVLRenderContext context;
        return RenderOne(context, request, *text, request.output);
    }

    if (request.output == "-")
        return Fail(kExitUsage, "--batch writes numbered files and needs -o FILE, not standard output");
    const auto lines = SplitLines(*text);
    if (lines.empty())
        return Fail(kExitFailure, "the text is empty: no image to write");
    const CBatchRenderer render = [&request](CVLRenderContext& context, CVLParams& params, std::u16string_view line,
                                             const std::string& output) {
        return RenderEncoded(context, request, params, line, output);
    };
    return RunBatch(lines, request.output, *request.params, render, isatty(STDERR_FILENO) == 1, kProgressAfterMs);
}

}  // namespace

int main(int argc, char** argv)
{
    int status = Run(argc, argv);
    // The help, the version and the profile listings go to standard output through its buffer:
    // one that could not all be written fails the run, as a file that could not be written does.
    std::cout.flush();
    if ((std::fflush(stdout) != 0 || std::ferror(stdout) != 0) && status == 0)
        status = Fail(kExitFailure, std::string("cannot write to standard output: ") + std::strerror(errno));
    if (!kExitQuickly)
        return status;
    // What the program printed is all that is left to do: the destructors of the forty-odd
    // libraries it loaded (each a page fault or more, several percent of a small run) only free
    // memory the exit gives back anyway.
    std::cerr.flush();
    std::fflush(nullptr);
    _exit(status);
}

// SPDX-License-Identifier: MIT
// WebP through libwebp's advanced interface: `exact` keeps the colours under alpha 0 in lossless
// files, which the simple interface may change to compress better.
#include "encode/encoders.h"

#include <webp/encode.h>

#include <memory>

namespace vitrelle::encode {

namespace {

struct CPictureGuard {
    WebPPicture* picture;
    ~CPictureGuard() { WebPPictureFree(picture); }
};

struct CWriterGuard {
    WebPMemoryWriter* writer;
    ~CWriterGuard() { WebPMemoryWriterClear(writer); }
};

}  // namespace

std::optional<std::vector<std::uint8_t>> EncodeWebp(const std::uint8_t* rows, int width, int height, int channels,
                                                    std::optional<int> quality)
{
    WebPConfig config;
    if (!WebPConfigInit(&config))
        return std::nullopt;
    if (quality) {
        config.quality = float(*quality);
        config.alpha_quality = 100;  // the edges of text are in its alpha: keep them exact
    } else {
        config.lossless = 1;
        config.exact = 1;
    }
    if (!WebPValidateConfig(&config))
        return std::nullopt;

    WebPPicture picture;
    if (!WebPPictureInit(&picture))
        return std::nullopt;
    const CPictureGuard pictureGuard{&picture};
    picture.use_argb = config.lossless;
    picture.width = width;
    picture.height = height;
    const int stride = width * channels;
    const int imported =
        channels == 4 ? WebPPictureImportRGBA(&picture, rows, stride) : WebPPictureImportRGB(&picture, rows, stride);
    if (!imported)
        return std::nullopt;

    WebPMemoryWriter writer;
    WebPMemoryWriterInit(&writer);
    const CWriterGuard writerGuard{&writer};
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &writer;
    if (!WebPEncode(&config, &picture))
        return std::nullopt;
    return std::vector<std::uint8_t>(writer.mem, writer.mem + writer.size);
}

}  // namespace vitrelle::encode

// SPDX-License-Identifier: MIT
#include "support/image_decode.h"

#include "picture/picture_reader.h"

#include <webp/decode.h>

#include <fstream>
#include <iterator>

namespace vitrelle::test {

// Turns WebP bytes or a JPEG file into a CDecodedImage, so that both can be examined through the
// same ARGB values. The decoders deliver four bytes per pixel in different channel orders, and
// each loop repacks them with MakeARGB. Input that can't be decoded gives nullopt. ReadFileBytes
// supplies a file's raw bytes in the form DecodeWebp takes.
std::optional<CDecodedImage> DecodeWebp(const std::vector<std::uint8_t>& bytes)
{
    WebPBitstreamFeatures features;
    // Read separately because the RGBA buffer decoded below no longer tells whether the file had
    // alpha or was lossless.
    if (WebPGetFeatures(bytes.data(), bytes.size(), &features) != VP8_STATUS_OK)
        return std::nullopt;
    CDecodedImage image;
    image.hasAlpha = features.has_alpha != 0;
    // libwebp reports 1 for lossy, 2 for lossless and 0 for undefined or mixed, so the last also
    // counts as not lossless.
    image.lossless = features.format == 2;
    std::uint8_t* rgba = WebPDecodeRGBA(bytes.data(), bytes.size(), &image.width, &image.height);
    if (rgba == nullptr)
        return std::nullopt;
    image.pixels.resize(std::size_t(image.width) * std::size_t(image.height));
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        const std::uint8_t* p = rgba + i * 4;
        image.pixels[i] = MakeARGB(p[3], p[0], p[1], p[2]);
    }
    // The buffer belongs to the caller and has to go back through libwebp's own free function.
    WebPFree(rgba);
    return image;
}

std::optional<CDecodedImage> ReadJpegFile(const std::string& path)
{
    const CDecodedPicture picture = ReadPictureFile(path);
    // The reader's success is not enough: a picture it recognises as another format is refused
    // too. The alpha and lossless flags keep their false defaults for a JPEG.
    if (!picture.load.Ok() || picture.load.format != CPictureFormat::Jpeg)
        return std::nullopt;
    CDecodedImage image;
    image.width = int(picture.load.width);
    image.height = int(picture.load.height);
    image.pixels.resize(std::size_t(image.width) * std::size_t(image.height));
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        const std::uint8_t* p = picture.pixels.data() + i * 4;  // B, G, R, A
        image.pixels[i] = MakeARGB(p[3], p[2], p[1], p[0]);
    }
    return image;
}

std::vector<std::uint8_t> ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace vitrelle::test

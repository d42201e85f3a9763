// SPDX-License-Identifier: MIT
// TIFF through libtiff, whose RGBA reader writes the picture straight into its buffer; its strip
// or tile buffers count against the scratch memory. libtiff's messages are kept quiet.
#include "picture/picture_codecs.h"

#include <tiffio.h>
#include <unistd.h>

#include <cstdarg>
#include <cstring>
#include <memory>

namespace vitrelle::picture {

namespace {

// Reading the directories alone needs little; a header asking for more is damaged.
constexpr std::size_t kHeaderScratch = std::size_t(64) << 20;

struct CTiffErrors {
    bool noMemory = false;
};

int OnMessage(TIFF*, void* user, const char*, const char* format, va_list)
{
    // libtiff says so when an allocation was refused or failed.
    if (user != nullptr && format != nullptr &&
        (std::strstr(format, "byte limit") != nullptr || std::strstr(format, "emory") != nullptr))
        static_cast<CTiffErrors*>(user)->noMemory = true;
    return 1;  // handled: nothing reaches libtiff's own handler, which prints
}

struct CTiffCloser {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using CTiffPtr = std::unique_ptr<TIFF, CTiffCloser>;

// Opens `file` from its start for libtiff, without mapping it into memory.
CTiffPtr Open(std::FILE* file, std::size_t scratch, CTiffErrors& errors)
{
    const int fd = ::dup(fileno(file));
    if (fd < 0 || ::lseek(fd, 0, SEEK_SET) != 0) {
        if (fd >= 0)
            ::close(fd);
        return nullptr;
    }
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr) {
        ::close(fd);
        return nullptr;
    }
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(scratch));
    TIFFOpenOptionsSetErrorHandlerExtR(options, OnMessage, &errors);
    TIFFOpenOptionsSetWarningHandlerExtR(options, OnMessage, nullptr);
    TIFF* tif = TIFFFdOpenExt(fd, "picture", "rm", options);
    TIFFOpenOptionsFree(options);
    if (tif == nullptr)
        ::close(fd);  // on success TIFFClose closes it
    return CTiffPtr(tif);
}

bool SizeOf(TIFF* tif, CPictureSize& size)
{
    std::uint32_t width = 0, height = 0;
    if (TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) != 1 || TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height) != 1)
        return false;
    size.width = width;
    size.height = height;
    return true;
}

std::uint8_t Straight(unsigned c, unsigned a)
{
    const unsigned v = (c * 255 + a / 2) / a;
    return std::uint8_t(v > 255 ? 255 : v);
}

}  // namespace

bool ReadTiffSize(std::FILE* file, CPictureSize& size)
{
    CTiffErrors errors;
    const CTiffPtr tif = Open(file, kHeaderScratch, errors);
    return tif && SizeOf(tif.get(), size);
}

CPictureError DecodeTiff(std::FILE* file, const CPictureSize& size, std::size_t scratch, CPixelBuffer& pixels)
{
    CTiffErrors errors;
    const CTiffPtr tif = Open(file, scratch, errors);
    CPictureSize read;
    char why[1024];
    if (!tif || !SizeOf(tif.get(), read) || read.width != size.width || read.height != size.height ||
        TIFFRGBAImageOK(tif.get(), why) != 1)
        return errors.noMemory ? CPictureError::NoMemory : CPictureError::Damaged;
    pixels = AllocatePixels(size);
    if (pixels.empty())
        return CPictureError::NoMemory;
    // 32-bit words 0xAABBGGRR, premultiplied when the picture has alpha, top row first.
    if (TIFFReadRGBAImageOriented(tif.get(), std::uint32_t(size.width), std::uint32_t(size.height),
                                  reinterpret_cast<std::uint32_t*>(pixels.data()), ORIENTATION_TOPLEFT, 1) != 1)
        return errors.noMemory ? CPictureError::NoMemory : CPictureError::Damaged;
    std::uint8_t* p = pixels.data();
    const std::size_t bytes = std::size_t(size.width) * std::size_t(size.height) * 4;
    for (std::size_t i = 0; i < bytes; i += 4) {
        std::uint32_t v;
        std::memcpy(&v, p + i, 4);
        const unsigned r = v & 0xff, g = (v >> 8) & 0xff, b = (v >> 16) & 0xff, a = v >> 24;
        const bool partial = a != 0 && a != 255;
        p[i] = partial ? Straight(b, a) : std::uint8_t(b);
        p[i + 1] = partial ? Straight(g, a) : std::uint8_t(g);
        p[i + 2] = partial ? Straight(r, a) : std::uint8_t(r);
        p[i + 3] = std::uint8_t(a);
    }
    return CPictureError::None;
}

}  // namespace vitrelle::picture

// SPDX-License-Identifier: MIT
#include "picture/picture_reader.h"

#include "picture/picture_codecs.h"

#include "on_demand_library.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>

namespace vitrelle {

namespace {

using picture::CPictureSize;

// Reads a picture in steps, each of which can end the read with its own error: open the file,
// sniff its signature, pick the codec from a table, load the library it needs, read the header's
// size, check it, decode. Header and pixels are read in two passes over one FILE, rewound before
// each. The size check has to precede the decode, since the scratch allowance is worked out from
// the size.
struct CCodec {
    CPictureFormat format;
    bool (*readSize)(std::FILE* file, CPictureSize& size);
    CPictureError (*decode)(std::FILE* file, const CPictureSize& size, std::size_t scratch, CPixelBuffer& pixels);
    const char* library;  // the shared library it needs, opened on first use; none for those built in
};

const CCodec kCodecs[] = {
    {CPictureFormat::Png, picture::ReadPngSize, picture::DecodePng, nullptr},
    {CPictureFormat::Jpeg, picture::ReadJpegSize, picture::DecodeJpeg, VITRELLE_JPEG_SONAME},
    {CPictureFormat::Gif, picture::ReadGifSize, picture::DecodeGif, nullptr},
    {CPictureFormat::Bmp, picture::ReadBmpSize, picture::DecodeBmp, nullptr},
    {CPictureFormat::Tiff, picture::ReadTiffSize, picture::DecodeTiff, VITRELLE_TIFF_SONAME},
};

// All that reading one picture may take: 1.3 times the 32-bit size of the largest picture allowed.
// What its own pixels leave of it is the decoder's scratch memory.
constexpr std::int64_t kReadBytes = kMaxPicturePixels * 4 * 13 / 10;

struct CFileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using CFilePtr = std::unique_ptr<std::FILE, CFileCloser>;

// Opens a regular file for reading. Without O_NONBLOCK opening a FIFO would wait for a writer.
CFilePtr OpenRegularFile(const std::string& path, CPictureError& error)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = errno == ENOENT || errno == ENOTDIR ? CPictureError::NotFound : CPictureError::Unreadable;
        return nullptr;
    }
    struct stat info {};
    // Asks the open descriptor, not the path, so the type checked is that of the file being read
    // even if the path is replaced meanwhile.
    const bool known = ::fstat(fd, &info) == 0;
    if (!known || !S_ISREG(info.st_mode)) {
        error = known ? CPictureError::NotRegularFile : CPictureError::Unreadable;
        ::close(fd);
        return nullptr;
    }
    // Only the open needed O_NONBLOCK, so it is cleared before reading. Once fdopen succeeds the
    // FILE owns the descriptor; until then each failure has to close it.
    const int flags = ::fcntl(fd, F_GETFL);
    std::FILE* file = flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0 ? nullptr : ::fdopen(fd, "rb");
    if (file == nullptr) {
        error = CPictureError::Unreadable;
        ::close(fd);
        return nullptr;
    }
    // An empty file comes back open but with an error set, so the caller tests both; sniffing it
    // would give UnsupportedFormat instead.
    if (info.st_size == 0)
        error = CPictureError::Damaged;
    return CFilePtr(file);
}

CPictureError CheckSize(const CPictureSize& size, std::int64_t pixelsAllowed)
{
    // Both sides are checked before their product, which could overflow otherwise.
    if (size.width > kMaxPictureSide || size.height > kMaxPictureSide || size.width * size.height > kMaxPicturePixels)
        return CPictureError::TooLarge;
    return size.width * size.height > pixelsAllowed ? CPictureError::OverBudget : CPictureError::None;
}

}  // namespace

CDecodedPicture ReadPictureFile(const std::string& path, std::int64_t maxPixels)
{
    CDecodedPicture result;
    CPictureLoad& load = result.load;
    // A negative allowance becomes 0, which refuses any picture as OverBudget, as each has at
    // least one pixel.
    load.pixelsAllowed = std::clamp<std::int64_t>(maxPixels, 0, kMaxPicturePixels);
    CFilePtr file = OpenRegularFile(path, load.error);
    if (!file || !load.Ok())
        return result;

    std::uint8_t head[kPictureSignatureBytes] = {};
    const std::size_t got = std::fread(head, 1, sizeof head, file.get());
    if (std::ferror(file.get())) {
        load.error = CPictureError::Unreadable;
        return result;
    }
    load.format = SniffPictureFormat({head, got});
    const CCodec* codec = nullptr;
    for (const CCodec& c : kCodecs)
        if (c.format == load.format)
            codec = &c;
    if (codec == nullptr) {
        load.error = CPictureError::UnsupportedFormat;
        return result;
    }

    // Comes before readSize, which makes the first calls into the library.
    if (codec->library != nullptr) {
        if (std::string why = OnDemandLibraryError(codec->library); !why.empty()) {
            load.error = CPictureError::MissingLibrary;
            load.library = std::move(why);
            return result;
        }
    }

    CPictureSize size;
    std::rewind(file.get());
    if (!codec->readSize(file.get(), size) || size.width <= 0 || size.height <= 0) {
        load.error = std::ferror(file.get()) ? CPictureError::Unreadable : CPictureError::Damaged;
        return result;
    }
    load.width = size.width;
    load.height = size.height;
    load.error = CheckSize(size, load.pixelsAllowed);
    if (!load.Ok())
        return result;

    // Rewinding also clears the stream's error flag, so the ferror below speaks of the decode
    // alone.
    std::rewind(file.get());
    // Cannot go negative after CheckSize: the largest picture takes 268435456 of the 348966092
    // bytes and leaves 80530636.
    const auto scratch = std::size_t(kReadBytes - 4 * size.width * size.height);
    load.error = codec->decode(file.get(), size, scratch, result.pixels);
    if (load.Ok() && std::ferror(file.get()))
        load.error = CPictureError::Unreadable;
    if (load.Ok() && result.pixels.size() < std::size_t(size.width * size.height * 4))
        load.error = CPictureError::Damaged;
    // A decoder may fail with some rows already written; clearing the buffer keeps a partial
    // picture from the caller, while the load keeps format and size for the message.
    if (!load.Ok())
        result.pixels.clear();
    return result;
}

namespace picture {

CPixelBuffer AllocatePixels(const CPictureSize& size)
{
    if (size.width <= 0 || size.height <= 0 || size.width > kMaxPictureSide || size.height > kMaxPictureSide)
        return {};
    return CPixelBuffer::Allocate(std::size_t(size.width) * std::size_t(size.height) * 4);
}

}  // namespace picture

}  // namespace vitrelle

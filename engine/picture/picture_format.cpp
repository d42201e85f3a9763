// SPDX-License-Identifier: MIT
#include "picture/picture_format.h"

#include <algorithm>
#include <string_view>

namespace vitrelle {

namespace {

// Matches a file's first bytes against a fixed table of signatures and gives the format of the
// first entry they begin with, or Unknown when none fits.
struct CSignature {
    std::string_view bytes;
    CPictureFormat format;
};

using namespace std::string_view_literals;

// The sv suffix keeps the zero bytes in the TIFF entries: read as a plain C string, "MM\0*" would
// end after two bytes and anything starting with MM would pass as TIFF.
const CSignature kSignatures[] = {
    {"\x89PNG\r\n\x1a\n"sv, CPictureFormat::Png},
    {"\xff\xd8\xff"sv, CPictureFormat::Jpeg},
    {"GIF87a"sv, CPictureFormat::Gif},
    {"GIF89a"sv, CPictureFormat::Gif},
    {"BM"sv, CPictureFormat::Bmp},
    {"II*\0"sv, CPictureFormat::Tiff},
    {"MM\0*"sv, CPictureFormat::Tiff},
    {"II+\0"sv, CPictureFormat::Tiff},  // BigTIFF
    {"MM\0+"sv, CPictureFormat::Tiff},
};

}  // namespace

CPictureFormat SniffPictureFormat(std::span<const std::uint8_t> head)
{
    for (const CSignature& s : kSignatures)
        if (head.size() >= s.bytes.size() && std::equal(s.bytes.begin(), s.bytes.end(), head.begin(),
                                                        [](char a, std::uint8_t b) { return std::uint8_t(a) == b; }))
            return s.format;
    return CPictureFormat::Unknown;
}

}  // namespace vitrelle

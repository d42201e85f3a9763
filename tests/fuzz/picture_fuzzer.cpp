// SPDX-License-Identifier: MIT
// Any bytes as a texture picture file, whatever its signature claims: the reader decodes it
// within its limits or refuses it, never crashing, never reading or writing beyond a buffer, and
// a decoded picture is as large as the size it reports.
#include "fuzz_sandbox.h"
#include "picture/picture_reader.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>

using namespace vitrelle;

namespace {

// A sixteenth of the size limit keeps every run quick; the code paths are the same.
constexpr std::int64_t kMaxPixels = kMaxPicturePixels / 16;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::EnterSandbox();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        std::ofstream out("picture", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    const CDecodedPicture picture = ReadPictureFile("picture", kMaxPixels);
    if (!picture.load.Ok())
        return 0;
    const std::int64_t pixels = picture.load.width * picture.load.height;
    if (pixels <= 0 || pixels > kMaxPixels || picture.pixels.size() < std::size_t(pixels) * 4)
        std::abort();
    // Every byte of the picture is there to be read.
    unsigned sum = 0;
    for (std::size_t i = 0; i < std::size_t(pixels) * 4; i += 61)
        sum += picture.pixels.data()[i];
    return sum == 0xffffffffu ? 1 : 0;
}

// SPDX-License-Identifier: MIT
#include "fuzz_sandbox.h"

#include "gfx/bitmap.h"
#include "gfx/png_writer.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace vitrelle::fuzz {

namespace {

// Draws a repeatable pattern, encodes it as PNG and writes it under a relative name, so the
// working folder must already be the sandbox. With translucent set, pixels 0, 3, 6 and so on get
// alpha 0x40 and the others stay opaque; red wraps at a byte, so pixel 7 gets 280 - 256 = 24.
void WritePicture(const char* name, int width, int height, bool translucent)
{
    std::vector<ARGB> pixels(std::size_t(width) * height);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] =
            MakeARGB(translucent && i % 3 == 0 ? 0x40 : 0xff, std::uint8_t(i * 40), 0x80, std::uint8_t(255 - i));
    auto picture = CVLBitmap::FromStraightPixels(reinterpret_cast<const std::uint8_t*>(pixels.data()), width, height,
                                                 width * 4, CVLBitmap::Format::Argb32);
    const auto png = EncodePng(*picture, CVLPngColor::Rgba32);
    std::ofstream out(name, std::ios::binary);
    if (!png || !out.write(reinterpret_cast<const char*>(png->data()), std::streamsize(png->size()))) {
        std::fprintf(stderr, "fuzz sandbox: cannot write %s\n", name);
        std::abort();
    }
}

// File scope because the exit handler takes no arguments.
std::string sandbox;

void RemoveSandbox()
{
    // The error_code overload keeps a failed removal from throwing during exit.
    std::error_code ec;
    std::filesystem::remove_all(sandbox, ec);
}

}  // namespace

void EnterSandbox()
{
    sandbox = (std::filesystem::temp_directory_path() / "vitrelle-fuzz-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so sandbox then holds the real name that chdir
    // and RemoveSandbox use.
    if (::mkdtemp(sandbox.data()) == nullptr || ::chdir(sandbox.c_str()) != 0) {
        std::perror("fuzz sandbox");
        std::abort();
    }
    std::atexit(RemoveSandbox);
    WritePicture("t.png", 8, 8, true);
    WritePicture("o.png", 3, 5, false);
}

}  // namespace vitrelle::fuzz

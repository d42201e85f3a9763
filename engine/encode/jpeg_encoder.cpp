// SPDX-License-Identifier: MIT
// JPEG through libjpeg(-turbo) into memory. libjpeg leaves an error with a long jump out of its
// error handler; the code between setjmp and the jump holds nothing that needs destroying.
#include "encode/encoders.h"

#include <cstdio>
// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

#include <csetjmp>
#include <cstdlib>

namespace vitrelle::encode {

namespace {

struct CJpegEncoder {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    std::jmp_buf jump;
    unsigned char* buffer;
    unsigned long size;
};

void OnError(j_common_ptr cinfo)
{
    std::longjmp(static_cast<CJpegEncoder*>(cinfo->client_data)->jump, 1);
}

void Quiet(j_common_ptr) {}

// Compresses into e.buffer; false when libjpeg gave up.
bool Compress(CJpegEncoder& e, const std::uint8_t* rows, int width, int height, int quality)
{
    if (setjmp(e.jump) != 0)
        return false;
    jpeg_create_compress(&e.cinfo);
    jpeg_mem_dest(&e.cinfo, &e.buffer, &e.size);
    e.cinfo.image_width = JDIMENSION(width);
    e.cinfo.image_height = JDIMENSION(height);
    e.cinfo.input_components = 3;
    e.cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&e.cinfo);
    jpeg_set_quality(&e.cinfo, quality, TRUE);
    if (quality >= 90) {
        // Full-resolution colour: halved chroma smears coloured edges, which text is made of.
        e.cinfo.comp_info[0].h_samp_factor = 1;
        e.cinfo.comp_info[0].v_samp_factor = 1;
    }
    e.cinfo.optimize_coding = TRUE;
    jpeg_start_compress(&e.cinfo, TRUE);
    const std::size_t stride = std::size_t(width) * 3;
    while (e.cinfo.next_scanline < e.cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rows + std::size_t(e.cinfo.next_scanline) * stride);
        jpeg_write_scanlines(&e.cinfo, &row, 1);
    }
    jpeg_finish_compress(&e.cinfo);
    return true;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> EncodeJpeg(const std::uint8_t* rows, int width, int height, int quality)
{
    CJpegEncoder e{};
    e.cinfo.err = jpeg_std_error(&e.errors);
    e.errors.error_exit = OnError;
    e.errors.output_message = Quiet;
    e.cinfo.client_data = &e;
    const bool ok = Compress(e, rows, width, height, quality);
    jpeg_destroy_compress(&e.cinfo);
    std::optional<std::vector<std::uint8_t>> bytes;
    if (ok && e.buffer != nullptr)
        bytes.emplace(e.buffer, e.buffer + e.size);
    std::free(e.buffer);
    return bytes;
}

}  // namespace vitrelle::encode

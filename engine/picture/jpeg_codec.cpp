// SPDX-License-Identifier: MIT
// JPEG through libjpeg(-turbo), decoded row by row straight into the picture's buffer as B, G, R, A.
// libjpeg leaves a damaged file with a long jump out of its error handler: the code between
// setjmp and the jump holds nothing that needs destroying.
#include "picture/picture_codecs.h"

#include <jpeglib.h>
// After jpeglib.h: which messages exist depends on its configuration.
#include <jerror.h>

#include <csetjmp>

namespace vitrelle::picture {

namespace {

// A progressive file may rewrite its coefficients in any number of scans; real ones use a dozen.
constexpr int kMaxScans = 500;

struct CJpegSession {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr errors;
    jpeg_progress_mgr progress;
    std::jmp_buf jump;
    std::FILE* file;
    bool damaged;
    bool noMemory;
};

CJpegSession& SessionOf(j_common_ptr cinfo)
{
    return *static_cast<CJpegSession*>(cinfo->client_data);
}

void OnError(j_common_ptr cinfo)
{
    CJpegSession& s = SessionOf(cinfo);
    const int code = cinfo->err->msg_code;
    (code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE ? s.noMemory : s.damaged) = true;
    std::longjmp(s.jump, 1);
}

// Warnings about the data mean a damaged or cut-short file (libjpeg would make up the rest);
// others (extra bytes between markers, an odd JFIF version) do not.
void OnMessage(j_common_ptr cinfo, int level)
{
    if (level >= 0)
        return;
    switch (cinfo->err->msg_code) {
        case JWRN_ARITH_BAD_CODE:
        case JWRN_HIT_MARKER:
        case JWRN_HUFF_BAD_CODE:
        case JWRN_JPEG_EOF:
        case JWRN_MUST_RESYNC:
        case JWRN_NOT_SEQUENTIAL:
            SessionOf(cinfo).damaged = true;
            break;
        default:
            break;
    }
}

void OnProgress(j_common_ptr cinfo)
{
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans) {
        cinfo->err->msg_code = JERR_NOTIMPL;
        OnError(cinfo);
    }
}

void Quiet(j_common_ptr) {}

// Runs `step` on the session; false when libjpeg gave up on the file.
bool Guarded(CJpegSession& s, void (*step)(CJpegSession& s, void* context), void* context)
{
    if (setjmp(s.jump) != 0)
        return false;
    step(s, context);
    return true;
}

void Begin(CJpegSession& s, std::FILE* file)
{
    s.file = file;
    s.cinfo.err = jpeg_std_error(&s.errors);
    s.errors.error_exit = OnError;
    s.errors.emit_message = OnMessage;
    s.errors.output_message = Quiet;
    s.cinfo.client_data = &s;
}

void ReadHeader(CJpegSession& s, void*)
{
    jpeg_create_decompress(&s.cinfo);
    jpeg_stdio_src(&s.cinfo, s.file);
    jpeg_read_header(&s.cinfo, TRUE);
}

struct CDecodeTarget {
    std::uint8_t* pixels;
    std::int64_t width;
    std::int64_t height;
    std::size_t scratch;
};

// CMYK as Adobe stores it (inverted), like every common writer; to B, G, R, A in place.
void CmykRowToBgra(std::uint8_t* p, std::int64_t width)
{
    for (std::int64_t x = 0; x < width; ++x, p += 4) {
        const unsigned c = p[0], m = p[1], y = p[2], k = p[3];
        p[0] = std::uint8_t(k * y / 255);
        p[1] = std::uint8_t(k * m / 255);
        p[2] = std::uint8_t(k * c / 255);
        p[3] = 255;
    }
}

void Decode(CJpegSession& s, void* context)
{
    const auto& target = *static_cast<const CDecodeTarget*>(context);
    jpeg_create_decompress(&s.cinfo);
    // libjpeg counts its coefficient buffers (a progressive file's whole picture) against this.
    s.cinfo.mem->max_memory_to_use = long(target.scratch);
    s.progress.progress_monitor = OnProgress;
    s.cinfo.progress = &s.progress;
    jpeg_stdio_src(&s.cinfo, s.file);
    jpeg_read_header(&s.cinfo, TRUE);
    const bool cmyk = s.cinfo.jpeg_color_space == JCS_CMYK || s.cinfo.jpeg_color_space == JCS_YCCK;
    s.cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    jpeg_start_decompress(&s.cinfo);
    if (s.cinfo.output_width != target.width || s.cinfo.output_height != target.height ||
        s.cinfo.output_components != 4) {
        s.damaged = true;
        return;
    }
    const std::size_t stride = std::size_t(target.width) * 4;
    while (s.cinfo.output_scanline < s.cinfo.output_height) {
        JSAMPROW row = target.pixels + std::size_t(s.cinfo.output_scanline) * stride;
        // Past the end of the data libjpeg makes rows up: stop at once, leaving the rest untouched.
        if (jpeg_read_scanlines(&s.cinfo, &row, 1) != 1 || s.damaged) {
            s.damaged = true;
            return;
        }
        if (cmyk)
            CmykRowToBgra(row, target.width);
    }
    jpeg_finish_decompress(&s.cinfo);
}

}  // namespace

bool ReadJpegSize(std::FILE* file, CPictureSize& size)
{
    CJpegSession s{};
    Begin(s, file);
    const bool read = Guarded(s, ReadHeader, nullptr) && !s.damaged;
    if (read) {
        size.width = s.cinfo.image_width;
        size.height = s.cinfo.image_height;
    }
    jpeg_destroy_decompress(&s.cinfo);
    return read;
}

CPictureError DecodeJpeg(std::FILE* file, const CPictureSize& size, std::size_t scratch, CPixelBuffer& pixels)
{
    pixels = AllocatePixels(size);
    if (pixels.empty())
        return CPictureError::NoMemory;
    CJpegSession s{};
    Begin(s, file);
    CDecodeTarget target{pixels.data(), size.width, size.height, scratch};
    const bool decoded = Guarded(s, Decode, &target);
    jpeg_destroy_decompress(&s.cinfo);
    if (s.noMemory)
        return CPictureError::NoMemory;
    return decoded && !s.damaged ? CPictureError::None : CPictureError::Damaged;
}

}  // namespace vitrelle::picture

// SPDX-License-Identifier: MIT
// libjpeg is opened when a JPEG picture is first read or a JPEG file first written rather than
// when the program starts: most runs write PNG, and every library loaded at start-up costs each
// run its loading and relocation. The functions the decoder and the encoder call are defined here
// and pass the call on to the library.
#include "on_demand_library.h"

#include <cstdio>
// Needs FILE and size_t before it.
#include <jpeglib.h>

#define VITRELLE_FORWARD(ret, name, params, args) \
    VITRELLE_FORWARD_ON_DEMAND(VITRELLE_JPEG_SONAME, ret, name, params, args)

VITRELLE_FORWARD(jpeg_error_mgr*, jpeg_std_error, (jpeg_error_mgr * errors), (errors))
VITRELLE_FORWARD(void, jpeg_CreateDecompress, (j_decompress_ptr info, int version, size_t size), (info, version, size))
VITRELLE_FORWARD(void, jpeg_destroy_decompress, (j_decompress_ptr info), (info))
VITRELLE_FORWARD(void, jpeg_stdio_src, (j_decompress_ptr info, FILE* file), (info, file))
VITRELLE_FORWARD(int, jpeg_read_header, (j_decompress_ptr info, boolean requireImage), (info, requireImage))
VITRELLE_FORWARD(boolean, jpeg_start_decompress, (j_decompress_ptr info), (info))
VITRELLE_FORWARD(JDIMENSION, jpeg_read_scanlines, (j_decompress_ptr info, JSAMPARRAY rows, JDIMENSION count),
                 (info, rows, count))
VITRELLE_FORWARD(boolean, jpeg_finish_decompress, (j_decompress_ptr info), (info))
VITRELLE_FORWARD(void, jpeg_CreateCompress, (j_compress_ptr info, int version, size_t size), (info, version, size))
VITRELLE_FORWARD(void, jpeg_destroy_compress, (j_compress_ptr info), (info))
VITRELLE_FORWARD(void, jpeg_mem_dest, (j_compress_ptr info, unsigned char** buffer, unsigned long* size),
                 (info, buffer, size))
VITRELLE_FORWARD(void, jpeg_set_defaults, (j_compress_ptr info), (info))
VITRELLE_FORWARD(void, jpeg_set_quality, (j_compress_ptr info, int quality, boolean forceBaseline),
                 (info, quality, forceBaseline))
VITRELLE_FORWARD(void, jpeg_start_compress, (j_compress_ptr info, boolean writeAllTables), (info, writeAllTables))
VITRELLE_FORWARD(JDIMENSION, jpeg_write_scanlines, (j_compress_ptr info, JSAMPARRAY rows, JDIMENSION count),
                 (info, rows, count))
VITRELLE_FORWARD(void, jpeg_finish_compress, (j_compress_ptr info), (info))

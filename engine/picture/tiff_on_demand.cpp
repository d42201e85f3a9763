// SPDX-License-Identifier: MIT
// libtiff, and the half-dozen libraries it brings (WebP, zstd, LZMA, LERC, JBIG, libdeflate), are
// opened when a TIFF texture is first read rather than when the program starts: most runs never
// read one, and every library loaded at start-up costs each run. The functions the decoder calls
// are defined here and pass the call on to the library.
#include "on_demand_library.h"

#include <tiffio.h>

#include <cstdarg>

#define VITRELLE_FORWARD(ret, name, params, args) \
    VITRELLE_FORWARD_ON_DEMAND(VITRELLE_TIFF_SONAME, ret, name, params, args)

VITRELLE_FORWARD(TIFFOpenOptions*, TIFFOpenOptionsAlloc, (), ())
VITRELLE_FORWARD(void, TIFFOpenOptionsFree, (TIFFOpenOptions * options), (options))
VITRELLE_FORWARD(void, TIFFOpenOptionsSetMaxSingleMemAlloc, (TIFFOpenOptions * options, tmsize_t bytes),
                 (options, bytes))
VITRELLE_FORWARD(void, TIFFOpenOptionsSetErrorHandlerExtR,
                 (TIFFOpenOptions * options, TIFFErrorHandlerExtR handler, void* data), (options, handler, data))
VITRELLE_FORWARD(void, TIFFOpenOptionsSetWarningHandlerExtR,
                 (TIFFOpenOptions * options, TIFFErrorHandlerExtR handler, void* data), (options, handler, data))
VITRELLE_FORWARD(TIFF*, TIFFFdOpenExt, (int fd, const char* name, const char* mode, TIFFOpenOptions* options),
                 (fd, name, mode, options))
VITRELLE_FORWARD(void, TIFFClose, (TIFF * tif), (tif))
VITRELLE_FORWARD(int, TIFFVGetField, (TIFF * tif, uint32_t tag, va_list values), (tif, tag, values))
VITRELLE_FORWARD(int, TIFFRGBAImageOK, (TIFF * tif, char why[1024]), (tif, why))
VITRELLE_FORWARD(int, TIFFReadRGBAImageOriented,
                 (TIFF * tif, uint32_t width, uint32_t height, uint32_t* raster, int orientation, int stop),
                 (tif, width, height, raster, orientation, stop))

extern "C" int TIFFGetField(TIFF* tif, uint32_t tag, ...)
{
    va_list values;
    va_start(values, tag);
    const int result = TIFFVGetField(tif, tag, values);
    va_end(values);
    return result;
}

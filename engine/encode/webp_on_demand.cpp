// SPDX-License-Identifier: MIT
// libwebp is opened when a WebP file is first written rather than when the program starts: most
// runs write PNG, and every library loaded at start-up costs each run its loading and
// relocation. The functions the encoder calls are defined here and pass the call on to the
// library.
#include "on_demand_library.h"

#include <webp/encode.h>

#define VITRELLE_FORWARD(ret, name, params, args) \
    VITRELLE_FORWARD_ON_DEMAND(VITRELLE_WEBP_SONAME, ret, name, params, args)

VITRELLE_FORWARD(int, WebPConfigInitInternal, (WebPConfig * config, WebPPreset preset, float quality, int version),
                 (config, preset, quality, version))
VITRELLE_FORWARD(int, WebPValidateConfig, (const WebPConfig* config), (config))
VITRELLE_FORWARD(int, WebPPictureInitInternal, (WebPPicture * picture, int version), (picture, version))
VITRELLE_FORWARD(int, WebPPictureImportRGB, (WebPPicture * picture, const uint8_t* rgb, int stride),
                 (picture, rgb, stride))
VITRELLE_FORWARD(int, WebPPictureImportRGBA, (WebPPicture * picture, const uint8_t* rgba, int stride),
                 (picture, rgba, stride))
VITRELLE_FORWARD(void, WebPPictureFree, (WebPPicture * picture), (picture))
VITRELLE_FORWARD(void, WebPMemoryWriterInit, (WebPMemoryWriter * writer), (writer))
VITRELLE_FORWARD(void, WebPMemoryWriterClear, (WebPMemoryWriter * writer), (writer))
VITRELLE_FORWARD(int, WebPMemoryWrite, (const uint8_t* data, size_t size, const WebPPicture* picture),
                 (data, size, picture))
VITRELLE_FORWARD(int, WebPEncode, (const WebPConfig* config, WebPPicture* picture), (config, picture))

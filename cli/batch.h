// SPDX-License-Identifier: MIT
#pragma once

#include "io/output_file.h"
#include "params.h"
#include "render.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vitrelle {

// The file bytes made for one line of a batch, or the exit status and the message for why there
// are none.
struct CBatchImage {
    std::vector<std::uint8_t> bytes;
    int status = 0;
    std::string message;
    CStagedOutput staged;  // the bytes, once written beside the file they replace

    static CBatchImage Failure(int status, std::string message)
    {
        CBatchImage image;
        image.status = status;
        image.message = std::move(message);
        return image;
    }
};

// Makes the file bytes of `text` (one line) for the file `output`, with a context and settings
// of the calling thread's own.
using CBatchRenderer = std::function<CBatchImage(CVLRenderContext& context, CVLParams& params, std::u16string_view text,
                                                 const std::string& output)>;

// The file a batch writes line `number` (from 1) of `count` lines to: a "%d" in `output`,
// optionally with a zero and a width ("%04d"), becomes the number; otherwise the number, padded
// with zeros to the width of `count`, goes before the extension (out.png -> out-003.png).
std::string BatchFileName(const std::string& output, std::size_t number, std::size_t count);

// Renders every non-empty line of `lines` with its own copy of `params` on as many threads as
// the engine uses (one when a fill has a texture picture, which the threads would share), and
// writes the images in the order of the lines, one start-up for all. A line that fails is
// reported with its number on `errors` and the others go on. On a terminal, a batch that takes
// longer than `progressAfterMs` shows on `errors` how far it is, how fast and how long is left.
// Returns 0 when every line was written, otherwise the status of the last line that failed.
int RunBatch(const std::vector<std::u16string>& lines, const std::string& output, const CVLParams& params,
             const CBatchRenderer& render, bool progressOnTerminal, int progressAfterMs);

}  // namespace vitrelle

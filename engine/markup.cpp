// SPDX-License-Identifier: MIT
#include "markup.h"

#include "gfx/rich_text.h"
#include "render.h"
#include "text/utf.h"

namespace vitrelle {

// Finds the first markup error in a text, going line by line, and words it as a position and a
// message.
std::string CVLMarkupError::Describe() const
{
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + message;
}

std::optional<CVLMarkupError> CheckMarkup(std::u16string_view text)
{
    const std::vector<std::u16string> lines = SplitLines(text);
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (auto problem = gfx::CheckLineMarkup(ToUtf8ForDisplay(lines[i])))
            return CVLMarkupError{int(i) + 1, problem->column, std::move(problem->message)};
    return std::nullopt;
}

}  // namespace vitrelle

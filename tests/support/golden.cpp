// SPDX-License-Identifier: MIT
#include "support/golden.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

namespace vitrelle::test {

namespace {

// The lines of a text with their line breaks, so that a missing final break is a difference too.
std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // The break stays with its line, so "a\nb" gives "a\n" and "b", while a text ending in a
        // break gets no extra empty line. The views point into `text`, which must outlive them.
        const std::size_t length = end == std::string_view::npos ? text.size() : end + 1;
        lines.push_back(text.substr(0, length));
        text.remove_prefix(length);
    }
    return lines;
}

// Both indexes are filled in for each kind, because a hunk header takes its two start lines from
// the hunk's first edit, whatever kind that is.
struct CEdit {
    char kind;         // ' ' both, '-' expected only, '+' actual only
    std::size_t a, b;  // line indexes in expected and actual (the next ones for an insertion or deletion)
};

// A shortest edit script from the longest common subsequence, after the common head and tail.
std::vector<CEdit> EditScript(const std::vector<std::string_view>& a, const std::vector<std::string_view>& b)
{
    std::size_t head = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head])
        ++head;
    std::size_t tail = 0;
    // The bounds subtract `head` so that no line counts in both ends: for one line "x" against
    // two, head is 1 and the shorter side leaves nothing for the tail.
    while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
        ++tail;
    // Only the middle goes into the table, whose size is (n + 1) * (m + 1); a small change in a
    // long text stays cheap.
    const std::size_t n = a.size() - head - tail, m = b.size() - head - tail;
    // common[i][j]: the longest common subsequence of a[head + i ..] and b[head + j ..].
    std::vector<std::vector<std::size_t>> common(n + 1, std::vector<std::size_t>(m + 1, 0));
    // Filled from the end because a cell needs its neighbours at i + 1 and j + 1; the extra row
    // and column of zeros stand for an exhausted side.
    for (std::size_t i = n; i-- > 0;)
        for (std::size_t j = m; j-- > 0;)
            common[i][j] =
                a[head + i] == b[head + j] ? common[i + 1][j + 1] + 1 : std::max(common[i + 1][j], common[i][j + 1]);
    std::vector<CEdit> edits;
    for (std::size_t k = 0; k < head; ++k)
        edits.push_back({' ', k, k});
    std::size_t i = 0, j = 0;
    // Walks the table from the front, dropping the line whose loss keeps the longer common rest.
    // For x, y against y, x the two choices tie, so the result is -x, y, +x.
    while (i < n || j < m) {
        if (i < n && j < m && a[head + i] == b[head + j]) {
            edits.push_back({' ', head + i++, head + j++});
        } else if (i < n && (j == m || common[i + 1][j] >= common[i][j + 1])) {
            edits.push_back({'-', head + i++, head + j});  // deletions first, as diff prints them
        } else {
            edits.push_back({'+', head + i, head + j++});
        }
    }
    // The tail starts right after the middle, at head + n in the expected text and head + m in the
    // actual one.
    for (std::size_t k = 0; k < tail; ++k)
        edits.push_back({' ', head + n + k, head + m + k});
    return edits;
}

void PrintLine(std::ostringstream& out, char kind, std::string_view line)
{
    out << kind;
    // Only the last line of a text can lack its break; it gets one here, plus the marker line diff
    // uses, so the next output starts on a new line.
    if (!line.empty() && line.back() == '\n') {
        out << line;
    } else {
        out << line << "\n\\ No newline at end of file\n";
    }
}

// A hunk's range as a unified diff writes it: an empty range names the line before it.
std::string Range(std::size_t first, std::size_t count)
{
    // `first` counts from 0 and the output from 1: first 3 with 2 lines gives "4,2", while first 3
    // with none gives "3,0", and an empty range at the top gives "0,0".
    return std::to_string(count == 0 ? first : first + 1) + "," + std::to_string(count);
}

// `found` tells a file that could not be opened from an empty one, since both return an empty
// string.
std::string ReadWhole(const std::filesystem::path& path, bool& found)
{
    std::ifstream in(path, std::ios::binary);
    found = bool(in);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteWhole(const std::filesystem::path& path, std::string_view text)
{
    std::error_code ec;
    // The error is not checked here: if the folder is still missing, opening the file fails and
    // the final test of the stream reports it.
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), std::streamsize(text.size()));
    // Closed before the stream is tested, so that a failure to write out buffered bytes counts
    // too.
    out.close();
    return bool(out);
}

}  // namespace

std::string UnifiedDiff(std::string_view expected, std::string_view actual, std::string_view expectedName,
                        std::string_view actualName, int context)
{
    const std::vector<std::string_view> a = SplitLines(expected), b = SplitLines(actual);
    const std::vector<CEdit> edits = EditScript(a, b);
    // A negative context counts as 0.
    const std::size_t around = std::size_t(std::max(context, 0));
    std::ostringstream out;
    // Tested before the header is written, because callers take an empty string to mean equal
    // texts.
    if (std::none_of(edits.begin(), edits.end(), [](const CEdit& e) { return e.kind != ' '; }))
        return {};
    out << "--- " << expectedName << "\n+++ " << actualName << "\n";
    std::size_t k = 0;
    while (k < edits.size()) {
        while (k < edits.size() && edits[k].kind == ' ')
            ++k;
        if (k == edits.size())
            break;
        // One hunk: `around` lines either side of a run of changes no more than 2 * `around`
        // unchanged lines apart.
        std::size_t last = k + 1;  // one past the run's last change
        // With `around` 2 and a change at edit 5, `last` is 6: a change at edit 10, after four
        // unchanged lines, joins the hunk, and one at edit 11 starts the next.
        for (std::size_t e = last; e < edits.size() && e - last <= 2 * around; ++e)
            if (edits[e].kind != ' ')
                last = e + 1;
        // Clamped because the indexes are unsigned. The start can't reach back into the previous
        // hunk, as more than 2 * `around` unchanged lines lie between them.
        const std::size_t begin = k >= around ? k - around : 0;
        const std::size_t end = std::min(edits.size(), last + around);
        std::size_t oldCount = 0, newCount = 0;
        // An unchanged line counts on both sides, a deletion only on the old one and an insertion
        // only on the new one.
        for (std::size_t e = begin; e < end; ++e) {
            oldCount += edits[e].kind != '+';
            newCount += edits[e].kind != '-';
        }
        out << "@@ -" << Range(edits[begin].a, oldCount) << " +" << Range(edits[begin].b, newCount) << " @@\n";
        for (std::size_t e = begin; e < end; ++e)
            PrintLine(out, edits[e].kind, edits[e].kind == '+' ? b[edits[e].b] : a[edits[e].a]);
        k = end;
    }
    return out.str();
}

::testing::AssertionResult CompareWithGolden(const CGoldenFiles& files, std::string_view actual)
{
    // Handled before anything is read, so regenerating works without an existing golden file and
    // leaves `failedCopy` alone.
    if (files.regenerate) {
        if (!WriteWhole(files.golden, actual))
            return ::testing::AssertionFailure() << "cannot write the golden file " << files.golden;
        return ::testing::AssertionSuccess() << "wrote the golden file " << files.golden;
    }
    bool found = false;
    const std::string expected = ReadWhole(files.golden, found);
    // `found` matters when `actual` is empty: a missing golden file would otherwise pass as equal.
    if (found && expected == actual) {
        std::error_code ec;
        std::filesystem::remove(files.failedCopy, ec);  // a copy from an earlier failure would mislead
        return ::testing::AssertionSuccess();
    }
    // Also done when the golden file is missing, so its would-be content can be looked at. A
    // failed write only drops the line naming the copy from the message.
    const bool kept = WriteWhole(files.failedCopy, actual);
    auto failure = ::testing::AssertionFailure();
    if (!found)
        failure << "there is no golden file " << files.golden << "\n";
    else
        failure << UnifiedDiff(expected, actual, files.golden.string(), files.failedCopy.string());
    if (kept)
        failure << "the actual text is in " << files.failedCopy << "\n";
    return failure << "if the change is meant, run the test with " << kRegenerateGoldensVariable
                   << "=1 and review the new golden file like code";
}

::testing::AssertionResult MatchesGolden(const std::string& name, std::string_view actual)
{
    const char* regenerate = std::getenv(kRegenerateGoldensVariable);
    CGoldenFiles files;
    // `name` has to be relative, since an absolute path would replace the directory when joined.
    // It may contain subfolders, which WriteWhole creates.
    files.golden = std::filesystem::path(VITRELLE_GOLDEN_DIR) / name;
    files.failedCopy = std::filesystem::path(VITRELLE_FAILED_GOLDENS_DIR) / name;
    // Only the exact value "1" regenerates; an unset variable, "0" or "true" compares.
    files.regenerate = regenerate != nullptr && std::string_view(regenerate) == "1";
    return CompareWithGolden(files, actual);
}

}  // namespace vitrelle::test

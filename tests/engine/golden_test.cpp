// SPDX-License-Identifier: MIT
#include "support/golden.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace vitrelle {
namespace {

// Checks the comparison of a text with a stored golden file and the line diff that explains a
// mismatch. The table cases compare the exact diff of small texts, using two lines of context. The
// file tests run in a temporary folder, with one path for the golden file and one for the copy of
// failing output. Together they fix what each outcome leaves on disk: a match removes a stale
// copy, a mismatch or a missing golden file writes one, and only regenerating changes the golden
// file.
struct DiffCase {
    const char* name;
    const char* expected;
    const char* actual;
    const char* diff;  // without the two header lines; empty when the texts are equal
};

class UnifiedDiffTest : public ::testing::TestWithParam<DiffCase> {};

TEST_P(UnifiedDiffTest, ShowsTheChangedLinesWithTheirContext)
{
    const DiffCase& c = GetParam();
    const std::string diff = test::UnifiedDiff(c.expected, c.actual, "want", "got", 2);
    // Equal texts must give nothing at all, not even the two header lines that are put in front of
    // the expected hunks otherwise.
    if (*c.diff == '\0') {
        EXPECT_EQ(diff, "");
    } else {
        EXPECT_EQ(diff, std::string("--- want\n+++ got\n") + c.diff);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, UnifiedDiffTest,
    ::testing::Values(DiffCase{"Equal", "a\nb\n", "a\nb\n", ""}, DiffCase{"BothEmpty", "", "", ""},
                      DiffCase{"OneLineChanged", "a\nb\nc\n", "a\nB\nc\n", "@@ -1,3 +1,3 @@\n a\n-b\n+B\n c\n"},
                      DiffCase{"ContextIsCut", "1\n2\n3\n4\n5\n6\n7\n", "1\n2\n3\nX\n5\n6\n7\n",
                               "@@ -2,5 +2,5 @@\n 2\n 3\n-4\n+X\n 5\n 6\n"},
                      DiffCase{"FarChangesMakeTwoHunks", "1\n2\n3\n4\n5\n6\n7\n8\n9\n", "X\n2\n3\n4\n5\n6\n7\n8\nY\n",
                               "@@ -1,3 +1,3 @@\n-1\n+X\n 2\n 3\n@@ -7,3 +7,3 @@\n 7\n 8\n-9\n+Y\n"},
                      DiffCase{"NearChangesShareAHunk", "1\n2\n3\n4\n5\n6\n", "X\n2\n3\n4\n5\nY\n",
                               "@@ -1,6 +1,6 @@\n-1\n+X\n 2\n 3\n 4\n 5\n-6\n+Y\n"},
                      DiffCase{"LineAdded", "a\nb\n", "a\nnew\nb\n", "@@ -1,2 +1,3 @@\n a\n+new\n b\n"},
                      DiffCase{"LineRemoved", "a\ngone\nb\n", "a\nb\n", "@@ -1,3 +1,2 @@\n a\n-gone\n b\n"},
                      DiffCase{"FromNothing", "", "a\n", "@@ -0,0 +1,1 @@\n+a\n"},
                      DiffCase{"ToNothing", "a\n", "", "@@ -1,1 +0,0 @@\n-a\n"},
                      DiffCase{"FinalLineBreakMissing", "a\nb\n", "a\nb",
                               "@@ -1,2 +1,2 @@\n a\n-b\n+b\n\\ No newline at end of file\n"},
                      DiffCase{"MovedLine", "a\nb\nc\n", "b\nc\na\n", "@@ -1,3 +1,3 @@\n-a\n b\n c\n+a\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Binary mode keeps line breaks as they are. A file that can't be opened reads as an empty string,
// so comparing the result with non-empty text also fails when the file is missing.
std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces whatever the file held. The folder must exist already, because opening a stream does
// not create it.
void WriteAll(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

class CompareWithGoldenTest : public ::testing::Test {
protected:
    // Must stay declared before the paths below, which are built from it; members are initialized
    // in declaration order.
    test::CTempFolder temp{"vitrelle-golden"};
    // The last value is the regenerate flag, off unless a test turns it on.
    test::CGoldenFiles files{temp / "data" / "g.golden", temp / "failed" / "g.golden", false};

    // The folder for failed copies is deliberately not made here: the tests that read a copy rely
    // on CompareWithGolden to create it.
    void SetUp() override { std::filesystem::create_directories(temp / "data"); }
};

TEST_F(CompareWithGoldenTest, EqualTextPassesAndRemovesTheCopyOfAnEarlierFailure)
{
    WriteAll(files.golden, "one\ntwo\n");
    std::filesystem::create_directories(files.failedCopy.parent_path());
    // Plants a stale copy that differs from the golden text, so its removal below can only come
    // from the passing comparison.
    WriteAll(files.failedCopy, "one\n2\n");
    EXPECT_TRUE(test::CompareWithGolden(files, "one\ntwo\n"));
    EXPECT_FALSE(std::filesystem::exists(files.failedCopy));
    EXPECT_EQ(ReadAll(files.golden), "one\ntwo\n");
}

TEST_F(CompareWithGoldenTest, DifferenceFailsWithTheDiffAndLeavesTheActualTextAside)
{
    WriteAll(files.golden, "one\ntwo\n");
    const ::testing::AssertionResult result = test::CompareWithGolden(files, "one\n2\n");
    ASSERT_FALSE(result);
    const std::string message = result.message();
    EXPECT_NE(message.find("@@ -1,2 +1,2 @@\n one\n-two\n+2\n"), std::string::npos) << message;
    // The message must also tell the reader which setting rewrites the golden file.
    EXPECT_NE(message.find("VITRELLE_REGENERATE_GOLDENS=1"), std::string::npos) << message;
    EXPECT_EQ(ReadAll(files.failedCopy), "one\n2\n");
    EXPECT_EQ(ReadAll(files.golden), "one\ntwo\n") << "a comparison never changes the golden file";
}

TEST_F(CompareWithGoldenTest, MissingGoldenFileFailsAndIsNotCreated)
{
    const ::testing::AssertionResult result = test::CompareWithGolden(files, "text\n");
    ASSERT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find("there is no golden file"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(files.golden));
    // The actual text is kept even when there was nothing to compare it with.
    EXPECT_EQ(ReadAll(files.failedCopy), "text\n");
}

TEST_F(CompareWithGoldenTest, RegeneratingWritesTheGoldenFileWhateverItHeld)
{
    files.regenerate = true;
    // The first pass starts with no golden file, since the empty string skips the write; the
    // second starts from outdated text. Both must end with the new text.
    for (const char* before : {"", "old\n"}) {
        SCOPED_TRACE(before);
        if (*before != '\0')
            WriteAll(files.golden, before);
        EXPECT_TRUE(test::CompareWithGolden(files, "new\ntext\n"));
        EXPECT_EQ(ReadAll(files.golden), "new\ntext\n");
    }
    files.regenerate = false;
    // With the flag off again, the text just written must pass as an ordinary match.
    EXPECT_TRUE(test::CompareWithGolden(files, "new\ntext\n"));
    EXPECT_FALSE(std::filesystem::exists(files.failedCopy));
}

}  // namespace
}  // namespace vitrelle

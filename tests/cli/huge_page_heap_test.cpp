// SPDX-License-Identifier: MIT
// The allocator's heap on huge pages: small blocks come from the advised room, blocks of an
// image's size from mappings of their own; and vitrelle-render sets it up before it reads its
// text, as /proc shows while the run waits for that text.
#include "huge_page_heap.h"
#include "support/memory_maps.h"
#include "support/png_read.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace vitrelle {
namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kOtherAllocator = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool kOtherAllocator = true;
#else
constexpr bool kOtherAllocator = false;
#endif
#else
constexpr bool kOtherAllocator = false;
#endif

constexpr std::size_t kHuge = std::size_t(2) << 20;

using test::HugePagesOffered;
using CMapping = test::CMemoryMapping;

const CMapping* MappingOf(const std::vector<CMapping>& mappings, const void* p)
{
    return test::MappingHolding(mappings, p);
}

struct BlockCase {
    const char* name;
    std::size_t size;
    bool inRoom;  // cut from the advised room rather than mapped on its own
};

// Blocks taken after the set-up, in order, while the room lasts (larger than any free block a
// test process of its own holds by then).
const BlockCase kBlocks[] = {
    {"GlyphCacheTable", 300 * 1024, true},
    {"LineMask", 700 * 1024, true},
    {"ImageSized", 5 * kHuge, false},
};

TEST(HugePageHeapTest, SmallBlocksComeFromTheAdvisedRoomAndLargeOnesFromTheirOwnMappings)
{
    if (kOtherAllocator)
        GTEST_SKIP() << "a sanitizer's allocator has no heap to set up";
    if (!HugePagesOffered())
        GTEST_SKIP() << "transparent huge pages are off on this system";
    const CHugePageHeap heap = PrepareHugePageHeap(kHuge);
    ASSERT_LT(heap.begin, heap.end);
    EXPECT_EQ(heap.begin % kHuge, 0u);
    EXPECT_EQ(heap.end - heap.begin, kHuge);
    std::vector<void*> taken;
    for (const BlockCase& c : kBlocks) {
        void* block = std::malloc(c.size);
        ASSERT_NE(block, nullptr);
        taken.push_back(block);
        static_cast<char*>(block)[c.size - 1] = 1;
        EXPECT_EQ(heap.Holds(block), c.inRoom) << c.name;
        const auto mappings = test::MemoryMappings();
        const CMapping* mapping = MappingOf(mappings, block);
        ASSERT_NE(mapping, nullptr) << c.name;
        EXPECT_EQ(mapping->flags.find(" hg") != std::string::npos, c.inRoom) << c.name << ": " << mapping->flags;
    }
    // The image-sized block goes back to the system when freed.
    const void* large = taken.back();
    for (void* block : taken)
        std::free(block);
    const auto after = test::MemoryMappings();
    const CMapping* left = MappingOf(after, large);
    EXPECT_TRUE(left == nullptr || left->name == "[heap]") << "the image-sized block stayed mapped";
}

// Waits until `pid` sleeps reading its standard input; false when it ended first.
bool WaitForStandardInputRead(pid_t pid)
{
    const std::string path = "/proc/" + std::to_string(pid) + "/syscall";
    const std::string reading = std::to_string(SYS_read) + " 0x0 ";
    for (;;) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return false;
        std::ifstream in(path);
        std::string line;
        if (std::getline(in, line) && line.rfind(reading, 0) == 0)
            return true;
        std::this_thread::yield();
    }
}

// The heap's room is advised before the text is read: by then the font configuration already
// lies in it.
TEST(HugePageHeapTest, ARenderLaysItsHeapOnHugePagesBeforeReadingItsText)
{
    if (kOtherAllocator)
        GTEST_SKIP() << "a sanitizer's allocator has no heap to set up";
    if (!HugePagesOffered())
        GTEST_SKIP() << "transparent huge pages are off on this system";
    const test::CTempFolder temp("vitrelle-heap");
    const std::string output = (temp / "out.png").string();
    int in[2];
    ASSERT_EQ(pipe(in), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], STDIN_FILENO);
        close(in[0]);
        close(in[1]);
        execl(VITRELLE_RENDER, VITRELLE_RENDER, "--size", "32", "-o", output.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    const bool waiting = WaitForStandardInputRead(pid);
    std::vector<CMapping> advised;
    for (const CMapping& m : test::MemoryMappings("/proc/" + std::to_string(pid) + "/smaps"))
        if (m.name == "[heap]" && m.flags.find(" hg") != std::string::npos)
            advised.push_back(m);
    EXPECT_EQ(write(in[1], "A", 1), 1);
    close(in[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(waiting) << "the run ended before it read its text";
    ASSERT_EQ(advised.size(), 1u) << "no part of the heap is advised for huge pages";
    EXPECT_EQ(advised[0].begin % kHuge, 0u);
    EXPECT_GE(advised[0].end - advised[0].begin, kHuge);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const auto png = test::ReadPngFile(output);
    ASSERT_TRUE(png);
    EXPECT_GT(png->width, 0);
}

}  // namespace
}  // namespace vitrelle

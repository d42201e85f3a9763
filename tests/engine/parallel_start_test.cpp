// SPDX-License-Identifier: MIT
// The helper threads start only when a run first has work for them, and only as many as it
// has: a small image, the common case of a whole process, starts none. A program of its own,
// so that nothing else has used the pool before these steps.
#include "gfx/parallel.h"
#include "render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <dirent.h>
#include <functional>
#include <string>

namespace vitrelle {
namespace {

// The threads of this process as the kernel lists them.
int TaskCount()
{
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr)
        return -1;
    int count = 0;
    while (const dirent* entry = readdir(tasks))
        count += entry->d_name[0] != '.';
    closedir(tasks);
    return count;
}

void Bodies(int count)
{
    std::atomic<int> done{0};
    ParallelFor(count, [&](int) { done.fetch_add(1); });
    ASSERT_EQ(done.load(), count);
}

TEST(ParallelStartTest, HelpersStartAsRunsFirstNeedThem)
{
    const int tasksAtStart = TaskCount();
    ASSERT_GT(tasksAtStart, 0);
    const std::uint64_t helpers = std::uint64_t(ParallelThreads() - 1);
    const auto upTo = [&](int wanted) { return std::min(helpers, std::uint64_t(wanted)); };
    struct Step {
        std::string what;
        std::function<void()> run;
        std::uint64_t started;  // helpers started by the end of the step
        bool sameThreads;       // nothing but the pool may start a thread in this step
    };
    const Step steps[] = {
        {"asking for the thread count", [] { ParallelThreads(); }, 0, true},
        {"one body", [] { Bodies(1); }, 0, true},
        {"the row bands of a small image", [] { ForRowBands(0, 40, 40, [](int, int) {}); }, 0, true},
        {"a one-letter render",
         [] {
             CVLRenderContext context;
             CVLParams params;
             params.fontName = u"DejaVu Sans";
             ASSERT_TRUE(Render(context, u"A", params));
         },
         0, false},
        {"three bodies", [] { Bodies(3); }, upTo(2), false},
        {"two bodies", [] { Bodies(2); }, upTo(2), false},
        {"many bodies", [] { Bodies(64); }, helpers, false},
        {"many bodies again", [] { Bodies(64); }, helpers, false},
    };
    for (const Step& step : steps) {
        step.run();
        EXPECT_EQ(ParallelStats().helpersStarted, step.started) << "after " << step.what;
        if (step.sameThreads) {
            EXPECT_EQ(TaskCount(), tasksAtStart) << "after " << step.what;
        }
    }
}

}  // namespace
}  // namespace vitrelle

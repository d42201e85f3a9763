// SPDX-License-Identifier: MIT
#include "batch.h"

#include "cli_options.h"
#include "threads.h"
#include "io/output_file.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace vitrelle {

namespace {

using Clock = std::chrono::steady_clock;

bool HasTexture(const CVLParams& p)
{
    for (const CVLBrushInfo* fill : {&p.canvasFill, &p.textFill, &p.shadowFill, &p.shadow2Fill})
        if (fill->fillType == CVLBrushInfo::kTexture)
            return true;
    return false;
}

// The images made by the threads, handed to the writer in the order of the lines. Threads take
// lines at most `window` ahead of the one being written, so that finished images waiting for an
// earlier one stay few.
class CBatchQueue {
public:
    CBatchQueue(std::size_t count, std::size_t window) : slots_(count), window_(window) {}

    // The next line to make, or none when every line is taken.
    std::optional<std::size_t> Take()
    {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] { return next_ >= slots_.size() || next_ < written_ + window_; });
        if (next_ >= slots_.size())
            return std::nullopt;
        return next_++;
    }

    void Put(std::size_t index, CBatchImage image)
    {
        {
            std::lock_guard lock(mutex_);
            slots_[index] = std::move(image);
        }
        ready_.notify_all();
    }

    // Waits for line `index`'s image and lets the threads take one more line.
    CBatchImage Get(std::size_t index)
    {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return slots_[index].has_value(); });
        CBatchImage image = std::move(*slots_[index]);
        slots_[index].reset();
        written_ = index + 1;
        lock.unlock();
        room_.notify_all();
        return image;
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::condition_variable room_;
    std::vector<std::optional<CBatchImage>> slots_;
    std::size_t window_;
    std::size_t next_ = 0;
    std::size_t written_ = 0;
};

// "12/1000 images, 85/s, 11 s left" on one line of a terminal, rewritten in place.
class CBatchProgress {
public:
    CBatchProgress(std::size_t total, bool enabled, int afterMs)
        : total_(total), enabled_(enabled), after_(std::chrono::milliseconds(afterMs)), start_(Clock::now())
    {
    }
    ~CBatchProgress()
    {
        if (shown_)
            std::cerr << "\n";
    }

    // Ends the progress line, so that a message can have a line of its own.
    void Interrupt()
    {
        if (shown_)
            std::cerr << "\n";
        shown_ = false;
    }

    void Done(std::size_t done)
    {
        if (!enabled_)
            return;
        const Clock::time_point now = Clock::now();
        if (now - start_ < after_ || (shown_ && now - last_ < std::chrono::milliseconds(200) && done < total_))
            return;
        const double seconds = std::chrono::duration<double>(now - start_).count();
        const double rate = seconds > 0 ? double(done) / seconds : 0;
        const double left = rate > 0 ? double(total_ - done) / rate : 0;
        char line[128];
        std::snprintf(line, sizeof line, "\rvitrelle-render: %zu/%zu images, %.0f/s, %.0f s left ", done, total_, rate,
                      left);
        std::cerr << line << std::flush;
        shown_ = true;
        last_ = now;
    }

private:
    std::size_t total_;
    bool enabled_;
    Clock::duration after_;
    Clock::time_point start_;
    Clock::time_point last_;
    bool shown_ = false;
};

}  // namespace

std::string BatchFileName(const std::string& output, std::size_t number, std::size_t count)
{
    const std::size_t slash = output.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    for (std::size_t at = output.find('%', nameStart); at != std::string::npos; at = output.find('%', at + 1)) {
        std::size_t end = at + 1;
        const bool zeros = end < output.size() && output[end] == '0';
        std::size_t width = 0;
        while (end < output.size() && output[end] >= '0' && output[end] <= '9' && width < 100)
            width = width * 10 + std::size_t(output[end++] - '0');
        if (end >= output.size() || output[end] != 'd')
            continue;
        std::string digits = std::to_string(number);
        if (digits.size() < width)
            digits.insert(0, width - digits.size(), zeros ? '0' : ' ');
        return output.substr(0, at) + digits + output.substr(end + 1);
    }
    std::string digits = std::to_string(number);
    const std::size_t width = std::to_string(count).size();
    if (digits.size() < width)
        digits.insert(0, width - digits.size(), '0');
    const std::size_t dot = output.rfind('.');
    if (dot == std::string::npos || dot <= nameStart)
        return output + "-" + digits;
    return output.substr(0, dot) + "-" + digits + output.substr(dot);
}

int RunBatch(const std::vector<std::u16string>& lines, const std::string& output, const CVLParams& params,
             const CBatchRenderer& render, bool progressOnTerminal, int progressAfterMs)
{
    // An empty line has nothing to show; its number stays unused.
    std::vector<std::size_t> numbers;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (!lines[i].empty())
            numbers.push_back(i);
    const std::size_t threads =
        HasTexture(params) ? 1 : std::min(numbers.size(), std::size_t(std::max(1, ParallelThreads())));
    CBatchQueue queue(numbers.size(), 4 * threads);
    std::vector<std::thread> workers;
    for (std::size_t t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            // Each thread measures and draws with its own context (Pango's font map is per
            // thread) and its own settings (rendering caches fills' opaque copies in them).
            CVLRenderContext context;
            CVLParams own;
            own.CopyFrom(params);
            while (const std::optional<std::size_t> index = queue.Take()) {
                const std::size_t line = numbers[*index];
                const std::string name = BatchFileName(output, line + 1, lines.size());
                CBatchImage image = render(context, own, lines[line], name);
                // Writing and flushing happen here, beside the other threads; the writer only
                // puts the files in place.
                if (image.status == 0) {
                    if (std::string error = StageOutputFile(name, image.bytes, image.staged); !error.empty())
                        image = CBatchImage::Failure(1, "cannot write " + Quote(name) + ": " + error);
                    else if (!image.staged.tempPath.empty())
                        std::vector<std::uint8_t>().swap(image.bytes);
                }
                queue.Put(*index, std::move(image));
            }
        });

    int status = 0;
    CBatchProgress progress(numbers.size(), progressOnTerminal, progressAfterMs);
    for (std::size_t index = 0; index < numbers.size(); ++index) {
        const std::size_t line = numbers[index];
        CBatchImage image = queue.Get(index);
        if (image.status == 0) {
            if (const std::string error = CommitOutputFile(image.staged, image.bytes); !error.empty()) {
                image.status = 1;
                image.message = "cannot write " + Quote(image.staged.path) + ": " + error;
            }
        }
        if (image.status != 0) {
            status = image.status;
            progress.Interrupt();
            std::cerr << "vitrelle-render: line " << line + 1 << ": " << image.message << "\n";
        }
        progress.Done(index + 1);
    }
    for (std::thread& worker : workers)
        worker.join();
    FlushFolderOf(BatchFileName(output, 1, lines.size()));
    return status;
}

}  // namespace vitrelle

// SPDX-License-Identifier: MIT
#include "packer.h"

#include "anchor_reader.h"
#include "display_text.h"
#include "file_time.h"
#include "payload_anchor.h"
#include "unique_fd.h"
#include "utf16.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <vector>

namespace pakrun {

namespace {

// Builds the output in a fixed chain: the texts are checked and converted, the three inputs opened
// and measured, the layout computed, and the anchor encoded. Then everything is streamed into a
// temporary file. That file is read back with the anchor search and only then renamed to the
// output path. Each step returns a CPackResult, and the first one that is not Written ends the
// chain and goes to the caller unchanged. Sizes taken when the inputs are opened fix all offsets,
// so the copying must deliver exactly those byte counts.
constexpr std::size_t kChunkSize = 1 << 20;
// The anchor stores offsets and sizes as 32-bit values, so 4294967295 is the largest one that
// TakeLayout can narrow without loss.
constexpr std::uint64_t kMaxField = std::numeric_limits<std::uint32_t>::max();

CPackResult Refuse(std::string message)
{
    return {CPackResult::Status::Refused, std::move(message)};
}
CPackResult Fail(std::string message)
{
    return {CPackResult::Status::Failed, std::move(message)};
}

// Appended piecewise, as g++ 12 misreads "'" + string.
std::string Quoted(const std::string& text)
{
    return std::string(1, '\'').append(Printable(text)).append(1, '\'');
}
std::string SystemError()
{
    return std::strerror(errno);
}

// Adds alignment - 1 and lets the integer division drop the remainder: AlignUp(1501, 8) is 1508 /
// 8 * 8 = 1504, while an exact multiple such as 1504 stays as it is. The alignment must not be
// zero.
std::uint64_t AlignUp(std::uint64_t value, std::uint64_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

// One input, opened once so that its size, time and bytes all come from the same file.
struct CInput {
    std::string role;
    std::string path;
    CUniqueFd fd;
    std::uint64_t size = 0;
    timespec modified{};
};

CPackResult OpenInput(CInput& input)
{
    input.fd.Reset(::open(input.path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!input.fd.IsValid())
        return Fail("cannot open the " + input.role + " " + Quoted(input.path) + ": " + SystemError());
    struct stat info {};
    if (::fstat(input.fd.Get(), &info) != 0)
        return Fail("cannot read the " + input.role + " " + Quoted(input.path) + ": " + SystemError());
    // Opening a directory read-only succeeds, so the type needs its own test. Only for a regular
    // file does st_size tell how many bytes there are to copy.
    if (!S_ISREG(info.st_mode))
        return Refuse("the " + input.role + " " + Quoted(input.path) + " is not a regular file");
    input.size = static_cast<std::uint64_t>(info.st_size);
    input.modified = info.st_mtim;
    return {};
}

// On malformed input `out` keeps its old value and the refusal names the text through `what`.
CPackResult ToUtf16(const std::string& what, const std::string& text, std::u16string& out)
{
    const auto converted = Utf8ToUtf16(text);
    if (!converted)
        return Refuse("the " + what + " " + Quoted(text) + " is not valid UTF-8");
    out = *converted;
    return {};
}

CPackResult CheckName(const std::string& what, const std::string& name)
{
    if (!IsPlainName(name))
        return Refuse("the " + what + " " + Quoted(name) +
                      " is not a plain file name (it must not be empty, contain '/' or be '.' or '..')");
    // The bootstrapper makes a file or folder of this name; the system takes no longer one.
    if (name.size() > NAME_MAX)
        return Refuse("the " + what + " " + Quoted(name) + " is too long: " + std::to_string(name.size()) +
                      " bytes, but a file name may have at most " + std::to_string(NAME_MAX));
    return {};
}

CPackResult CheckField(const char* field, std::uint64_t value)
{
    if (value > kMaxField)
        return Refuse("the payload is too large: " + std::string(field) + " would be " + std::to_string(value) +
                      ", but the anchor holds at most " + std::to_string(kMaxField));
    return {};
}

// A default CPackResult has the status Written, so a helper's `return {}` means "carry on", while
// Refused and Failed both stop the caller.
bool Failed(const CPackResult& result)
{
    return result.status != CPackResult::Status::Written;
}

// The output under a temporary name next to its final place; removed unless committed.
class CTempOutput {
public:
    // Covers the early returns of WriteBootstrapper. An empty path means that Create made no file,
    // so there is nothing to remove.
    ~CTempOutput()
    {
        fd_.Reset();
        if (!path_.empty() && !committed_)
            ::unlink(path_.c_str());
    }

    // Tries up to 100 names until one is free. For the output out/setup in process 42 the first is
    // out/.setup.pakrun-pack-42-0, then the same ending in -1.
    CPackResult Create(const std::string& finalPath)
    {
        const std::filesystem::path target(finalPath);
        // A bare file name has no parent path, so the current folder stands in. Staying in the
        // target's folder matters because rename cannot move a file to another file system.
        const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
        for (int attempt = 0; attempt < 100; ++attempt) {
            // Hidden and unique per process; appended piecewise, as g++ 12 misreads "." + string.
            std::string suffix(".pakrun-pack-");
            suffix.append(std::to_string(::getpid())).append("-").append(std::to_string(attempt));
            std::string name(1, '.');
            name.append(target.filename().string()).append(suffix);
            // A long output name leaves no room for the suffix: the suffix alone is unique too.
            if (name.size() > NAME_MAX)
                name = suffix;
            const std::string path = (folder / name).string();
            // O_EXCL makes an existing name fail with EEXIST instead of overwriting that file.
            // Reading is requested as well as writing because CheckWritten searches through this
            // same descriptor. Mode 0700 keeps the unfinished file to its owner until Commit sets
            // the final mode.
            fd_.Reset(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0700));
            if (fd_.IsValid()) {
                path_ = path;
                return {};
            }
            // Only a taken name is worth another attempt. After any other error the loop ends with
            // errno still describing it for the message below.
            if (errno != EEXIST)
                break;
        }
        return Fail("cannot create a file next to " + Quoted(finalPath) + ": " + SystemError());
    }

    int Fd() const { return fd_.Get(); }

    CPackResult Commit(const std::string& finalPath)
    {
        // The umask decides as for any new file, but the owner can always run it.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        // With a umask of 022 the mode becomes 0755; with 0177 the mask leaves 0600 and the owner
        // bits raise it to 0700. The file is closed before the rename so that an error reported
        // only by close still leaves the old output in place. Release gives up ownership first, so
        // the destructor does not close the descriptor again.
        if (::fchmod(fd_.Get(), (0777 & ~mask) | 0700) != 0 || ::close(fd_.Release()) != 0)
            return Fail("cannot write " + Quoted(finalPath) + ": " + SystemError());
        // Replaces an existing output in one step. If it fails, committed_ stays false and the
        // destructor removes the temporary file.
        if (::rename(path_.c_str(), finalPath.c_str()) != 0)
            return Fail("cannot write " + Quoted(finalPath) + ": " + SystemError());
        committed_ = true;
        return {};
    }

private:
    CUniqueFd fd_;
    std::string path_;
    bool committed_ = false;
};

// A write may accept only part of the data, so this advances and repeats until nothing is left. An
// interrupted call is retried; a result of zero counts as failure. With a count of 0 it succeeds
// without writing.
bool WriteAll(int fd, const std::uint8_t* data, std::size_t count)
{
    while (count > 0) {
        const ssize_t n = ::write(fd, data, count);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

// The count must not exceed the 128 zeros held here. The callers stay within that: the gap before
// the package is at most 7 bytes and the one before the anchor at most 127.
CPackResult WriteZeros(int fd, std::uint64_t count, const std::string& output)
{
    static const std::uint8_t zeros[CPayloadAnchor::kAlignment] = {};
    if (!WriteAll(fd, zeros, static_cast<std::size_t>(count)))
        return Fail("cannot write " + Quoted(output) + ": " + SystemError());
    return {};
}

// Copies exactly the size measured by OpenInput, since the offsets in the anchor were computed
// from it. Bytes appended to the input later are ignored, and an early end is an error. The buffer
// must not be empty, or a read of 0 bytes would be taken for a shrunken file.
CPackResult CopyInput(const CInput& input, int out, const std::string& output, std::vector<std::uint8_t>& buffer)
{
    std::uint64_t done = 0;
    while (done < input.size) {
        const auto chunk = static_cast<std::size_t>(std::min<std::uint64_t>(input.size - done, buffer.size()));
        const ssize_t n = ::pread(input.fd.Get(), buffer.data(), chunk, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Fail("cannot read the " + input.role + " " + Quoted(input.path) + ": " + SystemError());
        if (n == 0)
            return Fail("the " + input.role + " " + Quoted(input.path) + " shrank while it was read");
        if (!WriteAll(out, buffer.data(), static_cast<std::size_t>(n)))
            return Fail("cannot write " + Quoted(output) + ": " + SystemError());
        done += static_cast<std::uint64_t>(n);
    }
    return {};
}

// Runs the same search on the finished bytes as UnpackAndRun does at start. A found anchor is not
// enough: it must lie at the expected offset, as one elsewhere would describe another payload.
CPackResult CheckWritten(int fd, std::uint64_t anchorOffset)
{
    const CAnchorSearch search = CAnchorReader::Find(fd);
    if (search.found && search.anchorOffset == anchorOffset)
        return {};
    if (search.captionRead && search.anchorOffset != anchorOffset)
        return Refuse("pakrun would not find the new anchor: an earlier anchor at offset " +
                      std::to_string(search.anchorOffset) + " in the file's last " +
                      std::to_string(CPayloadAnchor::kSearchSize) +
                      " bytes comes first (is the stub, the installer or the package already a packed bootstrapper?)");
    return Refuse("pakrun would not accept the anchor at offset " + std::to_string(anchorOffset));
}

// The texts of the anchor, checked as the bootstrapper will read them.
CPackResult TakeTexts(const CPackRequest& request, CPayloadAnchor& anchor)
{
    // The list is built completely, in this order, before the loop looks at it. All seven checks
    // therefore run, and the first failure in the list is the one returned. The conversions come
    // first, so a malformed name is reported as bad UTF-8 before its form is judged.
    for (const CPackResult& check : {
             ToUtf16("caption", request.caption, anchor.caption),
             ToUtf16("folder name", request.folderName, anchor.folderName),
             ToUtf16("installer name", request.installerName, anchor.installerName),
             ToUtf16("package name", request.packageName, anchor.packageName),
             CheckName("folder name", request.folderName),
             CheckName("installer name", request.installerName),
             CheckName("package name", request.packageName),
         }) {
        if (Failed(check))
            return check;
    }
    if (request.caption.empty())
        return Refuse("the caption must not be empty");
    if (request.installerName == request.packageName)
        return Refuse("the installer name and the package name are both " + Quoted(request.installerName) +
                      ": the package would replace the installer");
    return {};
}

// Where the payload goes: the installer right after the stub, the package at the next multiple
// of 8, the anchor at the next multiple of 128.
CPackResult TakeLayout(const CInput& stub, const CInput& installer, const CInput& package, CPayloadAnchor& anchor,
                       std::uint64_t& anchorOffset)
{
    // For a stub of 1000 bytes, an installer of 501 and a package of 300, the installer starts at
    // 1000 and ends at 1501, the package starts at 1504 and ends at 1804, and the anchor starts at
    // 1920.
    const std::uint64_t installerOffset = stub.size;
    const std::uint64_t packageOffset = AlignUp(installerOffset + installer.size, 8);
    // These checks work on the 64-bit values and must precede the casts below, which would
    // silently cut off the high bits. The anchor's own offset needs no check, as it is not stored
    // in the anchor.
    for (const CPackResult& check : {
             CheckField("the installer's offset", installerOffset),
             CheckField("the installer's size", installer.size),
             CheckField("the package's offset", packageOffset),
             CheckField("the package's size", package.size),
         }) {
        if (Failed(check))
            return check;
    }
    anchorOffset = AlignUp(packageOffset + package.size, CPayloadAnchor::kAlignment);
    anchor.payloadStart = static_cast<std::uint32_t>(installerOffset);
    anchor.installerOffset = static_cast<std::uint32_t>(installerOffset);
    anchor.installerSize = static_cast<std::uint32_t>(installer.size);
    anchor.packageOffset = static_cast<std::uint32_t>(packageOffset);
    anchor.packageSize = static_cast<std::uint32_t>(package.size);
    anchor.installerTime = FileTimeFromTimespec(installer.modified);
    anchor.packageTime = FileTimeFromTimespec(package.modified);
    return {};
}

CPackResult WriteBootstrapper(const CInput (&inputs)[3], const CPayloadAnchor& anchor, std::uint64_t anchorOffset,
                              const std::vector<std::uint8_t>& anchorBytes, const std::string& output)
{
    CTempOutput out;
    if (const CPackResult created = out.Create(output); Failed(created))
        return created;
    const std::uint64_t starts[3] = {0, anchor.installerOffset, anchor.packageOffset};
    std::vector<std::uint8_t> buffer(kChunkSize);
    std::uint64_t position = 0;
    for (int i = 0; i < 3; ++i) {
        // `position` is the end of what has been written. The subtraction is unsigned, so no start
        // may lie before it; TakeLayout ensures that by only rounding upwards. The first two gaps
        // are zero.
        if (const CPackResult padded = WriteZeros(out.Fd(), starts[i] - position, output); Failed(padded))
            return padded;
        if (const CPackResult copied = CopyInput(inputs[i], out.Fd(), output, buffer); Failed(copied))
            return copied;
        position = starts[i] + inputs[i].size;
    }
    if (const CPackResult padded = WriteZeros(out.Fd(), anchorOffset - position, output); Failed(padded))
        return padded;
    if (!WriteAll(out.Fd(), anchorBytes.data(), anchorBytes.size()))
        return Fail("cannot write " + Quoted(output) + ": " + SystemError());
    // Must come before Commit, so that a file whose anchor is not found never takes the place of
    // an existing output.
    if (const CPackResult checked = CheckWritten(out.Fd(), anchorOffset); Failed(checked))
        return checked;
    return out.Commit(output);
}

}  // namespace

CPackResult CPacker::Pack(const CPackRequest& request)
{
    CPayloadAnchor anchor;
    // Needs no file access, so unusable texts are refused before any input is opened.
    if (const CPackResult texts = TakeTexts(request, anchor); Failed(texts))
        return texts;

    // The order stub, installer, package is relied on by the TakeLayout call and by the array of
    // starts in WriteBootstrapper.
    CInput inputs[3] = {{"stub", request.stubPath, {}, 0, {}},
                        {"installer", request.installerPath, {}, 0, {}},
                        {"package", request.packagePath, {}, 0, {}}};
    for (CInput& input : inputs) {
        if (const CPackResult opened = OpenInput(input); Failed(opened))
            return opened;
    }
    std::uint64_t anchorOffset = 0;
    if (const CPackResult layout = TakeLayout(inputs[0], inputs[1], inputs[2], anchor, anchorOffset); Failed(layout))
        return layout;

    const std::vector<std::uint8_t> anchorBytes = anchor.Encode();
    // The anchor is the last thing in the file, so one longer than the search window would begin
    // before it and could not be found.
    if (anchorBytes.size() > CPayloadAnchor::kSearchSize)
        return Refuse("the caption and the names are too long: the anchor would take " +
                      std::to_string(anchorBytes.size()) + " bytes but must fit in the last " +
                      std::to_string(CPayloadAnchor::kSearchSize) + " bytes of the file");
    return WriteBootstrapper(inputs, anchor, anchorOffset, anchorBytes, request.outputPath);
}

}  // namespace pakrun

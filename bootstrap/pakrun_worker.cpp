// SPDX-License-Identifier: MIT
#include "pakrun_worker.h"

#include "anchor_reader.h"
#include "display_text.h"
#include "extraction_folder.h"
#include "installer_launcher.h"
#include "messages.h"
#include "unique_fd.h"
#include "utf16.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <future>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace pakrun {

namespace {

// Carries out the bootstrapper's run: it locates the anchor in the running executable, extracts
// the installer and the package, starts the installer, and removes the files after it ends. A
// failing step reports one message and returns at once. The run happens on its own thread, and a
// promise carries the outcome back to the caller, which judges success by whether the reporter was
// used.
constexpr char kOwnFile[] = "/proc/self/exe";

bool CanResolveOwnPath()
{
    std::vector<char> path(32767);
    return ::readlink(kOwnFile, path.data(), path.size()) > 0;
}

// Returns at most the first 4 bytes of the carried file. A failed read gives an empty result
// instead of an error, so Classify has to work with what it gets.
std::vector<std::uint8_t> ReadHead(int fd, std::uint32_t offset, std::uint32_t size)
{
    std::vector<std::uint8_t> head(std::min<std::uint32_t>(size, 4));
    const ssize_t n = ::pread(fd, head.data(), head.size(), offset);
    head.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return head;
}

bool GetTempFolder(std::string& folder)
{
    // An unset and an empty TMPDIR both lead to /tmp, so the folder has a first character to test
    // below.
    const char* value = std::getenv("TMPDIR");
    folder = value != nullptr && *value != '\0' ? value : "/tmp";
    // A relative folder would depend on wherever the bootstrapper happened to be started.
    return folder.front() == '/';
}

}  // namespace

void CPakrunWorker::UnpackAndRun()
{
    // The file is opened through /proc/self/exe, so it is the very file being run even if it
    // was renamed meanwhile; the path is only needed to know that /proc can tell.
    if (!CanResolveOwnPath())
        return reporter_.Report(kMsgOwnPath);
    std::string tempFolder;
    if (!GetTempFolder(tempFolder))
        return reporter_.Report(kMsgTempFolderPath);
    const CUniqueFd own(::open(kOwnFile, O_RDONLY | O_CLOEXEC));
    if (!own.IsValid())
        return reporter_.Report(kMsgOpenOwnFile);

    const CAnchorSearch search = CAnchorReader::Find(own.Get());
    // Done before the test for a usable anchor, so that even the message about a missing one
    // carries the caption if it could be read.
    if (search.captionRead)
        reporter_.SetCaption(Utf16ToUtf8(search.anchor.caption));
    if (!search.found)
        return reporter_.Report(kMsgNoAnchor);
    const CPayloadAnchor& anchor = search.anchor;
    const std::string installerName = Utf16ToUtf8(anchor.installerName);
    const std::string packageName = Utf16ToUtf8(anchor.packageName);

    CExtractionFolder folder;
    if (const CStepResult opened = folder.Open(tempFolder, Utf16ToUtf8(anchor.folderName)); !opened.IsOk())
        return reporter_.Report(opened.Message());
    const std::string installerPath = folder.PathOf(installerName);
    if (!folder.Lock())
        return reporter_.Report(kMsgCreateTemp + Printable(installerPath));
    // The installer gets the owner's execute permission because it may be started directly; the
    // package is only data and gets 0600.
    if (const CStepResult r = folder.ExtractFile(own.Get(), anchor.installerOffset, anchor.installerSize,
                                                 anchor.installerTime, installerName, 0700);
        !r.IsOk())
        return reporter_.Report(r.Message());
    if (const CStepResult r = folder.ExtractFile(own.Get(), anchor.packageOffset, anchor.packageSize,
                                                 anchor.packageTime, packageName, 0600);
        !r.IsOk())
        return reporter_.Report(r.Message());

    const auto kind = CInstallerLauncher::Classify(ReadHead(own.Get(), anchor.installerOffset, anchor.installerSize));
    const auto process = CInstallerLauncher::Start(installerPath, folder.Fd(), kind);
    if (!process)
        return reporter_.Report(kMsgLaunch);
    // A document handed to xdg-open may still be in use by whatever opens it.
    if (kind == CInstallerLauncher::Kind::Document)
        return;
    // The files must stay until the installer has ended, since it may still read them. The folder
    // goes last, after its contents.
    CInstallerLauncher::WaitFor(*process);
    folder.RemoveFile(installerName);
    folder.RemoveFile(packageName);
    folder.RemoveFolder();
}

CRunOutcome CPakrunWorker::RunOnWorkerThread()
{
    std::promise<CRunOutcome> done;
    std::future<CRunOutcome> ended = done.get_future();
    std::thread worker;
    try {
        // The lambda refers to the local promise, which stays valid because this function joins
        // the thread before it returns.
        worker = std::thread([&done] {
            // Starts as Failed, so an exception that skips the assignment below leaves the right
            // outcome.
            CRunOutcome outcome = CRunOutcome::Failed;
            try {
                CReporter reporter;
                CPakrunWorker(reporter).UnpackAndRun();
                outcome = reporter.HasReported() ? CRunOutcome::Failed : CRunOutcome::Completed;
            } catch (...) {
                // Out of memory: nothing sensible to say, but the end signal must still come.
            }
            // Stands outside the inner try so that it runs after an exception too; otherwise
            // ended.get() would not receive an outcome.
            done.set_value(outcome);
        });
    } catch (const std::system_error&) {
        return CRunOutcome::Failed;
    }
    const CRunOutcome outcome = ended.get();
    worker.join();
    return outcome;
}

}  // namespace pakrun

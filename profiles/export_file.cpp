#include "export_file.h"

#include "archive.h"
#include "io/output_file.h"
#include "profile_names.h"
#include "profile_store.h"
#include "settings_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <new>

namespace vitrelle {

namespace {

bool ParseEntries(std::span<const std::uint8_t> bytes, CImportProfileItems& items)
{
    CImportProfileItems read;
    CVLArchive archive = CVLArchive::ForLoading(bytes);
    std::uint8_t signature = 0;
    std::uint16_t version = 0;
    if (!archive.ReadByte(signature) || signature != kExportSignature || !archive.ReadU16(version) ||
        version > kExportVersion)
        return false;
    std::uint8_t mark = 0;
    while (archive.ReadByte(mark) && mark == kExportEntryMark) {
        auto item = std::make_shared<CImportProfileItem>();
        if (!archive.ReadString(item->name))
            return false;
        // The record follows the name directly in the same stream.
        item->params.Serialize(archive);
        if (archive.Failed())
            return false;
        read.push_back(std::move(item));
    }
    if (archive.Failed() || mark != kExportEndMark)
        return false;
    items = std::move(read);
    return true;
}

// Reads the `size` bytes of an opened export file; a file that shrank meanwhile is read as it
// now is.
CExportFileStatus ReadOpenedFile(int fd, std::size_t size, std::vector<std::uint8_t>& bytes)
{
    try {
        bytes.resize(size);
    } catch (const std::bad_alloc&) {
        return CExportFileStatus::Malformed;
    }
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, bytes.data() + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return CExportFileStatus::CannotOpen;
        if (n == 0)
            break;
        done += std::size_t(n);
    }
    bytes.resize(done);
    return CExportFileStatus::Ok;
}

}  // namespace

std::u16string CImportProfileItem::DisplayText() const
{
    return UnescapeName(name) + (exists ? u"*" : u" ");
}

bool WriteExportBytes(std::span<const std::pair<std::u16string, const CVLParams*>> entries,
                      std::vector<std::uint8_t>& out)
{
    std::vector<std::uint8_t> bytes;
    {
        CVLArchive archive = CVLArchive::ForStoring(bytes);
        archive.WriteByte(kExportSignature);
        archive.WriteU16(kExportVersion);
        for (const auto& [name, params] : entries) {
            archive.WriteByte(kExportEntryMark);
            archive.WriteString(name);
            if (archive.Failed() || !WriteParams(*params, bytes))
                return false;
        }
        archive.WriteByte(kExportEndMark);
        if (archive.Failed())
            return false;
    }
    out.insert(out.end(), bytes.begin(), bytes.end());
    return true;
}

bool ParseExportBytes(std::span<const std::uint8_t> bytes, CImportProfileItems& items)
{
    items.clear();
    try {
        return ParseEntries(bytes, items);
    } catch (const std::exception&) {
        // A string or record too large for memory; the file is refused like any other fault.
        items.clear();
        return false;
    }
}

CExportFileStatus ReadExportFile(const std::filesystem::path& path, CImportProfileItems& items)
{
    items.clear();
    // Looked at before opening, as opening a FIFO for reading waits for a writer; then again on
    // what was opened (without waiting), in case the path was replaced in between.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return CExportFileStatus::CannotOpen;
    if (!S_ISREG(info.st_mode))
        return CExportFileStatus::NotAFile;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return CExportFileStatus::CannotOpen;
    std::vector<std::uint8_t> bytes;
    CExportFileStatus status = CExportFileStatus::Ok;
    if (::fstat(fd, &info) != 0)
        status = CExportFileStatus::CannotOpen;
    else if (!S_ISREG(info.st_mode))
        status = CExportFileStatus::NotAFile;
    else if (std::uintmax_t(info.st_size) > kMaxExportFileBytes)
        status = CExportFileStatus::TooLarge;
    else
        status = ReadOpenedFile(fd, std::size_t(info.st_size), bytes);
    ::close(fd);
    if (status != CExportFileStatus::Ok)
        return status;
    if (!ParseExportBytes(bytes, items))
        return CExportFileStatus::Malformed;
    return CExportFileStatus::Ok;
}

CExportFileStatus ReadExportFile(const std::filesystem::path& path, const CSettingsStore& store,
                                 CImportProfileItems& items)
{
    const CExportFileStatus status = ReadExportFile(path, items);
    if (status != CExportFileStatus::Ok)
        return status;
    for (auto& item : items)
        item->exists = Exists(store, kProfile, item->name) ? 1 : 0;
    return CExportFileStatus::Ok;
}

CExportOutcome ExportProfilesToFile(const CSettingsStore& store, const std::vector<std::u16string>& names,
                                    const std::filesystem::path& path)
{
    CExportOutcome outcome;
    std::vector<std::unique_ptr<CVLParams>> records;
    std::vector<std::pair<std::u16string, const CVLParams*>> entries;
    for (const std::u16string& name : names) {
        auto params = std::make_unique<CVLParams>();
        std::u16string valueName;
        if (!ReadParamsFromRegistry(store, *params, KeyOf(kProfile, EscapeName(name), valueName))) {
            outcome.kind = CExportOutcome::Kind::ProfileUnreadable;
            outcome.failedName = name;
            return outcome;
        }
        entries.emplace_back(valueName, params.get());
        records.push_back(std::move(params));
    }
    std::vector<std::uint8_t> bytes;
    if (!WriteExportBytes(entries, bytes)) {
        outcome.kind = CExportOutcome::Kind::CannotCreate;
        outcome.error = "out of memory";
        return outcome;
    }
    outcome.error = WriteOutputFile(path.string(), bytes);
    if (!outcome.error.empty())
        outcome.kind = CExportOutcome::Kind::CannotCreate;
    return outcome;
}

CStoreResult ImportProfileItems(CSettingsStore& store, const CImportProfileItems& items,
                                const std::vector<std::u16string>& chosen)
{
    std::vector<CProfileRecord> records;
    for (const auto& item : items)
        if (std::find(chosen.begin(), chosen.end(), item->DisplayText()) != chosen.end())
            records.push_back({item->name, &item->params});
    return ImportProfileRecords(store, records);
}

}  // namespace vitrelle

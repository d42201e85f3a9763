// SPDX-License-Identifier: MIT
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

// The block after the end mark that carries the profiles' extra settings: a marker and version,
// the number of entries, then for each the index of its profile in the file and the stored form
// of its extra settings. Readers that stop at the end mark never see it.
constexpr std::uint8_t kExtrasBlockMark = 0x58;  // "X"
constexpr std::uint16_t kExtrasBlockVersion = 1;

bool ParseExtrasBlock(CVLArchive& archive, CImportProfileItems& items)
{
    if (archive.Remaining() == 0)
        return true;
    std::uint8_t mark = 0;
    std::uint16_t version = 0;
    if (!archive.ReadByte(mark) || mark != kExtrasBlockMark || !archive.ReadU16(version))
        return true;  // not a block of ours: ignored, as readers always did
    if (version != kExtrasBlockVersion)
        return true;  // a later layout this reader cannot know; the classic settings stand
    std::uint32_t count = 0;
    if (!archive.ReadU32(count) || count > items.size())
        return false;
    std::vector<bool> seen(items.size(), false);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t index = 0;
        std::uint32_t length = 0;
        if (!archive.ReadU32(index) || index >= items.size() || seen[index] || !archive.ReadU32(length) ||
            length > archive.Remaining())
            return false;
        seen[index] = true;
        std::vector<std::uint8_t> bytes(length);
        for (std::uint8_t& b : bytes)
            archive.ReadByte(b);
        if (archive.Failed() || !ReadExtraParams(bytes, items[index]->params.extra))
            return false;
    }
    return true;
}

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
    if (archive.Failed() || mark != kExportEndMark || !ParseExtrasBlock(archive, read))
        return false;
    items = std::move(read);
    return true;
}

// Appends the extras block when any entry has an extra setting away from its default; a file
// without one ends at the end mark as it always did.
bool WriteExtrasBlock(std::span<const std::pair<std::u16string, const CVLParams*>> entries,
                      std::vector<std::uint8_t>& bytes)
{
    std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> extras;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::vector<std::uint8_t> stored;
        if (!WriteExtraParams(entries[i].second->extra, stored))
            return false;
        if (!stored.empty())
            extras.emplace_back(std::uint32_t(i), std::move(stored));
    }
    if (extras.empty())
        return true;
    CVLArchive archive = CVLArchive::ForStoring(bytes);
    archive.WriteByte(kExtrasBlockMark);
    archive.WriteU16(kExtrasBlockVersion);
    archive.WriteU32(std::uint32_t(extras.size()));
    for (const auto& [index, stored] : extras) {
        archive.WriteU32(index);
        archive.WriteU32(std::uint32_t(stored.size()));
        for (std::uint8_t b : stored)
            archive.WriteByte(b);
    }
    return !archive.Failed();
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
    if (!WriteExtrasBlock(entries, bytes))
        return false;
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
        const std::u16string escaped = EscapeName(name);
        std::u16string valueName;
        std::u16string extrasName;
        if (!ReadParamsFromRegistry(store, *params, KeyOf(kProfile, escaped, valueName),
                                    KeyOf(kProfileExtras, escaped, extrasName))) {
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

// SPDX-License-Identifier: MIT
#include "profile_commands.h"

#include "display_text.h"
#include "export_file.h"
#include "profile_names.h"
#include "profile_store.h"
#include "settings_store.h"
#include "text/utf.h"

#include <algorithm>
#include <iostream>
#include <memory>

namespace vitrelle {
namespace {

// Carries out what the command line asks of stored profiles: listing, exporting, importing and
// deleting them as commands of their own, and loading or saving one around a render.
// RunProfileAction picks the command, while LoadRequestedProfile and SaveRequestedProfile are
// called separately by a render run, in that order. Names arrive as UTF-8, are turned into UTF-16
// for the store and back again for messages. The functions report through a CCommandResult, whose
// default value is success, and leave printing the error to the caller.
constexpr int kExitFailure = 1;
// main returns these numbers as the exit status of the process, so they have to agree with the
// constants of the same names in main.cpp.
constexpr int kExitUsage = 2;

CCommandResult Failure(int status, std::string message)
{
    return CCommandResult{status, std::move(message)};
}

std::u16string Utf16(const std::string& utf8)
{
    // Names were checked to be UTF-8 when the command line was read.
    return FromUtf8(utf8).value_or(std::u16string());
}

// Why the store failed, for a message.
std::string StoreReason(const CStoreResult& result)
{
    return DescribeStoreFailure(result, &Quote);
}

// A store that could not be opened, for the commands that only read it.
std::string OpenProblem(const CStoreResult& result)
{
    // Only the general Failed kind gets the words about opening the store put before it; for the
    // other kinds the reason is the whole message.
    const std::string reason = StoreReason(result);
    return result.failure == CStoreFailure::Failed ? "cannot open the settings store: " + reason : reason;
}

// Opens the store; reading commands do not create one where none exists yet. When it cannot be
// opened, `failure` says why and the result is null.
std::unique_ptr<CSettingsStore> OpenStore(const std::filesystem::path& folder, bool forWriting, CStoreResult& failure)
{
    std::error_code ec;
    // Returns null with `failure` untouched, which still reads as success. Callers that only read
    // therefore have three cases to tell apart: an open store, no store yet (null, no failure) and
    // a store that would not open (null, with a failure).
    if (!forWriting && !std::filesystem::exists(folder / CSettingsStore::kFileName, ec))
        return nullptr;
    auto store = std::make_unique<CSettingsStore>(folder);
    if (!store->IsOpen()) {
        // Copied out before the return destroys the store that holds the reason.
        failure = store->OpenFailure();
        return nullptr;
    }
    // Damage is not a failure: the command goes on with the new, empty store. The notice goes to
    // standard error, so that it does not mix with the names a listing writes to standard output.
    if (store->DamagedFileKeptAs())
        std::cerr << "vitrelle-render: the settings store was damaged; it was kept as "
                  << Quote(store->DamagedFileKeptAs()->string()) << " and a new, empty store started\n";
    return store;
}

// A name the store could never hold (an empty one, or one whose stored form is over the
// store's limit) is a bad name, whatever the command.
CCommandResult CheckNameForLookup(const std::string& name)
{
    if (name.empty())
        return Failure(kExitUsage, "a profile needs a name");
    // The limit applies to the escaped form, not to what the user typed: "a b" has three
    // characters but counts five, since the space takes three units.
    if (EscapeName(Utf16(name)).size() > CSettingsStore::kMaxNameUnits)
        return Failure(kExitUsage, "the profile name is too long: at most " +
                                       std::to_string(CSettingsStore::kMaxNameUnits) +
                                       " UTF-16 code units as stored, where every ASCII character but letters, "
                                       "digits and -._~ counts three");
    return {};
}

// Stricter than the lookup check, which it runs first. Exporting, deleting and loading use the
// lookup check alone, so a name beginning with "(" is refused here but may still be asked for
// there.
CCommandResult CheckNameForSaving(const std::string& name)
{
    if (CCommandResult check = CheckNameForLookup(name); !check.Ok())
        return check;
    switch (CheckProfileName(Utf16(name))) {
        case CProfileNameCheck::Empty:
            return Failure(kExitUsage, "a profile needs a name");
        case CProfileNameCheck::Reserved:
            return Failure(kExitUsage,
                           "profile names beginning with \"(\" are kept for the program's own entries: " + Quote(name));
        case CProfileNameCheck::Ok:
            break;
    }
    return {};
}

CCommandResult ListProfiles(const std::filesystem::path& folder, std::ostream& out)
{
    CStoreResult failure;
    const auto store = OpenStore(folder, false, failure);
    // Tested before the null store: a null store without a failure means none exists yet, which is
    // an empty list and a success.
    if (!failure)
        return Failure(kExitFailure, OpenProblem(failure));
    if (!store)
        return {};
    std::vector<std::u16string> names;
    EnumProfileNames(*store, names);
    // Sorts by UTF-16 code unit, without regard to language, so "Z" comes before "a".
    std::sort(names.begin(), names.end());
    for (const auto& name : names)
        out << Printable(ToUtf8(name)) << "\n";
    return {};
}

CCommandResult ExportProfiles(const CRenderRequest& request, const std::filesystem::path& folder)
{
    CStoreResult failure;
    const auto store = OpenStore(folder, false, failure);
    if (!failure)
        return Failure(kExitFailure, OpenProblem(failure));
    std::vector<std::u16string> names;
    // Without names every profile the store lists is exported, in sorted order; names given on the
    // command line keep their order.
    if (request.profiles.empty()) {
        if (store)
            EnumProfileNames(*store, names);
        std::sort(names.begin(), names.end());
    } else {
        for (const auto& name : request.profiles) {
            if (CCommandResult check = CheckNameForLookup(name); !check.Ok())
                return check;
            names.push_back(Utf16(name));
        }
    }
    // Also catches a missing store when no names were given, since the list then stays empty.
    if (names.empty())
        return Failure(kExitFailure, "there are no stored profiles to export");
    // All names are looked up before the file is written, so one unknown name stops the export
    // with no file touched. The loop also guards the use of *store below: the list is not empty
    // here, so a null store has returned by its first turn.
    for (const auto& name : names)
        if (!store || !ProfileExists(*store, name))
            return Failure(kExitFailure, "no stored profile named " + Quote(ToUtf8(name)) + "; nothing written");
    const CExportOutcome outcome = ExportProfilesToFile(*store, names, request.actionArgument);
    switch (outcome.kind) {
        case CExportOutcome::Kind::Written:
            return {};
        case CExportOutcome::Kind::ProfileUnreadable:
            return Failure(kExitFailure, "the stored profile " + Quote(ToUtf8(outcome.failedName)) +
                                             " cannot be read; nothing written");
        case CExportOutcome::Kind::CannotCreate:
            break;
    }
    return Failure(kExitFailure, "cannot write " + Quote(request.actionArgument) + ": " + outcome.error);
}

// `store` may be null. Importing passes its store and later reads item->exists; loading from a
// profile file passes null, as it does not need the settings store at all.
CCommandResult ReadFileItems(const std::string& path, const CSettingsStore* store, CImportProfileItems& items)
{
    const CExportFileStatus status = store ? ReadExportFile(path, *store, items) : ReadExportFile(path, items);
    if (status == CExportFileStatus::CannotOpen)
        return Failure(kExitFailure, "cannot open the profile file " + Quote(path));
    if (status == CExportFileStatus::NotAFile)
        return Failure(kExitFailure, "the profile file " + Quote(path) + " is not a regular file");
    // The shift turns bytes into whole MiB for the message: 16777216 bytes would read as 16.
    if (status == CExportFileStatus::TooLarge)
        return Failure(kExitFailure, "the profile file " + Quote(path) + " is larger than " +
                                         std::to_string(kMaxExportFileBytes >> 20) +
                                         " MiB, the limit for export files");
    if (status == CExportFileStatus::Malformed)
        return Failure(kExitFailure, Quote(path) + " is not a profile export file, or it is damaged or cut short");
    return {};
}

CCommandResult ImportProfiles(const CRenderRequest& request, const std::filesystem::path& folder, std::ostream& out)
{
    CStoreResult failure;
    auto store = OpenStore(folder, true, failure);
    // A store opened for writing skips the early return for a missing file, so null can only mean
    // a failure here and needs no second test.
    if (!store)
        return Failure(kExitFailure, OpenProblem(failure) + "; nothing imported");
    CImportProfileItems items;
    if (CCommandResult read = ReadFileItems(request.actionArgument, store.get(), items); !read.Ok())
        return Failure(read.status, read.message + "; nothing imported");
    // The records point at the parameters inside `items`, which must stay alive and unchanged
    // until the import is done.
    std::vector<CProfileRecord> records;
    for (const auto& item : items)
        records.push_back({item->name, &item->params});
    if (CStoreResult written = ImportProfileRecords(*store, records); !written)
        return Failure(kExitFailure, "could not import the profiles of " + Quote(request.actionArgument) + ": " +
                                         StoreReason(written) + "; nothing imported");
    // Reported only once the import has succeeded, from the flag in each item: the store itself
    // now holds the new profiles and could not tell which were there before. Item names are in
    // their stored form, hence the unescaping.
    for (const auto& item : items)
        if (item->exists)
            out << "replaced profile " << Quote(ToUtf8(UnescapeName(item->name))) << "\n";
    return {};
}

CCommandResult DeleteNamedProfile(const CRenderRequest& request, const std::filesystem::path& folder)
{
    if (CCommandResult check = CheckNameForLookup(request.actionArgument); !check.Ok())
        return check;
    CStoreResult failure;
    // Opened as for reading although it deletes: where no store exists there is nothing to delete,
    // and none should be created just to say so.
    auto store = OpenStore(folder, false, failure);
    if (!failure)
        return Failure(kExitFailure, OpenProblem(failure));
    const std::u16string name = Utf16(request.actionArgument);
    if (!store || !ProfileExists(*store, name))
        return Failure(kExitFailure, "no stored profile named " + Quote(request.actionArgument));
    if (CStoreResult deleted = DeleteProfile(*store, name); !deleted)
        return Failure(kExitFailure,
                       "could not delete the profile " + Quote(request.actionArgument) + ": " + StoreReason(deleted));
    return {};
}

}  // namespace

CCommandResult RunProfileAction(const CRenderRequest& request, const std::filesystem::path& storeFolder,
                                std::ostream& out)
{
    using Action = CRenderRequest::Action;
    switch (request.action) {
        case Action::ListProfiles:
            return ListProfiles(storeFolder, out);
        case Action::ExportProfiles:
            return ExportProfiles(request, storeFolder);
        case Action::ImportProfiles:
            return ImportProfiles(request, storeFolder, out);
        case Action::DeleteProfile:
            return DeleteNamedProfile(request, storeFolder);
        // main deals with help, version and rendering before it calls this, so only a caller that
        // passes one of those gets here.
        default:
            return Failure(kExitUsage, "not a profile command");
    }
}

// A profile file takes precedence over the store: when one is given, the name chooses among its
// entries and the store is not opened. With neither a file nor a name this succeeds and changes
// nothing.
CCommandResult LoadRequestedProfile(CRenderRequest& request, const std::filesystem::path& storeFolder)
{
    if (request.profileFile) {
        CImportProfileItems items;
        if (CCommandResult read = ReadFileItems(*request.profileFile, nullptr, items); !read.Ok())
            return read;
        const CImportProfileItem* chosen = nullptr;
        if (request.profiles.empty()) {
            // Only a file with exactly one profile can do without a name; an empty one fails here
            // too, which makes front() below valid.
            if (items.size() != 1)
                return Failure(kExitUsage, Quote(*request.profileFile) + " holds " + std::to_string(items.size()) +
                                               " profiles: choose one with --profile NAME");
            chosen = items.front().get();
        } else {
            // As on import, a name that occurs twice ends with the later entry.
            const std::u16string wanted = Utf16(request.profiles.front());
            // Entries carry the stored form of the name, so it is unescaped before it is compared
            // with what the user typed. The loop runs to its end on purpose, for the later entry
            // to win.
            for (const auto& item : items)
                if (UnescapeName(item->name) == wanted)
                    chosen = item.get();
            if (!chosen)
                return Failure(kExitFailure, "the profile file " + Quote(*request.profileFile) +
                                                 " has no profile named " + Quote(request.profiles.front()));
        }
        // `chosen` points into `items`, so the profile has to be applied before this block ends.
        ApplyProfile(request, chosen->params);
        return {};
    }
    if (request.profiles.empty())
        return {};
    const std::string& name = request.profiles.front();
    if (CCommandResult check = CheckNameForLookup(name); !check.Ok())
        return check;
    CStoreResult failure;
    const auto store = OpenStore(storeFolder, false, failure);
    if (!failure)
        return Failure(kExitFailure, OpenProblem(failure));
    if (!store || !ProfileExists(*store, Utf16(name)))
        return Failure(kExitFailure, "no stored profile named " + Quote(name) + " (see --list-profiles)");
    CVLParams profile;
    // The name is known to exist by now, so a failure means the stored data cannot be read, and
    // the user is told that instead of being sent to --list-profiles.
    if (!LoadProfile(*store, profile, Utf16(name)))
        return Failure(kExitFailure, "the stored profile " + Quote(name) + " cannot be read");
    ApplyProfile(request, profile);
    return {};
}

CCommandResult SaveRequestedProfile(const CRenderRequest& request, const std::filesystem::path& storeFolder,
                                    std::ostream& out)
{
    if (!request.saveProfile)
        return {};
    // Comes before the store is opened, because opening for writing may create one: a bad name
    // leaves no new store behind.
    if (CCommandResult check = CheckNameForSaving(*request.saveProfile); !check.Ok())
        return check;
    CStoreResult failure;
    auto store = OpenStore(storeFolder, true, failure);
    if (!store)
        return Failure(kExitFailure,
                       "could not store the profile " + Quote(*request.saveProfile) + ": " + StoreReason(failure));
    const std::u16string name = Utf16(*request.saveProfile);
    // Asked before saving, since afterwards the name exists in either case.
    const bool replacing = ProfileExists(*store, name);
    if (CStoreResult saved = SaveProfile(*store, *request.params, name); !saved)
        return Failure(kExitFailure,
                       "could not store the profile " + Quote(*request.saveProfile) + ": " + StoreReason(saved));
    if (replacing)
        out << "replaced profile " << Quote(*request.saveProfile) << "\n";
    return {};
}

}  // namespace vitrelle

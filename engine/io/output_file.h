// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vitrelle {

// Writes `bytes` to a path the user chose, without destroying what is there:
// - a regular file (or nothing) is replaced through a temporary file in the same folder, flushed
//   to disk and renamed over it, so a failure leaves the old file as it was and a reader never
//   sees a partial file (the folder is not flushed: a power cut just after may undo the rename,
//   leaving the old file whole); the new file keeps
//   the old one's permission bits (and owner when allowed), a new file gets 0666 less the umask;
// - a symbolic link is followed (a dangling one creates the file it names) and its final target
//   replaced that way, so the link stays a link;
// - a FIFO or a character device is written into as it is; a FIFO nobody reads is an error
//   rather than a wait; /dev/stdout, /dev/stderr, /dev/fd/N and /proc/self/fd/N write to the
//   open descriptor itself, as the shell does;
// - a folder, a socket or a block device is refused and nothing is created.
// Returns an empty string on success, otherwise what went wrong.
std::string WriteOutputFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

// Writes `bytes` under a fixed name of the program's own (in a private folder): whatever is at
// `path`, a link included, is replaced by a new regular file and never followed or written into.
// The folder is flushed too, so that the new file lasts.
// Returns an empty string on success, otherwise what went wrong.
std::string ReplaceFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes);

// A file's new contents written and flushed to disk under a temporary name beside it, waiting
// to take its place: the slow part of WriteOutputFile done ahead, so that many files can be
// written on several threads and still appear one by one in a chosen order.
struct CStagedOutput {
    std::string path;      // the file as the user named it
    std::string tempPath;  // empty when nothing was staged: the path is written when committed
};

// Stages `bytes` for `path` when it names a regular file or nothing; anything else (a link, a
// FIFO, a device, a descriptor path) is left for CommitOutputFile to write as WriteOutputFile
// does. Returns an empty string on success, otherwise what went wrong (nothing is then left).
std::string StageOutputFile(const std::string& path, const std::vector<std::uint8_t>& bytes, CStagedOutput& staged);

// Renames a staged file over its target, or writes `bytes` with WriteOutputFile when nothing was
// staged. The folder is not flushed: FlushFolderOf does that once for many files. Returns an
// empty string on success, otherwise what went wrong (the staged file is then removed).
std::string CommitOutputFile(const CStagedOutput& staged, const std::vector<std::uint8_t>& bytes);

// Flushes the folder holding `path` to disk, so that renames in it last.
void FlushFolderOf(const std::string& path);

// Writes `bytes` to standard output; an empty string on success.
std::string WriteToStdout(const std::vector<std::uint8_t>& bytes);

}  // namespace vitrelle

#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vitrelle {

// Writes `bytes` to a path the user chose, without destroying what is there:
// - a regular file (or nothing) is replaced through a temporary file in the same folder, flushed
//   to disk and renamed over it, so a failure leaves the old file as it was; the new file keeps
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
// Returns an empty string on success, otherwise what went wrong.
std::string ReplaceFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes);

// Writes `bytes` to standard output; an empty string on success.
std::string WriteToStdout(const std::vector<std::uint8_t>& bytes);

}  // namespace vitrelle

// SPDX-License-Identifier: MIT
#pragma once

#include "brush_info.h"
#include "gfx/gfx_types.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vitrelle {

class CVLParams;

// The byte stream that stored parameter records travel in: little-endian numbers, colours as
// the bytes A, R, G, B, length-prefixed strings. An archive either stores (appends to a byte
// vector) or loads (reads a span of bytes from the front). Nothing throws: running past the end,
// a prefix that claims more than is left, or a write that cannot grow the vector marks the
// archive failed, and from then on every read fails and every write is dropped, so a caller can
// read a whole record and look at `Failed` once.
class CVLArchive {
public:
    // Named rather than overloaded constructors: a byte vector converts to a span too, and
    // which way the bytes go should not hang on overload resolution.
    // Storing: bytes are appended to `sink`, which must outlive the archive.
    static CVLArchive ForStoring(std::vector<std::uint8_t>& sink) { return CVLArchive(&sink, {}); }
    // Loading from `source`, which must outlive the archive.
    static CVLArchive ForLoading(std::span<const std::uint8_t> source) { return CVLArchive(nullptr, source); }
    CVLArchive(const CVLArchive&) = delete;
    CVLArchive& operator=(const CVLArchive&) = delete;

    bool IsStoring() const { return sink_ != nullptr; }
    bool IsLoading() const { return sink_ == nullptr; }
    bool Failed() const { return failed_; }
    void Fail() { failed_ = true; }
    // Loading: bytes consumed so far and bytes left.
    std::size_t Position() const { return pos_; }
    std::size_t Remaining() const { return source_.size() - pos_; }

    void WriteByte(std::uint8_t v);
    void WriteU16(std::uint16_t v);
    void WriteU32(std::uint32_t v);
    void WriteU64(std::uint64_t v);
    void WriteI32(std::int32_t v);
    void WriteF32(float v);
    void WriteColour(ARGB v);
    // A 32-bit flag as one byte: 1 when true, 0 when false.
    void WriteFlag8(bool32 v);
    // Always the UTF-16 form: marker, length prefix, code units.
    void WriteString(std::u16string_view v);

    // Each read stores into `v` only when it succeeds, and returns whether it did.
    bool ReadByte(std::uint8_t& v);
    bool ReadU16(std::uint16_t& v);
    bool ReadU32(std::uint32_t& v);
    bool ReadU64(std::uint64_t& v);
    bool ReadI32(std::int32_t& v);
    bool ReadF32(float& v);
    bool ReadColour(ARGB& v);
    // The byte's value as it is, so any non-zero byte reads as true.
    bool ReadFlag8(bool32& v);
    // The UTF-16 form or the 8-bit form (Windows-1252, see archive.cpp).
    bool ReadString(std::u16string& v);

private:
    CVLArchive(std::vector<std::uint8_t>* sink, std::span<const std::uint8_t> source) : sink_(sink), source_(source) {}
    // The next `n` bytes, or null (and failed) when fewer are left.
    const std::uint8_t* Take(std::size_t n);
    void Put(const std::uint8_t* bytes, std::size_t n);
    bool ReadStringLength(bool& wide, std::uint64_t& length);

    std::vector<std::uint8_t>* sink_ = nullptr;
    std::span<const std::uint8_t> source_;
    std::size_t pos_ = 0;
    bool failed_ = false;
};

// The record as stored (version 1), appended to `out`. False only when memory ran out.
bool WriteParams(const CVLParams& params, std::vector<std::uint8_t>& out);
// Reads a stored record (version 0 or 1) into `into`, which should be freshly constructed:
// fields a version 0 record lacks keep the values they had. Bytes after the record are ignored.
// On failure `into` is half read and should be thrown away.
bool ReadParams(std::span<const std::uint8_t> bytes, CVLParams& into);
// Reads into a fresh record and copies it into `live` only when the whole read succeeded, so a
// failed read leaves `live` as it was.
bool ReadParamsInto(std::span<const std::uint8_t> bytes, CVLParams& live);

}  // namespace vitrelle

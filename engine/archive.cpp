// SPDX-License-Identifier: MIT
#include "archive.h"

#include <bit>
#include <new>
#include <stdexcept>
#include <utility>

namespace vitrelle {

namespace {

// String prefixes: a byte below 0xff is the length; otherwise a u16 follows, where 0xfffe marks
// UTF-16 (and the prefix starts over) and 0xffff escapes to a u32, whose 0xffffffff escapes to
// a u64.
constexpr std::uint8_t kByteEscape = 0xff;
constexpr std::uint16_t kWideMarker = 0xfffe;
constexpr std::uint16_t kU16Escape = 0xffff;
constexpr std::uint32_t kU32Escape = 0xffffffff;

// Stored records predate UTF-16 strings and may hold 8-bit text in the ANSI code page of the
// machine that wrote them. We read it as Windows-1252: bytes 0x80 to 0x9f through this table,
// every other byte as the Latin-1 code point of the same value. The five bytes 1252 leaves
// undefined keep their own value, as the Windows conversion does.
constexpr char16_t kCp1252High[32] = {
    0x20ac, 0x0081, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008d, 0x017d, 0x008f, 0x0090, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022,
    0x2013, 0x2014, 0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0x009d, 0x017e, 0x0178,
};

char16_t FromCp1252(std::uint8_t b)
{
    return b >= 0x80 && b <= 0x9f ? kCp1252High[b - 0x80] : char16_t(b);
}

}  // namespace

void CVLArchive::Put(const std::uint8_t* bytes, std::size_t n)
{
    if (failed_ || !IsStoring()) {
        failed_ = true;
        return;
    }
    try {
        sink_->insert(sink_->end(), bytes, bytes + n);
    } catch (const std::bad_alloc&) {
        failed_ = true;
    } catch (const std::length_error&) {
        failed_ = true;
    }
}

void CVLArchive::WriteByte(std::uint8_t v)
{
    Put(&v, 1);
}

void CVLArchive::WriteU16(std::uint16_t v)
{
    const std::uint8_t b[2] = {std::uint8_t(v), std::uint8_t(v >> 8)};
    Put(b, sizeof b);
}

void CVLArchive::WriteU32(std::uint32_t v)
{
    const std::uint8_t b[4] = {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
    Put(b, sizeof b);
}

void CVLArchive::WriteU64(std::uint64_t v)
{
    WriteU32(std::uint32_t(v));
    WriteU32(std::uint32_t(v >> 32));
}

void CVLArchive::WriteI32(std::int32_t v)
{
    WriteU32(std::uint32_t(v));
}

void CVLArchive::WriteF32(float v)
{
    WriteU32(std::bit_cast<std::uint32_t>(v));
}

void CVLArchive::WriteColour(ARGB v)
{
    const std::uint8_t b[4] = {AlphaOf(v), RedOf(v), GreenOf(v), BlueOf(v)};
    Put(b, sizeof b);
}

void CVLArchive::WriteFlag8(bool32 v)
{
    WriteByte(v ? 1 : 0);
}

void CVLArchive::WriteString(std::u16string_view v)
{
    WriteByte(kByteEscape);
    WriteU16(kWideMarker);
    const std::uint64_t n = v.size();
    if (n < kByteEscape) {
        WriteByte(std::uint8_t(n));
    } else if (n < kWideMarker) {
        WriteByte(kByteEscape);
        WriteU16(std::uint16_t(n));
    } else if (n < kU32Escape) {
        WriteByte(kByteEscape);
        WriteU16(kU16Escape);
        WriteU32(std::uint32_t(n));
    } else {
        WriteByte(kByteEscape);
        WriteU16(kU16Escape);
        WriteU32(kU32Escape);
        WriteU64(n);
    }
    for (char16_t c : v) {
        WriteU16(c);
        if (failed_)
            return;
    }
}

const std::uint8_t* CVLArchive::Take(std::size_t n)
{
    if (failed_ || !IsLoading() || n > Remaining()) {
        failed_ = true;
        return nullptr;
    }
    const std::uint8_t* at = source_.data() + pos_;
    pos_ += n;
    return at;
}

bool CVLArchive::ReadByte(std::uint8_t& v)
{
    const std::uint8_t* b = Take(1);
    if (!b)
        return false;
    v = b[0];
    return true;
}

bool CVLArchive::ReadU16(std::uint16_t& v)
{
    const std::uint8_t* b = Take(2);
    if (!b)
        return false;
    v = std::uint16_t(b[0] | (b[1] << 8));
    return true;
}

bool CVLArchive::ReadU32(std::uint32_t& v)
{
    const std::uint8_t* b = Take(4);
    if (!b)
        return false;
    v = std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16) | (std::uint32_t(b[3]) << 24);
    return true;
}

bool CVLArchive::ReadU64(std::uint64_t& v)
{
    std::uint32_t lo = 0, hi = 0;
    if (!ReadU32(lo) || !ReadU32(hi))
        return false;
    v = std::uint64_t(lo) | (std::uint64_t(hi) << 32);
    return true;
}

bool CVLArchive::ReadI32(std::int32_t& v)
{
    std::uint32_t u = 0;
    if (!ReadU32(u))
        return false;
    v = std::int32_t(u);
    return true;
}

bool CVLArchive::ReadF32(float& v)
{
    std::uint32_t u = 0;
    if (!ReadU32(u))
        return false;
    v = std::bit_cast<float>(u);
    return true;
}

bool CVLArchive::ReadColour(ARGB& v)
{
    const std::uint8_t* b = Take(4);
    if (!b)
        return false;
    v = MakeARGB(b[0], b[1], b[2], b[3]);
    return true;
}

bool CVLArchive::ReadFlag8(bool32& v)
{
    std::uint8_t b = 0;
    if (!ReadByte(b))
        return false;
    v = b;
    return true;
}

bool CVLArchive::ReadStringLength(bool& wide, std::uint64_t& length)
{
    wide = false;
    std::uint8_t b = 0;
    std::uint16_t w = 0;
    if (!ReadByte(b))
        return false;
    if (b < kByteEscape) {
        length = b;
        return true;
    }
    if (!ReadU16(w))
        return false;
    if (w == kWideMarker) {
        // Only the first 0xfffe is the marker; after it, 0xfffe is a plain length.
        wide = true;
        if (!ReadByte(b))
            return false;
        if (b < kByteEscape) {
            length = b;
            return true;
        }
        if (!ReadU16(w))
            return false;
    }
    if (w < kU16Escape) {
        length = w;
        return true;
    }
    std::uint32_t d = 0;
    if (!ReadU32(d))
        return false;
    if (d < kU32Escape) {
        length = d;
        return true;
    }
    return ReadU64(length);
}

bool CVLArchive::ReadString(std::u16string& v)
{
    bool wide = false;
    std::uint64_t length = 0;
    if (!ReadStringLength(wide, length))
        return false;
    // The prefix is untrusted: check it against what is left before allocating anything.
    const std::size_t unit = wide ? 2 : 1;
    if (length > Remaining() / unit) {
        failed_ = true;
        return false;
    }
    const std::size_t n = std::size_t(length);
    const std::uint8_t* bytes = Take(n * unit);
    if (!bytes)
        return false;
    std::u16string s;
    try {
        s.resize(n);
    } catch (const std::bad_alloc&) {
        failed_ = true;
        return false;
    } catch (const std::length_error&) {
        failed_ = true;
        return false;
    }
    for (std::size_t i = 0; i < n; ++i)
        s[i] = wide ? char16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8)) : FromCp1252(bytes[i]);
    v = std::move(s);
    return true;
}

}  // namespace vitrelle

// Conversion between the UTF-8 text the system holds in memory and code page 932, the
// encoding of its own text files, attribute tables and settings files.
//
// Every byte limit of the system ("fields of N bytes", "N バイト未満") is counted in CP932
// bytes through Cp932Length and enforced with CutToCp932Bytes, which never splits a
// character. A character CP932 cannot hold is written as "?"; an invalid CP932 byte reads
// as U+FFFD. The converters are opened once per thread and reused.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// CP932 bytes to UTF-8. Invalid or truncated sequences become U+FFFD, one per bad byte.
std::string Utf8FromCp932(std::string_view cp932);
// The same appended to out (whose room the caller may reserve: see Utf8LengthFromCp932).
void AppendUtf8FromCp932(std::string_view cp932, std::string& out);
// The length in bytes of Utf8FromCp932(cp932), without making it.
std::size_t Utf8LengthFromCp932(std::string_view cp932);
// A text this long or longer is measured before it is converted, so that its string is
// made once at its size instead of growing by copies of itself (a measure costs a second
// conversion, worth it only where such a copy would cost more).
inline constexpr std::size_t kMeasuredCp932Bytes = std::size_t{1} << 16;

// UTF-8 to CP932 bytes. Characters without a CP932 form and invalid UTF-8 become "?".
std::string Cp932FromUtf8(std::string_view utf8);

// UTF-8 to UTF-16 (native byte order); invalid UTF-8 becomes U+FFFD.
std::u16string Utf16FromUtf8(std::string_view utf8);

// The number of bytes the UTF-8 text takes in CP932.
std::size_t Cp932Length(std::string_view utf8);

// The longest leading part of the UTF-8 text that takes at most maxBytes in CP932,
// cut between characters.
std::string CutToCp932Bytes(std::string_view utf8, std::size_t maxBytes);

// The byte length of the UTF-8 sequence that starts with lead (1 for a stray byte).
std::size_t Utf8SequenceLength(unsigned char lead);

// Bytes in another code page, named as the system's converter names it ("CP1252",
// "ISO-8859-5", "EUC-JP"), to UTF-8, for tables written by other programs. Invalid bytes
// become U+FFFD, one per bad byte. False (out unchanged) when the converter does not know
// the code page.
bool Utf8FromCodePage(std::string_view bytes, const std::string& codePage, std::string& out);

// True when Utf8FromCodePage can convert from the code page.
bool IsKnownCodePage(const std::string& codePage);

}  // namespace platform

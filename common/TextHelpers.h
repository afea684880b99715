// Small helpers for the system's texts: cutting and trimming without splitting a
// character, fixed fields of CP932 records, half-width kana, conversions between the
// file encodings, and escaping for XML, JSON and single-line storage.
//
// Texts are UTF-8. Byte limits count CP932 bytes, the unit of the system's files. Line
// breaks inside multi-line texts (attribute contents, remarks) are CR LF, as in the files
// that hold them; EscapeNewlines turns them into "\n" for one-line storage.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The longest leading part of src that takes at most n CP932 bytes, cut between characters.
std::string StrNCopyMbcs(std::string_view src, std::size_t n);

// True when a and b are equal with ASCII letters compared without regard to case (file
// extensions, keys).
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

// Trailing blanks, tabs, CRs and LFs and leading blanks and tabs removed.
std::string TrimText(std::string_view text);

// A fixed-width field of a CP932 record (its raw bytes) as UTF-8, with trailing ASCII and
// full-width blanks removed; a NUL byte ends the field.
std::string CopyFixedText(std::string_view cp932Field);

// Full-width letters, digits, symbols, the blank, hiragana and katakana to their half-width
// forms; voiced and semi-voiced kana become a base letter and a mark. Characters without a
// single-byte form in CP932 stay as they are.
std::string ToHalfWidthKana(std::string_view text);

// CP932 bytes to UTF-8 and back. false (out unchanged) for an empty input.
bool AnsiToUtf8(std::string_view cp932, std::string& out);
bool Utf8ToAnsi(std::string_view utf8, std::string& out);

// Appends code point cp as UTF-8; a surrogate or a value beyond U+10FFFF becomes U+FFFD.
void AppendUtf8(std::string& out, char32_t cp);
// True when text is well-formed UTF-8 (no overlong forms, no surrogates, nothing cut).
bool IsValidUtf8(std::string_view text);
// Well-formed UTF-8 as it is; otherwise every byte that starts no valid sequence becomes
// U+FFFD.
std::string ReplaceInvalidUtf8(std::string_view text);

// CP932 bytes to UTF-16.
std::u16string AnsiToWide(std::string_view cp932);

// & < > " ' as entities; controls XML cannot hold left out; a byte that is no UTF-8 as U+FFFD.
std::string XmlEscape(std::string_view text);

// Tab, LF, CR, quote, slash and backslash escaped with a backslash.
std::string JsonEscape(std::string_view text);

// Appends a JSON string: null for no text, "" for an empty one.
void WriteJsonString(std::string& out, std::optional<std::string_view> text);

// Appends a JSON string and a colon.
void WriteJsonKey(std::string& out, std::string_view key);

// CR LF → backslash n, and back.
std::string EscapeNewlines(std::string_view text);
std::string UnescapeNewlines(std::string_view text);

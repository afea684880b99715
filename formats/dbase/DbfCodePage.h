// The code page of the texts of a dBase table written by another program: named by a code
// page file (".cpg") beside the table, else by the language-driver byte of its header, else
// CP932, the code page of every table this system writes.
//
// Code pages are named as the system's converter names them ("CP932", "UTF-8", "CP1252",
// "ISO-8859-1"). Only the names and bytes listed in DbfCodePage.cpp are understood; a code
// page file naming anything else counts as absent, so that the language-driver byte decides.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

inline constexpr const char* kCodePageCp932 = "CP932";
inline constexpr const char* kCodePageUtf8 = "UTF-8";

// Offset of the language-driver byte in the table header.
inline constexpr std::size_t kDbfLanguageDriverOffset = 29;
// A code page file larger than this is not a code page file.
inline constexpr std::size_t kMaxCpgBytes = 256;

// The code page a ".cpg" text names ("UTF-8", "932", "ANSI 1252", "8859_1", "SJIS" ...);
// a leading UTF-8 byte order mark, surrounding blanks and line ends are ignored. None for a
// text that names no code page the system understands.
std::optional<std::string> CodePageFromCpg(std::string_view text);

// The code page of a language-driver byte; none for 0 and for bytes without a known code
// page.
std::optional<std::string> CodePageFromLanguageDriver(std::uint8_t ldid);

// The code page of a table: the code page file's text when it names one, else the
// language-driver byte's code page, else CP932.
std::string ChooseDbfCodePage(std::string_view cpgText, std::uint8_t ldid);

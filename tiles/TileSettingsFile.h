// Tile settings files: text files (CP932, one "key=value" line each) in which the lists of
// the other GSI maps and of the URL-template tile maps keep user-defined layers, one line
// per layer in the form of the layer's work-file line under the key "gsimap" or "rastile".
//
// The reader takes bytes and gives the values of the lines whose key matches, in file
// order; it never fails on a line, it only leaves out what does not fit. A file that is
// not text, or larger than any list of layers could need, is refused with a result code
// before a line is looked at.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/Messages.h"

inline constexpr const char* kTileSettingsKeyGsi = "gsimap";
inline constexpr const char* kTileSettingsKeyTemplate = "rastile";

// A list holds at most 28 layers of about two thousand bytes: a file beyond this size is
// not one the lists wrote.
inline constexpr std::uint64_t kTileSettingsMaxBytes = std::uint64_t{1} << 20;
// Lines are read in pieces of this many characters; a longer line is left out whole, so
// that the tail of an overlong line is never taken for a line of its own.
inline constexpr std::size_t kTileSettingsMaxLineBytes = 9999;
// At most this many matching lines are handed on (more than any list can take).
inline constexpr std::size_t kTileSettingsMaxValues = 1000;

// The values (UTF-8) of the lines whose key, trimmed, equals key ignoring ASCII case; each
// value trimmed. Lines without "=" and overlong lines are skipped. kResultSuccess,
// kResultBadFormat (a NUL byte: not a text file; or more bytes than the limit).
ResultCode ReadTileSettings(std::span<const std::uint8_t> bytes, std::string_view key,
                            std::vector<std::string>& values);
// The file at path; kResultCannotOpen when it cannot be read.
ResultCode ReadTileSettingsFile(const std::string& path, std::string_view key,
                                std::vector<std::string>& values);

// The bytes of a file holding lines (UTF-8 "key=value" each): CP932, every line ended by
// CR LF.
std::string FormatTileSettings(const std::vector<std::string>& lines);
// Writes them over path through a temporary file; results as WriteFileReplacing.
ResultCode WriteTileSettingsFile(const std::string& path, const std::vector<std::string>& lines);

// Whether a folder read from a tile settings file may be taken: a file from elsewhere
// must not lead saved tiles up out of the folder it names, so a ".." part refuses it.
bool IsSafeSettingsFolder(std::string_view folder);

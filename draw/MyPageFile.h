// My-page files: the user's selection of point marks kept in a text file of its own.
//
// The file is CP932 text whose first line is the key "MyPage", "=", and the mark codes as
// decimal integers separated by "," (written without blanks), ending with a line feed;
// further lines are ignored. On reading, only the first line counts, at most
// kMyPageLineBytes bytes of it (cut between characters); the key and the value are trimmed
// and the key is compared without regard to case; at most MarkManager::kMaxMyPage tokens
// are read, each as the leading integer of the token (a token that is not a number reads as
// 0, which names the first park-plan facility through the old point-style codes). Codes
// that the mark vocabulary does not list are skipped.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "common/Messages.h"
#include "draw/MarkManager.h"

inline constexpr std::size_t kMyPageLineBytes = 9999;
inline constexpr const char* kMyPageKey = "MyPage";

// The codes of a first line (UTF-8, line feed or not), or nothing when the line has no "="
// or another key.
std::optional<std::vector<int>> ParseMyPageLine(std::string_view line);

// Reads the bytes of a my-page file into rows (page rows of the listed codes, at most 400).
// kResultSuccess: rows replaced; kResultNoData: the first line holds no my-page key and
// rows are untouched (nothing is to be shown).
ResultCode ReadMyPageFile(std::span<const std::uint8_t> bytes, const MarkManager& marks,
                          std::vector<MarkRow>& rows);
// As above from a file; kResultCannotOpen when it cannot be opened or read.
ResultCode LoadMyPageFile(const std::filesystem::path& path, const MarkManager& marks,
                          std::vector<MarkRow>& rows);

// The file text of rows: "MyPage=" and the codes, then a line feed.
std::string FormatMyPageFile(std::span<const MarkRow> rows);
// Writes the file through a temporary file renamed into place; kResultCannotOpen or
// kResultWriteFailed on failure, and an existing file stays as it was.
ResultCode SaveMyPageFile(const std::filesystem::path& path, std::span<const MarkRow> rows);

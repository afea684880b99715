// The line syntax of Generate text on bytes, shared by the cheap test of the format and by
// the layer's reader (layers/generate), so that both see a line the same way: tokens
// separated by blanks, commas, tabs and line breaks; an END line (any case) closes a group;
// every other line that is not blank holds number tokens.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace formats::generate {

// Lines are read through a buffer of this size, as the format has always been read: a
// longer line arrives as several lines.
inline constexpr std::size_t kLineBuffer = 1000;
// Identify looks no further than this for the first line that is not blank.
inline constexpr std::size_t kIdentifyBytes = 4096;

// Tokens are separated by blanks, commas, tabs and line breaks (every white-space
// character, so that a stray CR or form feed cannot glue two numbers together).
bool IsTokenSeparator(char c);

enum class LineType { kBlank, kEnd, kData };

// One line as the reader's passes see it: its type and its first three tokens (tokens
// counts them all). Both passes classify through ClassifyLine, so the vertex groups of the
// second pass are exactly those counted by the first.
struct GenLineView {
  LineType type = LineType::kBlank;
  int tokens = 0;
  std::string_view token[3];
};

GenLineView ClassifyLine(std::string_view line);

// Digits, white space and + , - . E e only (white space as the C locale has it).
bool HasOnlyNumberCharacters(std::string_view line);

// A cheap test: the first line that is not blank is an END line or one to three tokens of
// number characters, as every line of the format is.
bool Identify(std::span<const std::uint8_t> bytes);

}  // namespace formats::generate

// Tells the data kind of a file from its first bytes and its extension: the own binary
// vector file, shapefile, XML (KML, GPX or map XML), DXF, or else Generate text.
//
// The test reads the file as two line reads of at most kSniffLineBytes bytes each (a read
// stops after a line feed), so it never needs more than the first kSniffHeadBytes bytes.
// A first line longer than that is cut, and the second read then continues inside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// Bytes taken by one line read (a 64-byte buffer with its terminator).
inline constexpr std::size_t kSniffLineBytes = 63;
// Every byte the test can look at.
inline constexpr std::size_t kSniffHeadBytes = 2 * kSniffLineBytes;

// The data kind of a file whose first bytes are head (the whole file when it is shorter
// than kSniffHeadBytes; more bytes are ignored) and whose name ends in extension (".kml",
// with its dot, any case): 2 own binary vector file, 15 shapefile, 21 KML, 23 GPX, 24 map
// XML, 19 DXF, 5 anything else; 0 for an empty head.
int SniffFileKindFromBytes(std::span<const std::uint8_t> head, std::string_view extension);

// Reads the first bytes of the file at path (UTF-8) and sniffs them. Shows "%s を開くこと
// ができません。" when the file cannot be opened or read, and "%s サポートしていない形式で
// す。" when it is empty; both give 0.
int SniffFileKindOfFile(std::string_view path);

// The first bytes of the file at path (UTF-8), at most maxBytes, into head; false after the
// messages of SniffFileKindOfFile when it cannot be opened or read, or is empty.
bool ReadSniffHead(std::string_view path, std::size_t maxBytes, std::vector<std::uint8_t>& head);

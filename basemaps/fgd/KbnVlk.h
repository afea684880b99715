// The converted fundamental-geospatial-data file (.vlk): every sheet of one background with
// its display settings in one little-endian binary file, which opens far faster than the
// GML it came from.
//
// The file is a 4,096-byte head (1,408 bytes in version 1 files) followed by the sheets,
// each a 128-byte sheet head and its arc, point and polygon blocks. Versions 1 to 5 are
// read; version 5 is written. Texts (sheet, arc and polygon names, point texts) are CP932
// in the file. The head's size field must equal the file's length, and every count and
// block size of a sheet is checked against the bytes before it is used: a damaged sheet is
// refused, never read past.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "common/Messages.h"

inline constexpr char kVlkMagic[] = "Vandrelok Kiban v";
inline constexpr std::size_t kVlkMagicBytes = 17;
// The part of the head every version shares: magic, version, size, kind, sheet count.
inline constexpr std::size_t kVlkFixedHeadBytes = 36;
inline constexpr std::size_t kVlkSettingsOffset = 36;
inline constexpr std::size_t kVlkHeadBytes = 4096;
inline constexpr std::size_t kVlkVersion1HeadBytes = 1408;
inline constexpr std::size_t kVlkSheetHeadBytes = 128;
inline constexpr std::size_t kVlkSheetNameBytes = 64;
inline constexpr int kVlkFirstVersion = 1;
inline constexpr int kVlkVersion = 5;
// The size field is an int32: a larger file could never be read back.
inline constexpr std::uint64_t kVlkMaxFileBytes = 0x7FFFFFFF;

// The fields of a head that ReadVlkHeader accepted.
struct VlkHeader {
  int version = 0;
  int kind = 0;
  int sheetCount = 0;
};

// Checks the first bytes of a file of fileLength bytes (head holds at least the 36 head
// bytes when the file has them): 14 for a file of 35 bytes or less, a wrong magic, a size
// field other than fileLength or a version byte outside "1"-"5"; 11 when fewer than 36
// bytes were read of a longer file; otherwise 1 with the header's fields.
ResultCode ReadVlkHeader(std::span<const std::uint8_t> head, std::uint64_t fileLength, VlkHeader& header);

// Opens the file at path only to read its head: 10 when it cannot be opened, else the
// result of ReadVlkHeader, with the kind (1 level 2500, 2 level 25000, 3 basic items).
ResultCode PeekVlkKind(const std::string& path, int& kind);

// The offset at which the sheets of a file of the version begin.
std::size_t VlkSheetsOffset(int version);

// GENATR: the attribute record of one object of a user layer: nine texts in a fixed order
// and the object's state, with the serialised form that the binary layer file and the
// clipboard carry (the undo snapshots keep the texts as UTF-8, see GenRecordCodec).
//
// Texts are UTF-8 in memory, line breaks inside them CR LF. The serialised form is CP932:
// the nine texts in field order, each followed by one NUL byte; the state is not part of
// it. With a base path the image and link files are stored relative to the base's folder
// where a relative path can reach them (see RelativeImagePath, RelativeLinkPath).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "layers/GenRecords.h"

// Field indexes of the nine texts.
inline constexpr int kAttrTitle = 0;  // in a text layer the annotation text itself
inline constexpr int kAttrRegistrationDate = 1;
inline constexpr int kAttrRegistrant = 2;
inline constexpr int kAttrKeyword = 3;
inline constexpr int kAttrContent = 4;
inline constexpr int kAttrImageFile = 5;
inline constexpr int kAttrLinkFile = 6;
inline constexpr int kAttrRemarks = 7;
inline constexpr int kAttrUpdateDate = 8;
inline constexpr int kAttrFieldCount = 9;

// The standard column names of the nine fields.
const std::array<const char*, kAttrFieldCount>& StandardAttributeNames();

class GENATR {
 public:
  GENATR() = default;

  // Object state: kStateDeleted marks the record of a deleted object; the attribute CSV
  // writer copies every object's state into its record.
  std::int32_t state = kStateNormal;
  std::array<std::string, kAttrFieldCount> fields;

  // The text of field i, or nullptr for a deleted record or i outside 0-8.
  const std::string* GetField(int i) const;
  // Its length in CP932 bytes; 0 in the same cases.
  std::size_t GetFieldLength(int i) const;

  // The byte count Serialize writes with the same base path.
  std::size_t GetSerializedSize(const std::string* basePath) const;
  // Appends the serialised form to out; basePath (a file path) or nullptr for none.
  void Serialize(std::string& out, const std::string* basePath) const;
  // Reads nine NUL-terminated CP932 texts from the start of bytes into the fields and
  // returns the bytes used; 0, changing nothing, when the nine terminators are not all
  // there. The state is not changed.
  std::size_t Deserialize(std::span<const std::uint8_t> bytes);

  // How the image and link files are stored beside a file at base: the image relative
  // to base's folder when a relative path can reach it; the link likewise, but only when
  // it is no http(s) address and the file exists. Otherwise the path as it stands.
  static std::string RelativeImagePath(std::string_view base, std::string_view image);
  static std::string RelativeLinkPath(std::string_view base, std::string_view link);
  // The reverse on reading: a relative path that names an existing file beside folder
  // becomes absolute; anything else (an http(s) address, a missing file) stays as written.
  static std::string ResolveStoredPath(std::string_view folder, std::string_view path);
};

// Case-insensitive look-ups of names for a reader that resolves a name per row: thousands of
// missing image files beside thousands of others list each folder once, and every name is
// found in that list. Names that appear after a folder was listed are not seen; keep one
// FolderListings only for the length of one load.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

class FolderListings {
 public:
  // The name in folder that equals name ignoring ASCII case (the first by byte order when
  // several do); none when the folder holds none or cannot be listed.
  std::optional<std::string> Find(const std::filesystem::path& folder, std::string_view name);

 private:
  // Per folder: each name's ASCII lower case and the first name by byte order that has it.
  std::map<std::filesystem::path, std::unordered_map<std::string, std::string>> folders_;
};

// FindPathIgnoringCase and MakeAbsolutePath (common/PathUtil.h) with the folders listed
// on the way kept in listings.
std::optional<std::filesystem::path> FindPathIgnoringCase(const std::filesystem::path& path,
                                                          FolderListings& listings);
std::string MakeAbsolutePath(std::string_view folder, std::string_view path, FolderListings& listings);

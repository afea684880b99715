// The recent-file list of the File menu: the last files opened, newest first, kept in the
// settings section "Recent File List" as "File1" ... "FileN".
#pragma once

#include <string>
#include <string_view>
#include <vector>

class RecentFileList {
 public:
  static constexpr const char* kSection = "Recent File List";

  explicit RecentFileList(int size) : size_(size) {}

  // Reads the entries from the settings; empty values end the list.
  void Load();
  // Writes the entries (and clears the slots beyond them).
  void Save() const;

  // Puts path first; an entry of the same path moves up instead of repeating.
  void Add(std::string_view path);
  void Remove(int index);

  int size() const { return size_; }
  int count() const { return static_cast<int>(paths_.size()); }
  // The path at index (0 newest), empty outside the list.
  std::string Get(int index) const;

 private:
  int size_;
  std::vector<std::string> paths_;
};

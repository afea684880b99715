/*
 * Keeps an ordered list of paths, newest first, and copies it to and from numbered settings slots.
 * Load and Save are the only steps that touch the settings; Add and Remove change just the list in
 * memory.
 */
#include "app/RecentFileList.h"

#include <algorithm>

#include "platform/Settings.h"

namespace {

// Slots are numbered from 1, so index 0 is stored under File1.
std::string KeyOf(int index) { return "File" + std::to_string(index + 1); }

}  // namespace

void RecentFileList::Load() {
  paths_.clear();
  platform::Settings& settings = platform::Settings::Instance();
  for (int i = 0; i < size_; ++i) {
    std::string path = settings.GetString(kSection, KeyOf(i), "");
    if (path.empty()) break;
    paths_.push_back(path);
  }
}

void RecentFileList::Save() const {
  platform::Settings& settings = platform::Settings::Instance();
  for (int i = 0; i < size_; ++i) {
    if (i < count()) {
      settings.SetString(kSection, KeyOf(i), paths_[static_cast<std::size_t>(i)]);
    } else {
      settings.Remove(kSection, KeyOf(i));
    }
  }
}

void RecentFileList::Add(std::string_view path) {
  if (path.empty()) return;
  // The old entry is erased before the insert: adding C to A, B, C gives C, A, B. Past the limit,
  // the oldest path falls off the end.
  auto same = std::find(paths_.begin(), paths_.end(), path);
  if (same != paths_.end()) paths_.erase(same);
  paths_.insert(paths_.begin(), std::string(path));
  if (count() > size_) paths_.resize(static_cast<std::size_t>(size_));
}

void RecentFileList::Remove(int index) {
  if (index < 0 || index >= count()) return;
  paths_.erase(paths_.begin() + index);
}

std::string RecentFileList::Get(int index) const {
  if (index < 0 || index >= count()) return {};
  return paths_[static_cast<std::size_t>(index)];
}

// What the fuzz targets share: a user interface that answers every question without a user,
// a private folder for readers that still take a path, and the Qt application that drawing
// needs. Targets stay thin: they turn the input bytes into one call of a reader (or a few)
// and check nothing themselves; the sanitizers and the replay's time limit find the faults.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace fuzzsupport {

// Installs, once per process, a user interface that shows nothing, answers Yes to every
// question (so that readers go on as far as they can) and zone 9 to the plane-zone
// question, and sets up numbers in the C locale and the time zone as the program has them.
void InstallQuietUi();

// Creates, once per process, a Qt GUI application on the offscreen platform (fonts and
// painters on images need one). Calls InstallQuietUi too.
void EnsureGuiApplication();

// Writes bytes to name inside a folder private to the process (made with mkdtemp, removed
// at exit) and returns the file's path. The same name is overwritten by the next input.
std::filesystem::path WriteFuzzFile(std::string_view name, std::span<const std::uint8_t> bytes);
// Removes name from that folder when it is there.
void RemoveFuzzFile(std::string_view name);

// The bytes of an input split at the first byte equal to separator: before it, and after it
// (empty, with found false, when there is no separator).
struct SplitInput {
  std::span<const std::uint8_t> head;
  std::span<const std::uint8_t> tail;
  bool found = false;
};
SplitInput SplitAt(std::span<const std::uint8_t> bytes, std::uint8_t separator);

inline std::string_view AsText(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace fuzzsupport

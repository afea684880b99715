// Raw blocks of bytes on the system clipboard under the system's private format names
// ("GEN_…", "GENEX_…", "SHP_…"). Each name is carried as a MIME type of our own,
// "application/x-vandrelok-<name>", so that only this program reads and writes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The MIME type that carries a private format name; empty for a name that cannot form one
// (empty, or holding other characters than ASCII letters, digits, "_", "-" and ".").
std::string ClipboardMimeType(std::string_view format);

// Replaces the clipboard's content with size bytes of data under format. False, with the
// clipboard unchanged, when the format is not valid, size is 0 or data is null.
bool PutClipboardBytes(std::string_view format, std::size_t size, const void* data);

// True when the clipboard offers data under format.
bool HasClipboardFormat(std::string_view format);

// When the clipboard holds format, copies its bytes into data and returns their number;
// 0, with data left alone, when it does not.
std::size_t GetClipboardBytes(std::string_view format, std::vector<std::uint8_t>& data);

// The clipboard's plain text (UTF-8) into text; false, with text left alone, when it
// holds none.
bool GetClipboardText(std::string& text);
// Replaces the clipboard's content with plain text.
bool PutClipboardText(std::string_view text);

}  // namespace platform

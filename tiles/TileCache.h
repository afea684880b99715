// The disk cache of web map tiles. Paths are built only from parts that cannot leave the
// cache folder: a part read from a work file or a settings file (a layer id, a folder name)
// holding "..", a path separator, a drive letter or a control character is refused, and
// the path is then empty, so nothing is read or written for it. Tiles are written through
// a temporary file in their folder, renamed into place after a complete write.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "common/Messages.h"

// A part may be a folder or file name below the cache root: not empty, not "." or "..",
// no '/', '\\' or ':', no control character.
bool IsSafeCachePart(std::string_view part);

// root / part / ... / "z/x/y.ext"; empty when root is empty or a part is not safe.
std::string CacheTilePath(const std::string& root, std::initializer_list<std::string_view> folders,
                          int zoom, int column, int row, std::string_view extension);

// Writes bytes to path, making its folders; an existing file is replaced only after the
// complete write. kResultSuccess, kResultCannotOpen (no folder or temporary file),
// kResultWriteFailed (write or rename failed; the old file stays).
ResultCode WriteCacheFile(const std::string& path, std::span<const std::uint8_t> bytes);

// The whole content of a file as bytes, for the readers of formats, which parse bytes and
// leave opening files to thin wrappers like this one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/Messages.h"

// Reads the regular file at path into bytes (replaced). kResultCannotOpen when it cannot be
// opened or is not a regular file; kResultBadFormat when it is larger than maxBytes;
// kResultNoMemory when it does not fit in memory; kResultReadFailed when reading fails.
ResultCode LoadFileBytes(const std::string& path, std::vector<std::uint8_t>& bytes,
                         std::uint64_t maxBytes);

// The first bytes of the file, at most maxBytes (all of a shorter file). Results as
// LoadFileBytes, without the size refusal.
ResultCode LoadFileHead(const std::string& path, std::vector<std::uint8_t>& bytes,
                        std::size_t maxBytes);

// The GPX driver: a cheap test of the bytes, and the parse of a GPX document through
// GpxHandler with the failure reported in the system's words.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "common/Messages.h"
#include "formats/gpx/GpxHandler.h"
#include "platform/ByteSource.h"

namespace formats::gpx {

// Bytes looked at by Identify.
inline constexpr std::size_t kGpxIdentifyBytes = 4096;

// An XML document (after an optional byte-order mark and white space) whose first
// kGpxIdentifyBytes hold a gpx start tag.
bool Identify(std::span<const std::uint8_t> bytes);

// Parses the document into handler (fresh, one per document). 1 when it was read to its
// end; kResultReported after the failure was shown: malformed or refused XML with the
// parser's line and column, or a file holding more points than the handler keeps.
ResultCode Read(std::span<const std::uint8_t> bytes, const std::string& path,
                GpxHandler& handler);
ResultCode Read(platform::ByteSource& source, const std::string& path, GpxHandler& handler);
ResultCode ReadFile(const std::string& path, GpxHandler& handler);

}  // namespace formats::gpx

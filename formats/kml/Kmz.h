// KMZ archives: a KML document (doc.kml, first in the archive) and the files it refers to,
// packed as a ZIP archive. Packing and unpacking go through minizip's zip and unzip
// interfaces (with zlib's checksums); this file only decides what goes in and what comes
// out.
//
// Unpacking is defensive: a member whose name climbs out of the target ("..", an absolute
// path, a drive letter, a backslash root), a symbolic link or a folder entry is skipped; a
// member declared or found larger than kMaxKmzMemberBytes is skipped; the archive may hold
// at most kMaxKmzMembers members and kMaxKmzTotalBytes of unpacked data. Each skipped member
// gives a line in the report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "common/Messages.h"

inline constexpr std::size_t kMaxKmzMembers = 10000;
inline constexpr std::uint64_t kMaxKmzMemberBytes = std::uint64_t{256} << 20;
inline constexpr std::uint64_t kMaxKmzTotalBytes = std::uint64_t{1} << 30;

// Packs every file under folder into a new archive at kmzPath, doc.kml first, names relative
// to folder with "/" separators. A folder without doc.kml or without files gives
// kResultNoData and no archive; kResultWriteFailed when the archive could not be completed
// (the partial file is removed).
ResultCode WriteKmz(const std::string& folder, const std::string& kmzPath);

struct KmzReport {
  std::vector<std::string> skipped;  // one line per member left out, with the reason
};

// Calls take(name, data) for each acceptable member of the archive in bytes, in archive order.
// kResultSuccess when the directory could be read (members may still have been skipped),
// kResultBadFormat when it is no ZIP archive.
ResultCode ReadKmz(std::span<const std::uint8_t> bytes,
                   const std::function<void(const std::string& name, const std::string& data)>& take,
                   KmzReport& report);

// True when name is a safe relative member name (no "..", no absolute path, no drive
// letter, no empty part).
bool IsSafeKmzMemberName(const std::string& name);

// Unpacks the archive at kmzPath into a new folder made beside it for this import (never an
// existing one) and gives the path of its root doc.kml (case ignored; else the only root
// .kml) in docPath and the new folder in folder. kResultNoData when the archive holds no KML
// document (the new folder is removed again), kResultBadFormat for no ZIP archive,
// kResultCannotOpen when the archive or the folder could not be opened or made.
ResultCode ExtractKmz(const std::string& kmzPath, std::string& docPath, std::string& folder, KmzReport& report);

// KMZ archives: a KML document (doc.kml, first in the archive) and the files it refers to,
// packed as a ZIP archive. Packing and unpacking go through minizip's zip and unzip
// interfaces (with zlib's checksums); this file only decides what goes in and what comes
// out.
//
// Unpacking is defensive: a member whose name climbs out of the target ("..", an absolute
// path, a drive letter, a backslash root), a symbolic link or a folder entry is skipped, and
// so is a member that unpacks to more than it declared; the archive may hold at most
// kMaxKmzMembers members, and one whose members declare more than kMaxKmzTotalBytes in all
// is refused whole. Each skipped member gives a line in the report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "common/Messages.h"

inline constexpr std::size_t kMaxKmzMembers = 10000;
inline constexpr std::uint64_t kMaxKmzTotalBytes = std::uint64_t{256} << 20;
// The file in an unpacked folder that names the archive it was unpacked from.
inline constexpr const char* kKmzFolderMark = ".kmz-source";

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
// kResultBadFormat when it is no ZIP archive or its members declare more than
// kMaxKmzTotalBytes (then take is never called).
ResultCode ReadKmz(std::span<const std::uint8_t> bytes,
                   const std::function<void(const std::string& name, const std::string& data)>& take,
                   KmzReport& report);

// True when name is a safe relative member name (no "..", no absolute path, no drive
// letter, no empty part).
bool IsSafeKmzMemberName(const std::string& name);

// Unpacks the archive at kmzPath into its own folder beside it ("<title>_kmz_" and six
// characters), marked with kKmzFolderMark as the archive's: the folder an earlier import of
// the same archive made is used again (its files of the same names replaced), otherwise a
// new one is made; nothing is ever written outside it. Gives the path of the root doc.kml
// (case ignored; else the only root .kml) in docPath and the folder in folder.
// kResultNoData when the archive holds no KML document (a folder made for it is removed
// again), kResultBadFormat for no ZIP archive or one that would unpack to more than
// kMaxKmzTotalBytes (nothing is made), kResultCannotOpen when the archive or the folder
// could not be opened or made.
ResultCode ExtractKmz(const std::string& kmzPath, std::string& docPath, std::string& folder, KmzReport& report);

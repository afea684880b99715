/*
 * Opens KML files, and KMZ archives by way of their unpacked main document, as user layers. Both
 * openers end in Import, which checks the file kind, reads the placemarks into one KmlHandler and
 * builds the layers from it. For an archive, the documents its network links name are read into
 * the same handler before the layers are built, so their shapes end up in the same import.
 */
#include "app/commands/KmlImportCommands.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <set>
#include <system_error>

#include "common/DataKinds.h"
#include "common/Messages.h"
#include "common/PathUtil.h"
#include "common/TextHelpers.h"
#include "formats/FormatDriver.h"
#include "layers/kml/KmlImport.h"
#include "formats/kml/KmlReader.h"
#include "formats/kml/Kmz.h"
#include "layers/Gen.h"

namespace {

constexpr const char* kNotKml = "%s を開けませんでした。\nGoogle Earth KMLファイル ではありません。";
constexpr const char* kParseFailed = "%s を開けませんでした。　%s";
constexpr const char* kNoPlacemarks = "%s\nVandrelokで読み込めるデータがありませんでした。";
constexpr const char* kNoKmlInKmz = "%s を開けませんでした。\nKMZファイルにKMLファイル（doc.kml）がありません。";
constexpr const char* kMembersSkipped = "%s の次のファイルは展開しませんでした。\n%s";
// Skipped members listed in one message at most.
constexpr std::size_t kMaxListedMembers = 20;

// The placemarks of the KML documents that the document's network links name inside the
// unpacked archive (a KMZ of several layers keeps each in a document of its own): relative
// addresses of ".kml" files that lie inside folder only; web addresses and anything outside
// are never opened. Documents that do not read are left out.
void ReadLinkedDocuments(const std::string& kmlPath, const std::string& folder, KmlHandler& handler) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Resolves symbolic links and ".." steps. Each target goes through the same call, so the two
  // paths can be compared part by part.
  const fs::path root = fs::weakly_canonical(folder, ec);
  if (ec) return;
  // Links are relative to the document that holds them, which may lie in a subfolder of the
  // archive.
  const fs::path base = fs::path(kmlPath).parent_path();
  // Starts with the main document, so that a link back to it, or a second link to one file, does
  // not add the same placemarks twice.
  std::set<fs::path> seen{fs::weakly_canonical(kmlPath, ec)};
  const std::vector<std::string> links = handler.networkLinks;
  for (const std::string& link : links) {
    if (link.empty() || link.find("://") != std::string::npos || link.front() == '/' ||
        link.front() == '\\' || !EqualsIgnoreCase(GetExtensionPart(link), ".kml")) {
      continue;
    }
    const fs::path target = fs::weakly_canonical(base / link, ec);
    if (ec || !seen.insert(target).second) continue;
    // Compares whole path parts, and the target is inside only if every part of root matches. With
    // root /tmp/a, "b/c.kml" passes, while "../x.kml" becomes /tmp/x.kml and stops at the third
    // part. A sibling folder /tmp/ab does not pass for /tmp/a either.
    const auto [end, at] = std::mismatch(root.begin(), root.end(), target.begin(), target.end());
    if (end != root.end() || !fs::is_regular_file(fs::symlink_status(target, ec))) continue;
    // A new handler for each link keeps a half-read document out of the result. Its own network
    // links are not followed, so linking goes one level deep.
    KmlHandler linked;
    if (ReadKmlFile(target.string(), linked) != kResultSuccess) continue;
    auto move = [](auto& from, auto& to) { to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end())); };
    move(linked.points, handler.points);
    move(linked.lines, handler.lines);
    move(linked.polygons, handler.polygons);
  }
}

// For a KMZ, shownPath is the archive the user chose and kmlPath the document unpacked from it. An
// empty archiveFolder means a plain KML file, whose network links are ignored.
OpenedLayer Import(const std::string& shownPath, const std::string& kmlPath,
                   const std::string& archiveFolder = {}) {
  OpenedLayer opened;
  const int kind = SniffFileKindOfFileWithDrivers(kmlPath);
  // A file of no known kind gives an empty result without a message; a known kind other than KML
  // is reported.
  if (kind == 0) return opened;
  if (kind != kDataKindKml) {
    ShowWarning(kNotKml, kmlPath.c_str());
    return opened;
  }
  KmlHandler handler;
  std::string error;
  const ResultCode result = ReadKmlFile(kmlPath, handler, &error);
  if (result == kResultCannotOpen || result == kResultNoMemory) {
    ShowFileError(result, shownPath);
    return opened;
  }
  if (result != kResultSuccess) {
    ShowWarning(kParseFailed, shownPath.c_str(), error.c_str());
    return opened;
  }
  if (!archiveFolder.empty()) ReadLinkedDocuments(kmlPath, archiveFolder, handler);
  for (std::unique_ptr<Gen>& layer : BuildKmlLayers(handler, shownPath, kmlPath)) opened.imported.push_back(std::move(layer));
  if (opened.imported.empty()) ShowWarning(kNoPlacemarks, shownPath.c_str());
  opened.dataKind = kDataKindGen;
  return opened;
}

}  // namespace

OpenedLayer OpenKmlFile(const std::string& path, int /*dataKind*/, const OpenOptions& /*options*/) { return Import(path, path); }

OpenedLayer OpenKmzFile(const std::string& path, int /*dataKind*/, const OpenOptions& /*options*/) {
  std::string doc;
  std::string folder;
  KmzReport report;
  const ResultCode result = ExtractKmz(path, doc, folder, report);
  // Shown before the result is looked at, so the user learns of skipped members even when the
  // archive then fails to open.
  if (!report.skipped.empty()) {
    std::string list;
    // With 25 skipped members the first 20 are listed and the line after them is "…".
    for (std::size_t i = 0; i < report.skipped.size() && i < kMaxListedMembers; ++i) list += report.skipped[i] + "\n";
    if (report.skipped.size() > kMaxListedMembers) list += "…\n";
    ShowWarning(kMembersSkipped, path.c_str(), list.c_str());
  }
  if (result == kResultNoData) {
    ShowWarning(kNoKmlInKmz, path.c_str());
    return {};
  }
  if (result != kResultSuccess) {
    ShowFileError(result, path);
    return {};
  }
  return Import(path, doc, folder);
}

/*
 * Opens KML files, and KMZ archives by unpacking them first, and returns their contents as vector
 * layers. Both openers end in one import step, which checks the file's kind, parses it and builds
 * the layers. Failures are mostly reported to the user there, and the caller sees them as an empty
 * list of layers.
 */
#include "app/KmlImportCommands.h"

#include "common/DataKinds.h"
#include "common/FileKindSniffer.h"
#include "common/Messages.h"
#include "formats/kml/KmlImport.h"
#include "formats/kml/KmlReader.h"
#include "formats/kml/Kmz.h"
#include "layers/Gen.h"

namespace {

constexpr const char* kNotKml = "%s を開けませんでした。\nGoogle Earth KMLファイル ではありません。";
constexpr const char* kParseFailed = "%s を開けませんでした。　%s";
constexpr const char* kNoPlacemarks = "%s には読み込める地物がありません。";
constexpr const char* kNoKmlInKmz = "%s を開けませんでした。\nKMZファイルにKMLファイル（doc.kml）がありません。";
constexpr const char* kMembersSkipped = "%s の次のファイルは展開しませんでした。\n%s";
// Skipped members listed in one message at most.
constexpr std::size_t kMaxListedMembers = 20;

// The two paths differ for a KMZ: kmlPath is the unpacked file that is read, shownPath the archive
// the user chose, which also goes to the layer builder. For a plain KML they are the same.
OpenedLayer Import(const std::string& shownPath, const std::string& kmlPath) {
  OpenedLayer opened;
  const int kind = SniffFileKindOfFile(kmlPath);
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
  // The remaining failures come with the reader's own error text, which is shown instead of the
  // general file error.
  if (result != kResultSuccess) {
    ShowWarning(kParseFailed, shownPath.c_str(), error.c_str());
    return opened;
  }
  for (std::unique_ptr<Gen>& layer : BuildKmlLayers(handler, shownPath)) opened.imported.push_back(std::move(layer));
  if (opened.imported.empty()) ShowWarning(kNoPlacemarks, shownPath.c_str());
  opened.dataKind = kDataKindGen;
  return opened;
}

}  // namespace

OpenedLayer OpenKmlFile(const std::string& path, int /*dataKind*/) { return Import(path, path); }

OpenedLayer OpenKmzFile(const std::string& path, int /*dataKind*/) {
  std::string doc;
  std::string folder;
  KmzReport report;
  const ResultCode result = ExtractKmz(path, doc, folder, report);
  // Reported before the result is examined, so the user learns of skipped members even if the
  // import then stops.
  if (!report.skipped.empty()) {
    std::string list;
    // With 25 skipped members, 20 names and a line with an ellipsis are shown; with exactly 20
    // there is no ellipsis.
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
  return Import(path, doc);
}

/*
 * Turns GeoJSON files into vector layers by two routes. One takes a list of paths and appends the
 * layers straight to the document's user layers; the other hands the layers of a single file back
 * to its caller. Both use the same helper, which reads the file, shows any warning and returns no
 * layers when there is nothing to add.
 */
#include "app/GeoJsonImportCommands.h"

#include <new>

#include "app/CKivDoc.h"
#include "app/UserLayerManager.h"
#include "common/DataKinds.h"
#include "common/DegreeRange.h"
#include "common/Messages.h"
#include "common/PathUtil.h"
#include "layers/Gen.h"
#include "layers/geojson/GeoJsonImport.h"

namespace {

constexpr const char* kNoReadableData = "%s\nVandrelokで読み込めるデータがありませんでした。";
constexpr const char* kJoinedAsCsv = "属性データはCSVデータとして結合しています。";

// The layers of one file; none after the messages (silently for the files skipped
// without one).
std::vector<std::unique_ptr<Gen>> ImportFile(const std::string& path) {
  formats::geojson::GeoJsonData data;
  const ResultCode read = ReadGeoJsonFile(path, data);
  if (read == kResultNoData || read == kResultBadFormat) return {};
  if (read != kResultSuccess) {
    ShowFileError(read, path);
    return {};
  }
  if (data.outsideDegrees > 0) ShowWarning(kObjectsOutsideDegrees, path.c_str(), data.outsideDegrees);
  // When objects were left out for their coordinates, that warning already explains the empty
  // result, so a second message is not shown.
  if (data.Empty()) {
    if (data.outsideDegrees > 0) return {};
    ShowWarning(kNoReadableData, path.c_str());
    return {};
  }
  return BuildGeoJsonLayers(std::move(data), GetFileTitlePart(path));
}

}  // namespace

bool ImportGeoJsonFiles(CKivDoc& doc, const std::vector<std::string>& paths) {
  UserLayerManager& users = doc.Users();
  // The count taken here shows at the end whether anything was added, and whether the list was
  // empty before.
  const std::size_t before = users.Layers().size();
  for (const std::string& path : paths) {
    try {
      if (users.IsOpenAlready(path, kDataKindGen)) continue;
      std::vector<std::unique_ptr<Gen>> layers = ImportFile(path);
      if (layers.empty()) continue;
      for (std::unique_ptr<Gen>& layer : layers) users.AppendImportedLayer(std::move(layer), kDataKindGen);
      doc.SetLastFolder(CKivDoc::kFolderGeoJson, GetFolderPart(path));
    } catch (const std::bad_alloc&) {
      ShowFileError(kResultNoMemory, path);
    }
  }
  if (users.Layers().size() == before) return false;
  users.AfterLayersOpened(before == 0);
  // Shown once per call, however many files were read.
  ShowWarning("%s", kJoinedAsCsv);
  return true;
}

OpenedLayer OpenGeoJsonImport(const std::string& path, int /*dataKind*/, const OpenOptions& /*options*/) {
  OpenedLayer opened;
  for (std::unique_ptr<Gen>& layer : ImportFile(path)) opened.imported.push_back(std::move(layer));
  // The kind is set even when no layer came out, so callers must look at the imported list.
  opened.dataKind = kDataKindGen;
  return opened;
}

/*
 * Turns GeoJSON files into user layers and tells the user what was left out or changed on the way.
 * ImportFile reads and checks one file and hands back its layers, or an empty vector once it has
 * given up on it. The batch import appends those layers to the document and finishes with one
 * refresh and one message, while the single-file opener only packs them into an OpenedLayer for
 * its caller.
 */
#include "app/commands/GeoJsonImportCommands.h"

#include <new>

#include "app/document/CKivDoc.h"
#include "app/commands/CsvImportCommands.h"
#include "app/document/UserLayerManager.h"
#include "common/DataKinds.h"
#include "common/DegreeRange.h"
#include "common/Messages.h"
#include "common/PathUtil.h"
#include "layers/Gen.h"
#include "layers/geojson/GeoJsonImport.h"

namespace {

constexpr const char* kNoReadableData = "%s\nVandrelokで読み込めるデータがありませんでした。";
constexpr const char* kJoinedAsCsv = "属性データはCSVデータとして結合しています。";
constexpr const char* kMultipartAsSingle =
    "%s\nマルチパートの図形が %d ありましたが、シングルパートの図形として読み込みます。";
constexpr const char* kUnreadableShapes = "%s\n読み込めない図形が %d ありました。";

// The layers of one file; none after the messages (silently for the files skipped
// without one).
std::vector<std::unique_ptr<Gen>> ImportFile(const std::string& path) {
  formats::geojson::GeoJsonData data;
  const ResultCode read = ReadGeoJsonFile(path, data);
  if (read == kResultBadFormat && data.nonFinite) {
    ShowFileError(read, path);
    return {};
  }
  if (read == kResultNoData || read == kResultBadFormat) return {};
  if (read != kResultSuccess) {
    ShowFileError(read, path);
    return {};
  }
  // Copied out now because data is moved into BuildGeoJsonLayers below, and the messages after
  // that still need these values.
  const int multiparts = data.multipartCount;
  const int unreadable = data.unreadableCount;
  const int outside = data.outsideDegrees;
  const bool empty = data.Empty();
  // A file written in projected coordinates would land thousands of degrees away: nothing
  // of it lies within degrees, or what was read spans no geographic extent.
  if (empty && outside > 0) {
    ShowWarning(kNotGeographicFile, path.c_str());
    return {};
  }
  std::vector<std::unique_ptr<Gen>> layers;
  if (!empty) layers = BuildGeoJsonLayers(std::move(data), GetFileTitlePart(path));
  // One layer without a geographic extent drops the whole file, including the layers that passed.
  for (const std::unique_ptr<Gen>& layer : layers) {
    if (!layer->IsGeographicExtent()) {
      ShowWarning(kNotGeographicFile, path.c_str());
      return {};
    }
  }
  if (outside > 0) ShowWarning(kObjectsOutsideDegrees, path.c_str(), outside);
  if (unreadable > 0) ShowWarning(kUnreadableShapes, path.c_str(), unreadable);
  // Data that was read but gave no layer ends here without the no-data message, which is kept for
  // a file that held nothing.
  if (layers.empty()) {
    if (empty) ShowWarning(kNoReadableData, path.c_str());
    return {};
  }
  if (multiparts > 0) ShowWarning(kMultipartAsSingle, path.c_str(), multiparts);
  return layers;
}

}  // namespace

bool ImportGeoJsonFiles(CKivDoc& doc, const std::vector<std::string>& paths) {
  UserLayerManager& users = doc.Users();
  // Decides two things after the loop: an unchanged count means nothing was imported, and a count
  // of zero means these are the first user layers.
  const std::size_t before = users.Layers().size();
  for (const std::string& path : paths) {
    // Running out of memory ends only the file at hand; the loop goes on, and layers already
    // appended stay.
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
  ShowWarning("%s", kJoinedAsCsv);
  return true;
}

OpenedLayer OpenGeoJsonImport(const std::string& path, int /*dataKind*/, const OpenOptions& /*options*/) {
  OpenedLayer opened;
  for (std::unique_ptr<Gen>& layer : ImportFile(path)) opened.imported.push_back(std::move(layer));
  opened.dataKind = kDataKindGen;
  return opened;
}

/*
 * Turns a layer into a KML file by copying its records into a KmlWriter, or into a KMZ by doing
 * the same inside a temporary folder and packing that folder. ExportKmz calls ExportKml with the
 * kmz option set, so both formats share one path through the writer. The writer's calls run in a
 * fixed order: Open, the legend overlay, SetThematic, the records of one geometry kind, Close,
 * Save. A layer in Web Mercator is converted to degrees before its records are copied and
 * converted back before the file is saved.
 */
#include "layers/kml/KmlExport.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "formats/kml/Kmz.h"
#include "layers/Gen.h"
#include "platform/UiServices.h"

namespace {

constexpr const char* kNoWorkFolder = "作業ファイルを作成できません。";
constexpr const char* kWorkFolderPattern = "vandrelok-kmz-XXXXXX";
constexpr const char* kKmzDocument = "doc.kml";
constexpr int kOpaque = 255;
constexpr int kMaxLegendImageNumber = 9999;
constexpr const char* kAskReplaceLegendImage = "凡例用の画像ファイル %s は既に存在します。\n上書きしますか？";

// Copies of records 0 to count (the writer takes 1-based arrays).
template <typename Record, typename Get>
std::vector<Record> Records(int count, Get get) {
  // Slot 0 is copied too, so that record i stays at index i; three records give four entries.
  std::vector<Record> out;
  out.reserve(static_cast<std::size_t>(count) + 1);
  for (int i = 0; i <= count; ++i) out.push_back(get(i));
  return out;
}

std::string AskReplaceText(const std::string& path) {
  std::string text = kAskReplaceLegendImage;
  text.replace(text.find("%s"), 2, path);
  return text;
}

// The legend image of a KML beside it: "<title>.png", or when that exists and may not be
// replaced the first free "<title>_<n>.png" (the last one tried when none is free).
std::string LegendImagePath(const std::string& kmlPath) {
  const std::filesystem::path kml(kmlPath);
  const std::filesystem::path folder = kml.parent_path();
  const std::string title = kml.stem().string();
  std::filesystem::path image = folder / (title + ".png");
  std::error_code ec;
  // An error while looking counts as not existing, so the plain name is then used without asking.
  if (!std::filesystem::exists(image, ec)) return image.string();
  if (platform::Ui().AskYesNo(AskReplaceText(image.string())) == platform::Answer::Yes) {
    return image.string();
  }
  for (int n = 0; n <= kMaxLegendImageNumber; ++n) {
    image = folder / (title + "_" + std::to_string(n) + ".png");
    if (!std::filesystem::exists(image, ec)) break;
  }
  return image.string();
}

void WriteLegendImage(KmlWriter& writer, const std::string& kmlPath, bool kmz, const KmlLegendImage& legend) {
  // In a KMZ the picture goes below the folder that ExportKmz hands to WriteKmz, and the href
  // stays relative to the document in that folder.
  if (kmz) {
    const std::filesystem::path folder = std::filesystem::path(kmlPath).parent_path() / "files";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (legend((folder / "legend.png").string())) writer.WriteLegendOverlay("files/legend.png");
    return;
  }
  const std::string image = LegendImagePath(kmlPath);
  // The bare file name is enough for the overlay, since the picture lies in the KML's own folder.
  if (legend(image)) writer.WriteLegendOverlay(std::filesystem::path(image).filename().string());
}

}  // namespace

ResultCode ExportKml(Gen& layer, const std::string& path, const KmlExportOptions& options,
                     const KmlLegendImage& legend) {
  KmlWriter writer;
  writer.Open(path, options);
  if (legend) WriteLegendImage(writer, path, options.kmz != 0, legend);
  // Colour classes are not drawn from a classification in this program yet: placemarks take
  // their own colours, opaque.
  writer.SetThematic(false, kOpaque);
  // Remembers whether this call converted the layer; one that was in degrees already must not be
  // projected at the end.
  const bool mercator = layer.WebMercatorToGeographic();
  const Gen& in = layer;
  switch (in.GeometryKind()) {
    case kKindPoint: {
      const int n = in.PointRecordCount();
      writer.WritePoints(n, Records<GenPoint>(n, [&](int i) { return in.Point(i); }), in.Attributes());
      break;
    }
    case kKindLine: {
      const int n = in.LineRecordCount();
      writer.WriteLines(n, Records<GenLine>(n, [&](int i) { return in.Line(i); }), in.Attributes());
      break;
    }
    case kKindPolygon: {
      const int n = in.PolygonRecordCount();
      // Polygons name their rings by line index, so the whole line table goes along with them.
      const int lines = in.LineRecordCount();
      writer.WritePolygons(n, Records<GenPolygon>(n, [&](int i) { return in.Polygon(i); }),
                           Records<GenLine>(lines, [&](int i) { return in.Line(i); }), in.Attributes());
      break;
    }
    default: break;
  }
  if (mercator) layer.ToWebMercator();
  writer.Close();
  return writer.Save();
}

std::string MakeKmzWorkFolder() {
  std::error_code ec;
  const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec) return {};
  std::string pattern = (base / kWorkFolderPattern).string();
  // mkdtemp overwrites the six X in place, so the pattern has to be a writable string; afterwards
  // it holds the real folder name.
  if (mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

ResultCode ExportKmz(Gen& layer, const std::string& path, const KmlExportOptions& options,
                     const KmlLegendImage& legend) {
  const std::string folder = MakeKmzWorkFolder();
  if (folder.empty()) {
    ShowWarning("%s", kNoWorkFolder);
    return kResultReported;
  }
  KmlExportOptions kmz = options;
  kmz.kmz = 1;
  ResultCode result = kResultNoMemory;
  try {
    result = ExportKml(layer, (std::filesystem::path(folder) / kKmzDocument).string(), kmz, legend);
    // A failed archive is a failed export: the caller reports it.
    if (result == kResultSuccess) result = WriteKmz(folder, path);
  } catch (const std::bad_alloc&) {
    result = kResultNoMemory;
  }
  // The overload with an error code keeps a failed removal from throwing, and the result of the
  // export stands either way.
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return result;
}

// The user layer's objects on the clipboard: the binary image of the selected objects under
// a private format that names the layer's geometry kind and whether its coordinates are Web
// Mercator, so that objects only ever pass between layers of the same kind and coordinates.
#include <cstdint>
#include <span>
#include <vector>

#include "common/CoordinateCodes.h"
#include "common/Messages.h"
#include "layers/binary/BinaryLayerFormat.h"
#include "layers/Gen.h"
#include "layers/GenUndo.h"
#include "platform/Clipboard.h"

namespace {

constexpr const char* kPasteGroup = "貼り付け";
constexpr const char* kNothingToCopy = "コピーするデータがありません。";
constexpr const char* kCopyFailed = "クリップボードへのコピーに失敗しました。";
constexpr const char* kFetchFailed = "クリップボードのデータ取得に失敗しました。";

}  // namespace

std::string ObjectClipboardFormat(bool shapefileBacked, int kind, bool webMercator) {
  const char* name = nullptr;
  switch (kind) {
    case kKindPoint: name = "PNT"; break;
    case kKindLine: name = "ARC"; break;
    case kKindPolygon: name = "POL"; break;
    case kKindText: name = shapefileBacked ? nullptr : "TXT"; break;
    default: break;
  }
  if (name == nullptr) return {};
  std::string format = shapefileBacked ? "GENEX_" : "GEN_";
  format += name;
  if (webMercator) format += "_MER";
  return format;
}

std::string Gen::ClipboardFormat() const {
  return ObjectClipboardFormat(false, GeometryKind(), CoordinateKind() == kCoordWebMercator);
}

bool Gen::CopyToClipboard() {
  std::string image;
  const int size = BuildBinary(image, nullptr, true);
  if (size < 0) return false;  // memory, already reported
  if (size < 1) {
    ShowWarning("%s", kNothingToCopy);
    return false;
  }
  if (!platform::PutClipboardBytes(ClipboardFormat(), image.size(), image.data())) {
    ShowWarning("%s", kCopyFailed);
    return false;
  }
  return true;
}

int Gen::Paste(std::vector<FRECT>& rects) {
  const std::string format = ClipboardFormat();
  if (format.empty()) return 0;
  std::vector<std::uint8_t> block;
  if (platform::GetClipboardBytes(format, block) == 0) {
    ShowWarning("%s", kFetchFailed);
    return 0;
  }
  // The block may come from another program: it is read whole, every count and size
  // checked against it, before the layer or its undo stack is touched. A shapefile-backed
  // layer's records follow the image.
  const std::size_t imageLength = ImageLengthOf(block);
  if (imageLength == 0) {
    ShowWarning("%s", kFetchFailed);
    return 0;
  }
  const std::span<const std::uint8_t> payload(block);
  formats::binary::LayerImage image;
  const ResultCode read = formats::binary::Read(payload.first(imageLength), image);
  if (read == kResultNoMemory) {
    ShowMemoryError(static_cast<long long>(block.size()));
    return 0;
  }
  if (read != kResultSuccess || image.kind != GeometryKind()) {
    ShowWarning("%s", kFetchFailed);
    return 0;
  }
  // The count is of the layer's own objects; a polygon's boundary lines are parts of it.
  std::size_t own = 0;
  switch (image.kind) {
    case kKindPoint: own = image.points.size(); break;
    case kKindLine: own = image.lines.size(); break;
    case kKindPolygon: own = image.polygons.size(); break;
    case kKindText: own = image.texts.size(); break;
    default: break;
  }
  GenUndo& undo = Undo();
  const std::size_t records = image.points.size() + image.lines.size() + image.polygons.size() +
                              image.texts.size() + image.attributes.size();
  if (!undo.Reserve(static_cast<std::int64_t>(kUndoHeaderSize) * static_cast<std::int64_t>(records))) {
    return 0;
  }
  undo.BeginGroup(kPasteGroup, true);
  const int appended = formats::binary::AppendImage(image, *this, &rects);
  if (appended <= 0) {
    undo.DropEmptyGroup();
    return 0;
  }
  // The records are not recorded for undo: an object taken away by undo keeps its record,
  // as every deleted object does.
  AppendPayloadRecords(payload.subspan(imageLength));
  UpdateMeasures();
  BuildNodes();
  // Pasted objects arrive with the class values of the layer they came from.
  if (AreClassesShown()) UpdateThematicValues();
  return static_cast<int>(own);
}

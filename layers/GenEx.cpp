/*
 * Keeps a layer of points, lines or polygons in step with a dBASE table, so that object i owns
 * record i, both counted from 1. Loading takes geometry and rows from a shapefile and reads a
 * companion CSV beside it; saving writes that CSV and rebuilds a shapefile from the layer. Column
 * lookups go to the base class or to the table according to a joined flag. The binary image is the
 * base class's image followed by a block of table records, and parsing splits it at the length
 * stored in the image itself.
 */
#include "layers/GenEx.h"

#include <cstring>
#include <new>

#include "common/CoordinateCodes.h"
#include "common/DataKinds.h"
#include "common/PathUtil.h"
#include "layers/attrcsv/AttributeCsvFormat.h"
#include "formats/binary/LayerImage.h"
#include "layers/shp/Shp.h"
#include "platform/UiServices.h"

namespace {

// Styles of the objects a shapefile brings.
constexpr std::uint32_t kPointColour = 0x0000FF;
constexpr std::int32_t kPointSymbol = 1;
constexpr std::uint32_t kLineColour = 0;
constexpr std::int32_t kLineStyle = 1;
constexpr std::uint32_t kFillColour = 0xC0C0C0;
constexpr std::int32_t kFillCode = 6;
constexpr std::uint32_t kBoundaryColour = 0xA0A0A0;
constexpr std::int32_t kBoundaryStyle = 1;

// In these three the first %s takes the path and the second the shape type's name, so arguments
// must be passed in that order.
constexpr const char* kReadAsPoint = "%s\n シェープタイプは %s ですが、Pointとして読み込みます。";
constexpr const char* kReadAsLine = "%s\n シェープタイプは %s ですが、PolyLineとして読み込みます。";
constexpr const char* kReadAsPolygon = "%s\n シェープタイプは %s ですが、Polygonとして読み込みます。";
constexpr const char* kMultipartLines =
    "%s\n マルチパートのPolyLineが %d ありましたが、シングルパートのPolyLineとして読み込みます。";
constexpr const char* kSaveAbandoned = "\"%s\" の保存を中止しました。";

// A null result means the type is read without a warning; otherwise the result is a format string
// for ShowWarning.
const char* TypeWarning(int shapeType) {
  switch (shapeType) {
    case kShpMultiPoint:
    case kShpPointZ:
    case kShpMultiPointZ:
    case kShpPointM:
    case kShpMultiPointM: return kReadAsPoint;
    case kShpPolyLineZ:
    case kShpPolyLineM: return kReadAsLine;
    case kShpPolygonZ:
    case kShpPolygonM:
    case kShpMultiPatch: return kReadAsPolygon;
    default: return nullptr;
  }
}

}  // namespace

GenEx::GenEx() { SetDataKind(kDataKindGenEx); }

// The main header is read alone first, so the shape type warning comes up before the full load
// begins.
ResultCode GenEx::Load(const std::string& path) {
  {
    Shp header;
    if (ResultCode rc = header.ReadMainHeader(path); rc != kResultSuccess) return rc;
    if (const char* warning = TypeWarning(header.ShapeType())) {
      ShowWarning(warning, path.c_str(), header.GetShapeTypeName());
    }
  }
  Shp shp;
  if (ResultCode rc = shp.Load(path); rc != kResultSuccess) return rc;
  if (shp.GeometryKind() == kKindLine && shp.MultipartCount() > 0) {
    ShowWarning(kMultipartLines, path.c_str(), shp.MultipartCount());
  }
  // Ties the two halves of the load together: it is filled with the geometry and later picks the
  // table rows, so rows follow the same order as the objects.
  std::vector<int> recordIds;
  try {
    if (ResultCode rc = CopyShapefileGeometry(shp, {}, recordIds); rc != kResultSuccess) return rc;
  } catch (const std::bad_alloc&) {
    return kResultNoMemory;
  }
  // Objects are numbered as the records they came from; every object gets its own copy.
  for (int i = 1; i <= ObjectRecordCount(); ++i) {
    switch (GeometryKind()) {
      case kKindPoint:
        Point(i).id = i;
        Point(i).colour = kPointColour;
        Point(i).symbol = kPointSymbol;
        break;
      case kKindLine:
        Line(i).id = i;
        Line(i).colour = kLineColour;
        Line(i).lineStyle = kLineStyle;
        break;
      case kKindPolygon: {
        GenPolygon& p = Polygon(i);
        p.id = i;
        p.fillColour = kFillColour;
        p.fillCode = kFillCode;
        p.boundaryColour = kBoundaryColour;
        p.boundaryStyle = kBoundaryStyle;
        break;
      }
      default: break;
    }
  }
  SetPathName(path);
  // The default styles are already set at this point, so they cannot overwrite anything the CSV
  // assigns to the objects.
  if (ResultCode rc = ReadAttributeCsv(formats::attrcsv::CompanionCsvPath(path)); rc != kResultSuccess) {
    return rc;
  }
  try {
    table_.CopySubset(shp.Table(), recordIds);
  } catch (const std::bad_alloc&) {
    return kResultNoMemory;
  }
  SetJoinedTablePath(ReplaceExtension(path, ".dbf"));
  SetExtent(shp.Extent());
  // A datum of 0 means none was given and becomes JGD2011; Save applies the same rule.
  SetDatum(shp.Datum() != 0 ? shp.Datum() : kDatumJgd2011);
  SetCoordinateKind(shp.CoordinateKind());
  SetUnit(shp.Unit());
  SetPlaneZone(shp.PlaneZone());
  SetUtmZone(shp.UtmZone());
  return kResultSuccess;
}

// An empty path saves to the layer's current path. The CSV goes out before the shapefile, so a
// return further down leaves the CSV already written.
ResultCode GenEx::Save(const std::string& pathIn) {
  const std::string path = pathIn.empty() ? PathName() : pathIn;
  if (RefuseSavingNonFinite(*this)) return kResultReported;
  if (WriteAttributeCsv(formats::attrcsv::CompanionCsvPath(path), kCsvNoCoordinates, false) != 1) {
    return kResultReported;
  }
  // The coordinate conversions below act on this separate object, so the layer keeps the
  // coordinates it is displayed with.
  Shp shp;
  try {
    shp.FromShapefileBackedLayer(*this);
  } catch (const std::bad_alloc&) {
    return kResultNoMemory;
  }
  // Files hold degrees (or the zone's metres), never the display's Web Mercator.
  if (shp.CoordinateKind() == kCoordWebMercator) shp.WebMercatorToGeographic();
  if (shp.Datum() == 0) shp.SetDatum(kDatumJgd2011);
  bool projected = true;
  // Both projections start from degrees, hence the Web Mercator step before them. A plane zone
  // takes precedence over a UTM zone; with neither, the coordinates stay in degrees and count as
  // successfully projected.
  if (PlaneZone() > 0) {
    projected = shp.GeographicToPlane();
  } else if (UtmZone() > 0) {
    projected = shp.GeographicToUtm();
  }
  if (!projected) {
    ShowWarning(kSaveAbandoned, path.c_str());
    return kResultReported;
  }
  if (ResultCode rc = shp.Save(path); rc != kResultSuccess) return rc;
  // The plane projection file came with the set; the others are written beside it.
  if (PlaneZone() <= 0) shp.WritePrj(path);
  SetJoinedTablePath(ReplaceExtension(path, ".dbf"));
  // Reached only once the shapefile has been saved, so a failed save leaves the marks as they
  // were.
  table_.ClearJoinedMarks();
  return kResultSuccess;
}

// An index the table does not know gives an empty name.
std::string GenEx::GetFieldName(bool joined, int index) const {
  if (!joined) return Gen::GetFieldName(false, index);
  const DbaseField* field = table_.GetField(index);
  return field != nullptr ? field->Name() : std::string();
}

std::string GenEx::ClipboardFormat() const {
  return ObjectClipboardFormat(true, GeometryKind(), CoordinateKind() == kCoordWebMercator);
}

double GenEx::GetColumnNumber(bool joined, int column, const AttrListRow& row) const {
  if (!joined) return Gen::GetColumnNumber(false, column, row);
  // The object index serves directly as the record number, which holds only while records and
  // objects stay paired.
  return table_.GetDouble(row.objectIndex, column);
}

std::optional<std::string> GenEx::GetColumnText(bool joined, int column, const AttrListRow& row) const {
  if (!joined) return Gen::GetColumnText(false, column, row);
  return table_.GetText(row.objectIndex, column);
}

// Adds one blank record for a new object. The field layout may change only while the table has no
// records: the source's fields are taken if it has some, otherwise existing fields stay, and a
// table with none gets the default ones. A null source, or one of another class, counts as no
// source.
int GenEx::PrepareDbf(const Gen* sourceLayer) {
  const auto* source = dynamic_cast<const GenEx*>(sourceLayer);
  if (table_.RecordCount() == 0) {
    if (source != nullptr && source->table_.FieldCount() > 0) {
      table_.CopyFieldsFrom(source->table_);
    } else if (table_.FieldCount() == 0) {
      table_.InitDefault();
    }
  }
  return table_.AppendBlankRecords(1);
}

bool GenEx::CopyRecordBlock(int target, int source) {
  if (source < 1 || source > table_.RecordCount()) return false;
  const std::span<const std::uint8_t> from = table_.GetRecordBuffer(source);
  // Source and target lie in the same table, so the bytes are copied out first and the write does
  // not depend on a view into the storage being changed.
  const std::vector<std::uint8_t> copy(from.begin(), from.end());
  return table_.SetRecord(target, table_.GetDeletionFlag(source), copy);
}

bool GenEx::CopyRecordBlockFrom(int target, const Gen& sourceLayer, int sourceRecord) {
  const auto* sourceEx = dynamic_cast<const GenEx*>(&sourceLayer);
  if (sourceEx == nullptr) return false;
  const GenEx& source = *sourceEx;
  // Record bytes are moved raw, without conversion by field, so they make sense only under an
  // identical field layout.
  if (sourceRecord < 1 || sourceRecord > source.table_.RecordCount() || !table_.HasSameFields(source.table_)) {
    return false;
  }
  return table_.SetRecord(target, source.table_.GetDeletionFlag(sourceRecord),
                          source.table_.GetRecordBuffer(sourceRecord));
}

// Makes the same layout test as CopyRecordBlockFrom, but for a whole layer and before any record
// is chosen.
bool GenEx::TakesRecordsOf(const Gen& source) const {
  const auto* sourceEx = dynamic_cast<const GenEx*>(&source);
  return sourceEx != nullptr && table_.HasSameFields(sourceEx->table_);
}

int GenEx::BuildBinary(std::string& out, const std::string* basePath, bool selectedOnly) const {
  const int size = Gen::BuildBinary(out, basePath, selectedOnly);
  if (size <= 0) return size;
  std::vector<int> records;
  // The records must be those of the objects in the image, in the same order. With five objects
  // and the second deleted, the list is 1, 3, 4, 5; with selectedOnly and just object 4 selected,
  // it is 4.
  for (int i = 1; i <= ObjectRecordCount(); ++i) {
    const int state = GetObjectState(i);
    if (state == kStateDeleted) continue;
    if (selectedOnly && state != kStateSelected) continue;
    records.push_back(i);
  }
  try {
    // The record block has to start exactly where the image ends, because ParseBinary looks for it
    // there.
    out.resize(static_cast<std::size_t>(size));
    return static_cast<int>(table_.WriteRecordBlock(records, out));
  } catch (const std::bad_alloc&) {
    ShowFileError(kResultNoMemory, PathName());
    return -1;
  }
}

int GenEx::ParseBinary(std::span<const std::uint8_t> image, std::vector<FRECT>* rects) {
  const std::size_t length = ImageLengthOf(image);
  if (length == 0) return -1;
  const int parsed = Gen::ParseBinary(image.first(length), rects);
  if (parsed < 0) return parsed;
  AppendPayloadRecords(image.subspan(length));
  return parsed;
}

// Returns 0 when the payload is too short to hold the length field or the stated length does not
// fit. For a payload of 1000 bytes, a stated 800 leaves 200 for the records, while a stated 1200
// gives 0. The value is read with memcpy because the bytes may not be aligned for an integer.
std::size_t GenEx::ImageLengthOf(std::span<const std::uint8_t> payload) const {
  if (payload.size() < kLayerImageSizeOffset + sizeof(std::int32_t)) return 0;
  std::int32_t length = 0;
  std::memcpy(&length, payload.data() + kLayerImageSizeOffset, sizeof length);
  if (length <= 0 || static_cast<std::size_t>(length) > payload.size()) return 0;
  return static_cast<std::size_t>(length);
}

// Expects the new objects to be in the layer already, since their number is the gap between
// objects and records. With 13 objects and 10 records, only a block stating 3 is appended;
// otherwise the three objects get blank records.
void GenEx::AppendPayloadRecords(std::span<const std::uint8_t> rest) {
  const int missing = ObjectRecordCount() - table_.RecordCount();
  // A block whose count is not that of the objects would leave later objects with the
  // records of others.
  std::int32_t stated = -1;
  if (rest.size() >= kDbfBlockCountOffset + sizeof stated) {
    std::memcpy(&stated, rest.data() + kDbfBlockCountOffset, sizeof stated);
  }
  if (missing > 0 && stated == missing) table_.AppendRecordBlock(rest);  // a damaged block adds nothing
  FillMissingRecords();
}

// Restores the pairing of objects and records by adding blanks at the end; it does nothing when
// there are already enough. The gap is counted afresh, so records just appended from a block are
// not doubled. A table without fields gets the default ones first, giving the blank records a
// layout.
void GenEx::FillMissingRecords() {
  const int missing = ObjectRecordCount() - table_.RecordCount();
  if (missing <= 0) return;
  if (table_.FieldCount() == 0) table_.InitDefault();
  table_.AppendBlankRecords(missing);
}

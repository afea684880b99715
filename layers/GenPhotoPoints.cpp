// Photo points of a user layer: the tests that find points whose image file is a photo in
// one of three states, and the points added for geotagged photos with their photo table.
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>

#include "common/CoordinateCodes.h"
#include "common/Messages.h"
#include "common/WebMercator.h"
#include "fielddata/ExifInfo.h"
#include "fielddata/PhotoPoints.h"
#include "layers/Gen.h"
#include "layers/GenUndo.h"
#include "platform/UiServices.h"
#include "raster/Ras.h"

namespace {

constexpr const char* kAddPointsGroup = "点の追加";
// The place holder takes the path of the joined table; AddPhotoPoints formats this text twice,
// with the same argument both times.
constexpr const char* kReplaceJoinedQuestion =
    "結合しているCSVデータ［ %s ］があります。\n結合を解除して、Exifファイルの情報を結合CSVとして作成しますか？";

}  // namespace

// The cheap tests on the record come first because the Exif read opens the image file on each
// call.
bool Gen::IsPhotoPoint(int kind, int index) const {
  if (GeometryKind() != kKindPoint || index < 1 || index > PointRecordCount()) return false;
  // The attribute array can be shorter than the point array; a point without a record has no image
  // path.
  if (index >= static_cast<int>(attributes_.size())) return false;
  const GenPoint& point = Point(index);
  if (point.state == kStateDeleted) return false;
  const std::string& path = attributes_[static_cast<std::size_t>(index)].fields[kAttrImageFile];
  if (path.empty()) return false;
  ExifInfo exif;
  const ResultCode read = exif.ReadJpeg(path);
  if (kind == kPhotoWithoutPosition) {
    // Both conditions are needed: a missing or unreadable file also fails the Exif read, and the
    // image test keeps it from passing as a photo without position.
    return read != kResultSuccess && Ras::ReadImageInfo(path, nullptr, nullptr, nullptr, nullptr) == kResultSuccess;
  }
  if (read != kResultSuccess) return false;
  if (kind == kPhotoGeotagged) return true;
  // Any remaining kind asks whether the point has been moved away from the position in its photo.
  // The comparison is made in degrees, so Web Mercator coordinates are converted first.
  FPOINT at{point.x, point.y};
  if (CoordinateKind() == kCoordWebMercator) {
    FPOINT degrees{};
    MercatorToLonLat(at, degrees);
    at = degrees;
  }
  FoldPhotoPosition(at.x, at.y);
  // Exif stores unsigned degrees with a hemisphere letter, so 70.5 with W becomes -70.5.
  const double photoLon = exif.longitudeRef == "W" ? -exif.longitude : exif.longitude;
  const double photoLat = exif.latitudeRef == "S" ? -exif.latitude : exif.latitude;
  // A difference on one axis is enough, and one of exactly kPhotoMovedDegrees does not count as
  // moved.
  return std::fabs(at.x - photoLon) > kPhotoMovedDegrees || std::fabs(at.y - photoLat) > kPhotoMovedDegrees;
}

bool Gen::HasPhotoPoints(int kind) const {
  if (GeometryKind() != kKindPoint) return false;
  for (int i = 1; i <= PointRecordCount(); ++i) {
    // Stops at the first match; when there is none, every point with an image path has its file
    // read.
    if (IsPhotoPoint(kind, i)) return true;
  }
  return false;
}

void Gen::CollectPhotoPoints(std::vector<PhotoPointRow>& rows, int kind) const {
  rows.clear();
  if (GeometryKind() != kKindPoint) return;
  for (int i = 1; i <= PointRecordCount(); ++i) {
    if (!IsPhotoPoint(kind, i)) continue;
    PhotoPointRow row;
    row.index = i;
    FPOINT at{Point(i).x, Point(i).y};
    // The input is a temporary copy because at also receives the result.
    if (CoordinateKind() == kCoordWebMercator) MercatorToLonLat(FPOINT{at}, at);
    row.lon = at.x;
    row.lat = at.y;
    const GENATR& record = attributes_[static_cast<std::size_t>(i)];
    row.title = record.fields[kAttrTitle];
    row.imageFile = record.fields[kAttrImageFile];
    rows.push_back(std::move(row));
  }
}

void Gen::AddPhotoPoints(const std::vector<FPOINT>& positions, std::uint32_t colour,
                         const std::vector<std::int32_t>& symbols, const std::vector<std::string>& header,
                         const std::vector<std::vector<std::string>>& rows, const AttributeMapping& mapping,
                         const std::string& tablePath) {
  if (GeometryKind() != kKindPoint) return;
  const std::size_t n = positions.size();
  // Where the photo table goes.
  bool addRows = true;
  JoinedCsvTable& table = JoinedCsv();
  const bool joined = !table.Header().empty() || table.RowCount() > 0;
  // A joined table with the same header is extended without asking; only a different header needs
  // the user's decision.
  if (joined && table.Header() != header) {
    // The first call only measures the text; the second writes it, its terminator landing on the
    // string's own closing null.
    const int length = std::snprintf(nullptr, 0, kReplaceJoinedQuestion, JoinedTablePath().c_str());
    std::string question(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    std::snprintf(question.data(), question.size() + 1, kReplaceJoinedQuestion, JoinedTablePath().c_str());
    if (platform::Ui().AskYesNo(question) == platform::Answer::Yes) {
      UnjoinCsv();
    } else {
      // The points are still created after a refusal; only their rows in the joined table are left
      // out.
      addRows = false;
    }
  }
  // True when nothing was joined and also after the user agreed to replace the old table; a
  // matching table skips this and keeps its rows.
  if (addRows && table.Header().empty() && table.RowCount() == 0) {
    UnjoinCsv();
    SetJoinType(kJoinByUserId);
    table.Header() = header;
    table.SetHasHeaderLine(true);
    SetJoinedTablePath(tablePath);
    // The photo table is now what the graphs and classes read, as after a join.
    UseCsvSource();
  }

  GenUndo& undo = Undo();
  // Each point adds at most three markers, and one more header is allowed for: 10 photos reserve
  // 31 headers.
  const std::int64_t undoBytes = static_cast<std::int64_t>(3 * n + 1) * kUndoHeaderSize;
  if (!ReservePoints(static_cast<int>(n)) || !undo.Reserve(undoBytes)) return;
  try {
    if (addRows) table.ReserveRows(static_cast<std::size_t>(table.RowCount()) + n);
    undo.BeginGroup(kAddPointsGroup, true);
    for (std::size_t i = 0; i < n; ++i) {
      GenPoint p;
      // The largest id is looked up again for each point, so new points get consecutive ids.
      // Deleted points are included in that search, so their ids are not reused.
      p.id = GetMaxObjectId() + 1;
      p.x = positions[i].x;
      p.y = positions[i].y;
      p.colour = colour;
      // Symbols and rows may be shorter than positions: a missing symbol becomes 1, a missing row
      // an empty one.
      p.symbol = i < symbols.size() ? symbols[i] : 1;
      const int index = AppendPoint(p);
      if (index == 0) break;
      GENATR record = NewAttributeRecord();
      static const std::vector<std::string> kNoRow;
      const std::vector<std::string>& row = i < rows.size() ? rows[i] : kNoRow;
      AssignMappedFields(mapping, record, row);
      PlaceAttributeRecord(index, std::move(record));
      if (addRows) {
        auto joinedRow = std::make_unique<JoinedCsvRow>();
        // The row carries the new point's id, which is what a join by user id matches on.
        joinedRow->id = p.id;
        joinedRow->fields = row;
        table.AppendRow(std::move(joinedRow));
      }
      undo.AddMarker(kUndoPointCreated, index);
      undo.AddMarker(kUndoAttributeCreated, index);
      if (HasDbf() && PrepareDbf(nullptr) > 0) undo.AddMarker(kUndoRecordBlockChanged, index);
    }
  } catch (const std::bad_alloc&) {
    ShowMemoryError(static_cast<long long>(n * sizeof(GenPoint)));
  }
  SortCsvRows();
  // One call counts as one edit of the joined table, however many rows it added.
  if (addRows && n > 0) SetJoinedEditCount(JoinedEditCount() + 1);
}

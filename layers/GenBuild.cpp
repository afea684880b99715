// The user layer built in one pass from the coordinate lists and rows an import collected.
#include <cstdlib>
#include <memory>
#include <new>

#include "common/Messages.h"
#include "common/PathUtil.h"
#include "formats/csv/CoordinateText.h"
#include "layers/Gen.h"

namespace {

constexpr std::uint32_t kPointColour = 0x0000FF;
constexpr std::int32_t kPointSymbol = 1;
constexpr std::uint32_t kLineColour = 0x4080FF;
constexpr std::int32_t kLineStyle = 3;
constexpr std::uint32_t kPolygonColour = 0xC0C0C0;
constexpr std::int32_t kPolygonFillCode = 6;
constexpr std::int32_t kPolygonBoundaryStyle = 1;

// The comparison is exact and covers only the two-point case: (1,2),(1,2) makes no line, while
// three equal points still pass as one.
bool MakesNoLine(const std::vector<FPOINT>& points) {
  return points.size() < 2 ||
         (points.size() == 2 && points[0].x == points[1].x && points[0].y == points[1].y);
}

}  // namespace

// Objects are numbered from 1, so attributes_ starts with an empty record at index 0 and gains one
// per appended point; record i then belongs to point i. That holds only if the layer has no points
// on entry, because attributes_ is restarted here and pointCount_ is not. An empty list still
// gives a named layer with an edit counted. On false, the points appended so far stay, and name,
// edit count and extent are left as they were.
bool Gen::BuildPoints(const std::string& name, const std::vector<FPOINT>& positions) {
  const int n = static_cast<int>(positions.size());
  attributes_.clear();
  attributes_.reserve(positions.size() + 1);
  attributes_.emplace_back();
  if (n > 0 && !ReservePoints(n)) return false;
  for (const FPOINT& p : positions) {
    GenPoint point;
    point.id = pointCount_ + 1;
    point.x = p.x;
    point.y = p.y;
    point.colour = kPointColour;
    point.symbol = kPointSymbol;
    // AppendPoint answers 0 for failure, which is why the attribute record is added after the
    // check: a failed append must not leave a record without its point.
    if (AppendPoint(point) == 0) return false;
    attributes_.emplace_back();
  }
  SetPathName(name);
  AddEdits(1);
  CalcExtent();
  return true;
}

bool Gen::BuildLines(const std::string& name, const std::vector<std::vector<FPOINT>>& pointLists) {
  attributes_.clear();
  attributes_.reserve(pointLists.size() + 1);
  attributes_.emplace_back();
  // Reserves for the full number of lists, an upper bound, since the ones that make no line are
  // dropped later.
  if (!pointLists.empty() && !ReserveLines(static_cast<int>(pointLists.size()))) return false;
  for (const std::vector<FPOINT>& points : pointLists) {
    if (MakesNoLine(points)) continue;
    GenLine line;
    line.id = lineCount_ + 1;
    line.points = points;
    line.colour = kLineColour;
    line.lineStyle = kLineStyle;
    line.RenewExtent();
    if (AppendLine(std::move(line)) == 0) return false;
    attributes_.emplace_back();
  }
  SetPathName(name);
  AddEdits(1);
  CalcExtent();
  return true;
}

// Each ring becomes a line of the layer, and the polygon keeps only the indices of its lines.
// Polygons and lines therefore grow together, but attribute records are added per polygon and not
// per ring. A failure part way leaves the lines and polygons appended so far in place.
bool Gen::BuildPolygons(const std::string& name, const std::vector<PolygonRings>& polygons, bool labels) {
  attributes_.clear();
  attributes_.reserve(polygons.size() + 1);
  attributes_.emplace_back();
  // The rings of all polygons are totalled first so that line storage is reserved once, before any
  // polygon is built.
  std::size_t rings = 0;
  for (const PolygonRings& parts : polygons) {
    for (const auto& part : parts) rings += part.size();
  }
  if (!polygons.empty() && !ReservePolygons(static_cast<int>(polygons.size()))) return false;
  if (rings > 0 && !ReserveLines(static_cast<int>(rings))) return false;
  for (const PolygonRings& parts : polygons) {
    GenPolygon polygon;
    polygon.id = polygonCount_ + 1;
    polygon.fillColour = kPolygonColour;
    polygon.fillCode = kPolygonFillCode;
    polygon.boundaryColour = kDefaultBoundaryColour;
    polygon.boundaryStyle = kPolygonBoundaryStyle;
    std::size_t ringCount = 0;
    for (const auto& part : parts) ringCount += part.size();
    for (const auto& part : parts) {
      for (const std::vector<FPOINT>& ring : part) {
        GenLine line;
        line.id = lineCount_ + 1;
        line.points = ring;
        line.RenewExtent();
        const int index = AppendLine(std::move(line));
        if (index == 0) return false;
        // The index returned by AppendLine is what ties the ring to the polygon, so the ring has
        // to be appended before the polygon itself.
        polygon.lines.push_back(index);
      }
      // The split into regions is written only for polygons with more than one ring. Parts of 2
      // and 1 rings give three line indices and ringsPerRegion {2, 1}; a single-ring polygon
      // leaves the list empty.
      if (ringCount > 1) polygon.ringsPerRegion.push_back(static_cast<std::int32_t>(part.size()));
    }
    if (AppendPolygon(std::move(polygon)) == 0) return false;
    attributes_.emplace_back();
  }
  // Runs after the last append, when the ring lines of all the polygons are present; label points
  // are then made for indices 1 to polygonCount_.
  UpdatePolygonExtents();
  if (labels) {
    for (int i = 1; i <= polygonCount_; ++i) MakePolygonLabelPoint(i);
  }
  SetPathName(name);
  AddEdits(1);
  CalcExtent();
  return true;
}

// Replaces the joined table with rows numbered by position and joins them on the user id: rows[0]
// gets id 1 and belongs to the objects whose id is 1. Header and cells are moved, not copied. The
// change is counted on the joined table's own edit count, not on the layer's.
void Gen::JoinCsvTable(const std::string& fileName, std::vector<std::string> header,
                       std::vector<std::vector<std::string>> rows) {
  joinedCsv_.Clear();
  SetJoinType(kJoinByUserId);
  joinedCsv_.SetHasHeaderLine(true);
  joinedCsv_.Header() = std::move(header);
  joinedCsv_.ReserveRows(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    auto row = std::make_unique<JoinedCsvRow>();
    row->id = static_cast<std::int32_t>(i + 1);
    row->fields = std::move(rows[i]);
    joinedCsv_.AppendRow(std::move(row));
  }
  joinedCsv_.SortRows();
  SetJoinedTablePath(fileName);
  SetJoinedEditCount(JoinedEditCount() + 1);
}

namespace {

// These are positions in the mapping, not columns of the file: mapping[1] == 4 means that the
// first coordinate is in the fifth cell of a record. A negative column means unmapped. The
// numbering is for point layers; a line layer uses entries 0 and 1 for its two coordinates.
constexpr int kCsvUserId = 0;
constexpr int kCsvFirstCoordinate = 1;
constexpr int kCsvSecondCoordinate = 2;
constexpr int kCsvFirstField = 3;
constexpr int kCsvColour = 12;
constexpr int kCsvSymbol = 13;
constexpr std::size_t kCsvPointEntries = 14;
constexpr std::size_t kCsvLineEntries = 2;

// The cell of record at the mapped column; none when unmapped or the record is shorter.
const std::string* Cell(const std::vector<std::string>& record, const std::vector<int>& mapping, int entry) {
  if (static_cast<std::size_t>(entry) >= mapping.size()) return nullptr;
  const int column = mapping[static_cast<std::size_t>(entry)];
  if (column < 0 || static_cast<std::size_t>(column) >= record.size()) return nullptr;
  return &record[static_cast<std::size_t>(column)];
}

// Reads leading decimal digits and ignores the rest: "12abc" gives 12, and an empty or non-numeric
// cell gives 0.
long ToInteger(const std::string& text) { return std::strtol(text.c_str(), nullptr, 10); }

}  // namespace

// The layer's geometry kind decides the result: one point per record, or a single line through all
// records. Other kinds give 0. Returns 1 on success; the name, edit count and extent are set only
// then.
int Gen::BuildCsvLayer(const std::string& path, const std::vector<std::vector<std::string>>& records, int notation,
                       const std::vector<int>& mapping, bool skipFirst, std::uint32_t colour, int style) {
  // With no records nothing is skipped, which keeps the unsigned subtraction below from wrapping.
  const std::size_t first = skipFirst && !records.empty() ? 1 : 0;
  const std::size_t used = records.size() - first;
  auto coordinate = [&](const std::vector<std::string>& record, int entry) {
    const std::string* cell = Cell(record, mapping, entry);
    return cell != nullptr ? ParseCoordinateValue(notation, *cell) : 0.0;
  };
  if (GeometryKind() == kKindPoint) {
    // The size check covers the whole point mapping, so the direct reads of its entries further
    // down need no check of their own. Both coordinates must be mapped; the other entries may be
    // negative.
    if (mapping.size() < kCsvPointEntries || mapping[kCsvFirstCoordinate] < 0 || mapping[kCsvSecondCoordinate] < 0) {
      return 0;
    }
    attributes_.clear();
    attributes_.reserve(used + 1);
    attributes_.emplace_back();
    if (used > 0 && !ReservePoints(static_cast<int>(used))) return 0;
    AttributeMapping fields;
    for (int f = 0; f < kAttrFieldCount; ++f) fields.source[static_cast<std::size_t>(f)] = mapping[static_cast<std::size_t>(kCsvFirstField + f)];
    for (std::size_t r = first; r < records.size(); ++r) {
      const std::vector<std::string>& record = records[r];
      GenPoint point;
      const std::string* id = Cell(record, mapping, kCsvUserId);
      // The running number is used only when the cell is absent. A cell that is present but not
      // numeric gives id 0. Colour and symbol follow the same pattern, with the caller's values as
      // fallback.
      point.id = id != nullptr ? static_cast<std::int32_t>(ToInteger(*id)) : pointCount_ + 1;
      // The first coordinate is y and the second is x. A record too short to hold one gets 0.0 for
      // it and still makes a point.
      point.y = coordinate(record, kCsvFirstCoordinate);
      point.x = coordinate(record, kCsvSecondCoordinate);
      const std::string* colourCell = Cell(record, mapping, kCsvColour);
      point.colour = colourCell != nullptr ? static_cast<std::uint32_t>(ToInteger(*colourCell)) : colour;
      const std::string* symbolCell = Cell(record, mapping, kCsvSymbol);
      point.symbol = symbolCell != nullptr ? static_cast<std::int32_t>(ToInteger(*symbolCell)) : style;
      if (AppendPoint(point) == 0) return 0;
      GENATR& attributes = attributes_.emplace_back();
      AssignMappedFields(fields, attributes, record);
    }
  } else if (GeometryKind() == kKindLine) {
    if (mapping.size() < kCsvLineEntries || mapping[0] < 0 || mapping[1] < 0) return 0;
    GenLine line;
    line.id = 1;
    line.colour = colour;
    line.lineStyle = style;
    line.points.reserve(used);
    for (std::size_t r = first; r < records.size(); ++r) {
      const std::vector<std::string>& record = records[r];
      // Unlike points, a vertex is dropped when either cell is missing, so a short record does not
      // pull the line to 0.0.
      if (Cell(record, mapping, 0) == nullptr || Cell(record, mapping, 1) == nullptr) continue;
      line.points.push_back({coordinate(record, 1), coordinate(record, 0)});
    }
    // A line needs two vertices; fewer would make an object nothing can draw or edit.
    if (line.points.size() < 2) return 0;
    line.RenewExtent();
    attributes_.clear();
    // Index 0 is the unused record and index 1 belongs to the one line.
    attributes_.resize(2);
    if (AppendLine(std::move(line)) == 0) return 0;
  } else {
    return 0;
  }
  // The layer is named beside the source file: a title part of roads gives import_roads.gen in the
  // same folder.
  const std::string name = GetFolderPart(path) + "import_" + GetFileTitlePart(path) + ".gen";
  SetPathName(name);
  AddEdits(1);
  SetNewLayer(true);
  CalcExtent();
  return 1;
}

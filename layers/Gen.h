// Gen: the user layer, the editable vector layer in which the user keeps points, lines,
// polygons or texts (one geometry kind per layer).
//
// Objects live in four 1-based arrays (element 0 is never used) and keep their index for
// the life of the layer; deletion only sets kStateDeleted, and every count, query, measure
// and writer skips deleted records. Polygons own no coordinates: each lists the line
// records of its boundary rings, so a polygon layer keeps its rings in its line array. A
// fifth array, the nodes, is derived from the line ends by BuildNodes.
//
// Measures are metres and square metres on GRS80. The coordinates are longitude and
// latitude in degrees, or Web Mercator metres when the layer's coordinate kind is 3; the
// measures take that form from the layer itself, or from the caller where it is given.
//
// Accessors by index (Line(i), Polygon(i) ...) trust their callers, as the selection
// operations do; operations that follow stored indexes (a polygon's boundary lines) skip
// indexes outside the line array instead of reading beyond it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/FPoint.h"
#include "layers/AttrListRow.h"
#include "layers/GENATR.h"
#include "layers/GenRecords.h"
#include "layers/JoinedCsvTable.h"
#include "layers/KivData.h"

class GenUndo;
class ProjBase;
class Shp;
struct AttrListRow;

// Attribute layouts: the standard nine columns, and the road-route layout of twelve
// columns over the same nine texts.
inline constexpr int kAttributeLayoutStandard = 0;
inline constexpr int kAttributeLayoutRoad = 1;

// Coordinate columns of the attribute CSV (WriteAttributeCsv).
inline constexpr int kCsvNoCoordinates = 0;
inline constexpr int kCsvLatLon = 1;
inline constexpr int kCsvPlaneXY = 2;

// Modes of WriteJoinedCsv: the rows of the selected objects, or every row.
inline constexpr int kJoinedCsvSelectedRows = 0;
inline constexpr int kJoinedCsvAllRows = 1;

// Where the fields of an attribute record and the style values come from when a table is
// copied into the attribute records: 13 source column indexes (values of a row), -1 none.
// Entries 0-8 the nine fields; 9 colour; 10 symbol, line style or fill; 11 boundary colour
// and 12 boundary style (polygons). An index outside the row leaves the target unchanged.
struct AttributeMapping {
  static constexpr int kEntries = 13;
  static constexpr int kColour = 9;
  static constexpr int kStyle = 10;
  static constexpr int kBoundaryColour = 11;
  static constexpr int kBoundaryStyle = 12;
  std::array<std::int32_t, kEntries> source{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

// What the mapping dialogs of the shapefile import answer: the default styles every object
// takes and the mapping of the table's columns. The dialogs come with the import; until
// then, and in tests, a function gives the answer.
struct AttributeMappingChoice {
  std::uint32_t colour = 0;
  std::int32_t style = 1;  // symbol, line style or fill
  std::uint32_t boundaryColour = kDefaultBoundaryColour;
  std::int32_t boundaryStyle = 1;
  AttributeMapping mapping;
};

// Photo kinds of IsPhotoPoint.
inline constexpr int kPhotoWithoutPosition = 0;
inline constexpr int kPhotoGeotagged = 1;
inline constexpr int kPhotoMoved = 2;
// How far a point may lie from its photo's Exif position before it counts as moved.
inline constexpr double kPhotoMovedDegrees = 1e-7;

// One photo point as the photo lists hold it.
struct PhotoPointRow {
  int index = 0;  // the point's index (1-based)
  double lon = 0.0;
  double lat = 0.0;
  std::string title;      // attribute field 0
  std::string imageFile;  // attribute field 5
};

class Gen : public KivData {
 public:
  // An empty layer with its undo and redo stacks.
  Gen();
  ~Gen() override;

  // The layer's two stacks (GenUndo objects owned by the layer, each the other's partner).
  GenUndo& Undo() const;
  GenUndo& Redo() const;

  // --- Records ------------------------------------------------------------------------
  // Frees every record with its vertex and index lists; all counts and capacities 0.
  void FreeObjects();

  // Make room for n more records: an empty array gets n + 100; a full one grows to
  // 2c + 100 + n, so adding objects one by one stays cheap. False, after ShowMemoryError
  // with the bytes asked for, when the memory is not there; nothing changes then.
  bool ReserveLines(int n);
  bool ReservePoints(int n);
  bool ReservePolygons(int n);
  bool ReserveTexts(int n);

  // Sizes the array of kind (points, lines or polygons) for exactly count records, as a
  // reader that has counted them does: count + 1 elements, capacity count + 1, count 0, the
  // old records gone. False after ShowMemoryError.
  bool AllocateExactly(int kind, int count);

  // Reserve room for one record, store it at count + 1 and raise the count; the new index,
  // or 0 when the array could not grow.
  int AppendLine(GenLine line);
  int AppendPoint(const GenPoint& point);
  int AppendPolygon(GenPolygon polygon);
  int AppendText(GenText text);

  // Highest used index of each array, deleted records included.
  int ObjectRecordCount() const;  // of the layer's kind; 0 for none
  int LineRecordCount() const { return lineCount_; }
  int NodeRecordCount() const { return nodeCount_; }
  int PolygonRecordCount() const { return polygonCount_; }
  int PointRecordCount() const { return pointCount_; }
  int TextRecordCount() const { return textCount_; }
  // Allocated elements of each array (element 0 included).
  int LineCapacity() const { return lineCapacity_; }
  int NodeCapacity() const { return nodeCapacity_; }
  int PolygonCapacity() const { return polygonCapacity_; }
  int PointCapacity() const { return pointCapacity_; }
  int TextCapacity() const { return textCapacity_; }

  GenLine& Line(int i) { return lines_[i]; }
  const GenLine& Line(int i) const { return lines_[i]; }
  GenNode& Node(int i) { return nodes_[i]; }
  const GenNode& Node(int i) const { return nodes_[i]; }
  GenPolygon& Polygon(int i) { return polygons_[i]; }
  const GenPolygon& Polygon(int i) const { return polygons_[i]; }
  GenPoint& Point(int i) { return points_[i]; }
  const GenPoint& Point(int i) const { return points_[i]; }
  GenText& Text(int i) { return texts_[i]; }
  const GenText& Text(int i) const { return texts_[i]; }

  // The boundary line j of polygon, or nullptr when its index lies outside the line array.
  const GenLine* BoundaryLine(const GenPolygon& polygon, int j) const;

  // A point layer becomes a text layer with a text at every point (the texts' other fields
  // zero), as a text layer saved as Generate text comes back; the attribute records stay.
  void TurnPointsIntoTexts();

  // The user id of object index of the layer's kind (points, lines, polygons); 0 outside
  // 1 to count and for texts.
  int GetObjectId(int index) const;
  // The state of object index of the layer's kind; 0 for other kinds and for an index
  // outside 1 to count.
  int GetObjectState(int index) const;
  // The place of object index of the layer's kind among the objects not deleted, counted
  // from 1 in index order: the object's index once the layer's file is written, since the
  // writers leave deleted objects out. 0 for a deleted object and outside 1 to count.
  int LivePositionOf(int index) const;

  // True when an edit of the layer must repaint the whole view rather than the boxes of
  // the changed objects, because what is drawn can reach anywhere: text layers, point
  // layers with vector marks, attribute layouts 2 and 3, labels calculated from an
  // expression, graphs or colour classes shown.
  bool NeedsFullRedraw() const;

  // A user layer has no dBase table of its own (the shapefile-backed layer has).
  virtual bool HasDbf() const { return false; }
  // The dBase operations of the list windows and edits; a layer without a table answers
  // false or 0 and changes nothing (GenEx says what they do).
  virtual bool PasteDbfRecords(const std::vector<int>& /*records*/) { return false; }
  virtual bool PasteDbfFields(const std::vector<int>& /*records*/, int /*field*/) { return false; }
  virtual int PrepareDbf(const Gen* /*source*/) { return 0; }
  virtual bool CopyRecordBlock(int /*target*/, int /*source*/) { return false; }
  virtual bool CopyRecordBlockFrom(int /*target*/, const Gen& /*source*/, int /*sourceRecord*/) {
    return false;
  }
  // True when the source's objects can be moved here with every record they have: a layer
  // without a table takes no dBase records; a shapefile-backed layer takes those of a table
  // with its own field descriptors.
  virtual bool TakesRecordsOf(const Gen& source) const { return !source.HasDbf(); }
  // The dBase record of object index as the undo stack keeps it, and its way back; false
  // for a layer without a table or a record that is not there.
  virtual bool EncodeDbfRecord(int /*record*/, std::string& /*out*/) const { return false; }
  virtual bool RestoreDbfRecord(int /*record*/, std::span<const std::uint8_t> /*bytes*/) {
    return false;
  }

  // --- Names, counts, extent ------------------------------------------------------------
  // The path, and as display name the file name, a blank and the kind: "（点）", "（線）",
  // "（面）" or "（注記）".
  void SetPathName(const std::string& path) override;

  // Records that are not deleted.
  int GetLineCount() const override;
  int GetPolygonCount() const override;
  int GetPointCount() const override;
  int GetTextCount() const override;

  // From the first array that has records, lines, then points, then texts (a polygon
  // layer thus from its boundary lines): the union of the live records. An array of only
  // deleted records keeps the previous extent. A flat extent is widened last.
  void CalcExtent() override;
  // A polygon's extent becomes the union of its boundary lines' extents.
  void UpdatePolygonExtent(int polygon);
  void UpdatePolygonExtents();  // every live polygon

  // The sum of the vertex counts of the polygon's boundary lines.
  int GetPolygonPointCount(int polygon) const;
  // Copies the vertices of the polygon's i-th (0-based) boundary line to out[at] onwards;
  // returns at + their count.
  int AppendPolygonLinePoints(int polygon, int i, FPOINT* out, int at) const;
  // Converts the polygon's i-th boundary line to device points for filling, at out[at]
  // onwards, through the layer's transform: vertices closer than one pixel (in x and in y)
  // to the last kept one are dropped, the last is always kept. Returns the position after
  // the last point written, or at when fewer than 4 points result (the line adds nothing);
  // 0 when the transform has a zero scale. out needs room for the line's vertex count.
  int PolygonLineToDevice(int polygon, int i, POINT* out, int at) const;
  // The same through coord's transform (a drawer's).
  int PolygonLineToDevice(const VcCoord& coord, int polygon, int i, POINT* out, int at) const;

  // --- Nodes and regions ----------------------------------------------------------------
  // Rebuilds the node table: line ends with exactly equal coordinates share a node; the
  // nodes are numbered in the order of the lines, a line's start before its end. 1 when
  // built; 0 when the layer has no line records or the memory fails.
  int BuildNodes() override;

  // Orders the polygon's boundary lines into regions: every outer ring with its holes,
  // an island in a hole starting a region of its own.
  void MakeRegion(int polygon);

  // --- Measures -------------------------------------------------------------------------
  // Line layers: the length of every live line; polygon layers: area and perimeter of
  // every live polygon. Without an argument the layer's coordinate kind tells whether the
  // coordinates are Web Mercator.
  void UpdateMeasures();
  void UpdateMeasures(bool webMercator);
  void UpdatePolygonMeasures(int polygon);
  void UpdatePolygonMeasures(int polygon, bool webMercator);
  // The same area in square map units, outer rings minus their holes; -1 when an outer
  // ring cannot be measured.
  double GetPolygonPlanarArea(int polygon) const;

  // The texts of the stored measures; false, leaving the texts alone, for a layer of
  // another kind or an index outside the array.
  bool FormatLineLength(int index, std::string& length) const;
  bool FormatPolygonMeasures(int index, std::string& area, std::string& perimeter) const;
  // "N 35:30:00.00"-style texts ("%c%12s") of a point's latitude and longitude (degrees;
  // a Web Mercator layer is converted first).
  bool FormatPointLonLat(int index, std::string& latitude, std::string& longitude) const;

  // --- Attribute records ----------------------------------------------------------------
  // One record per object of the layer's kind at the object's index; entry 0 holds the
  // header texts of the attribute CSV. Complete when it has record count + 1 entries.
  std::vector<GENATR>& Attributes() { return attributes_; }
  const std::vector<GENATR>& Attributes() const { return attributes_; }
  // The record of object index, or nullptr outside 1 to attribute count − 1.
  GENATR* GetAttributes(int index);
  const GENATR* GetAttributes(int index) const;
  bool IsValidAttributeIndex(int index) const override;
  void ClearAttributes();
  // Records 1 to size − 1 that are not deleted.
  int GetLiveAttributeCount() const;

  // Column view. The standard layout has the nine fields as columns 0-8; every other
  // layout value is shown through the road columns 0-11 (see UsesRoadColumns).
  bool UsesRoadColumns() const;
  // The export column titles: "UserID", the attribute names, then the style and measure
  // columns of the kind; empty for none.
  std::string GetColumnName(int column) const;
  // The text of column c of object i; none for a bad index, a deleted record, a column
  // outside the layout, the road length column and a missing road part.
  std::optional<std::string> GetAttributeText(int index, int column) const;
  // ParseNumber of that text; kNoNumber when there is none.
  double GetAttributeNumber(int index, int column) const;
  bool IsNumericColumn(int column) const;
  // CP932 byte widths: each column name, raised to the longest text of the column.
  void GetColumnWidths(std::vector<int>& widths) const;
  void GetAttributeFieldNames(std::vector<std::string>& names) const;
  // Field f (0-8; 0-4 in the road layout) of object i; false for a bad index or field or
  // a deleted record.
  bool SetAttributeField(int index, int field, const std::string& text);

  // --- Files ----------------------------------------------------------------------------
  // The layer's own files; each entry hands the layer to its format's driver in formats/,
  // where the formats and their results are described.
  //
  // The attribute CSV (layers/attrcsv): written safely over path, 1 or 0 after the
  // message; read back, 1 or kResultReported when the user declined to go on.
  // coordinateColumns: kCsvNoCoordinates, kCsvLatLon or kCsvPlaneXY (point layers).
  int WriteAttributeCsv(const std::string& path, int coordinateColumns, bool selectedOnly);
  ResultCode ReadAttributeCsv(const std::string& path);

  // The Generate file with its attribute CSV beside it (formats/generate), saved to path
  // (the layer's own path when empty) or loaded into an empty layer.
  ResultCode Save(const std::string& path) override;
  ResultCode Load(const std::string& path) override;

  // The binary layer file and the clipboard's object image (formats/binary): the image of
  // the live (or selected) objects; an image appended (paste mode with rects); the file
  // loaded into an empty layer, or saved to path (the layer's own path when empty).
  // Virtual: the shapefile-backed layer appends its dBase records to the image.
  virtual int BuildBinary(std::string& out, const std::string* basePath, bool selectedOnly) const;
  virtual int ParseBinary(std::span<const std::uint8_t> image, std::vector<FRECT>* rects);
  // The length of the object image at the head of a payload (clipboard or binary image):
  // the whole payload for a plain user layer; a shapefile-backed layer's image states its
  // own length, and its record block follows. 0 when the payload is shorter than that.
  virtual std::size_t ImageLengthOf(std::span<const std::uint8_t> payload) const { return payload.size(); }
  // Takes the rest of a payload after the objects of its image were appended: the
  // shapefile-backed layer's record block. Nothing for a plain user layer.
  virtual void AppendPayloadRecords(std::span<const std::uint8_t> /*rest*/) {}
  ResultCode LoadBinaryFile(const std::string& path);
  ResultCode SaveBinary(const std::string& path) override;

  // --- Shapefiles (GenShapefile.cpp) ---------------------------------------------------------
  // The label-point pass over the polygons reports (done, total) and is cancelled when the
  // function answers false.
  using ShapefileProgress = std::function<bool(int done, int total)>;
  // Fills this new, empty layer from a loaded shapefile layer: its objects (ids the record
  // numbers), path, extent and coordinate description, and the joined table "UserID" plus
  // the table's fields with one row per object, sorted by id. 1; kResultReported when the
  // label-point pass was cancelled (no message), or after the memory message.
  ResultCode CopyFromShapefile(const Shp& shp, const ShapefileProgress& progress = {});
  // Writes the live objects as a shapefile with a table generated from ids, attributes,
  // styles and measures (Shp::FromUserLayer); plane: in plane rectangular coordinates of
  // the layer's zone, with its ".prj". 1, or the result of the save; 18 when the plane
  // conversion failed.
  ResultCode ExportShapefile(const std::string& path, bool plane);
  ResultCode ExportShapefile(const std::string& path) override { return ExportShapefile(path, false); }

  // --- GeoJSON (layers/geojson) -----------------------------------------------------------
  // Writes the live objects as one FeatureCollection (UTF-8, CR LF line ends, no other
  // white space) safely over path, in degrees (a Web Mercator layer is converted and back).
  // items: attribute item numbers 0-15 (user id, the nine texts, styles, measures; the
  // options dialog's numbering); columns: joined-table column numbers from 1, or dBase
  // field numbers for a shapefile-backed layer. Items come first, then the columns, in one
  // "properties" member, written only when something was chosen. 1; 10 when the file
  // cannot be created, 12 when it cannot be written; 18 after the message for a coordinate
  // that is not a finite number.
  using KivData::ExportGeoJson;
  ResultCode ExportGeoJson(const std::string& path, const std::vector<int>& items,
                           const std::vector<int>& columns);
  // The column members of object index (user id id) for the chosen joined-table columns,
  // joined by ",", without braces: the header name as key, the object's field text as
  // value (null when the object has no row).
  virtual void WriteGeoJsonProperties(std::string& out, std::span<const int> columns, int index,
                                      std::int32_t id) const;

  // --- Layers built from coordinate lists (GenBuild.cpp) ----------------------------------
  // Each fills this new, empty layer (its geometry kind set) in one pass from the lists an
  // import collected, taken unchanged: one empty attribute record per object after the
  // placeholder record 0, ids counted from 1, the imports' default styles; then the path
  // and display name become name, the edit count rises by one and the extent is computed.
  // False after the memory message (the layer is then incomplete and to be dropped).
  //
  // Points: colour 0x0000FF, symbol 1.
  bool BuildPoints(const std::string& name, const std::vector<FPOINT>& positions);
  // Lines: colour 0x4080FF, line style 3. A list of fewer than two points, or of exactly
  // two equal ones, makes no line and no record; ids count the lines kept.
  bool BuildLines(const std::string& name, const std::vector<std::vector<FPOINT>>& pointLists);
  // Polygons: each polygon's parts, each part's rings (outer first), each ring's vertices.
  // Every ring becomes one boundary line (ids counted over the layer); a polygon of more
  // than one ring records its parts and their ring counts. Fill 0xC0C0C0 with code 6,
  // boundary 0xA0A0A0 style 1; with labels, every polygon gets its label point.
  using PolygonRings = std::vector<std::vector<std::vector<FPOINT>>>;
  bool BuildPolygons(const std::string& name, const std::vector<PolygonRings>& polygons, bool labels);
  // The layer of a CSV import from records (each record's fields), coordinates read in
  // notation (0-8; 0 for plane metres). The first record is left out with skipFirst; a
  // mapped column counts only when the record has it. Points (14 mapping entries: 0 user
  // id, 1 the first coordinate (latitude or plane X) as y, 2 the second as x, 3-11 the
  // nine attribute texts, 12 colour, 13 symbol): one point per record, its id the user id
  // column else its position, its colour and symbol the columns else colour and style.
  // Lines (2 entries, the coordinates): one line of colour and line style through every
  // record that has both cells. The layer is named "import_<title>.gen" in the folder of
  // path, new and modified. 1; 0 when a coordinate is not mapped, a line would have fewer
  // than two vertices, or memory failed.
  int BuildCsvLayer(const std::string& path, const std::vector<std::vector<std::string>>& records, int notation,
                    const std::vector<int>& mapping, bool skipFirst, std::uint32_t colour, int style);
  // Joins the table in memory by user id: row i (from 0) belongs to id i + 1. header is
  // the key column's name and then the column names; the table is named fileName (a bare
  // name stays bare) and counts one change, so that closing the layer asks to save it.
  void JoinCsvTable(const std::string& fileName, std::vector<std::string> header,
                    std::vector<std::vector<std::string>> rows);

  // --- Coordinate conversions -----------------------------------------------------------
  // Plane rectangular (kind 2; the zone asked for when missing) to degrees.
  bool PlaneToGeographic() override;
  // UTM (kind 4 with its zone) to degrees.
  bool UtmToGeographic();
  // Every coordinate inverse-projected with a prepared projection; kind 1, unit 1.
  bool ProjectedToGeographic(const ProjBase& projection);
  bool ToWebMercator() override;
  bool WebMercatorToGeographic() override;
  // Tokyo datum to JGD2011 (kind 1, unit 1).
  bool ConvertTokyoDatum() override;

  // --- Joined CSV table (GenJoinedCsv.cpp) ------------------------------------------------
  // The table itself; its path, change count and join type are the layer's (KivData).
  JoinedCsvTable& JoinedCsv() { return joinedCsv_; }
  const JoinedCsvTable& JoinedCsv() const { return joinedCsv_; }
  int GetJoinedRowCount() const override { return joinedCsv_.RowCount(); }
  // Joined: header name index + 1; not joined: the name of attribute field index. Empty
  // for none.
  std::string GetFieldName(bool joined, int index) const override;

  // Reads the file at path into the table (released first) by the layer's join type. When
  // no file is at path, its ".ref" twin is read instead and the user is told so. 1 when
  // the file was read (the table may have no row); kResultReported after the message when
  // no file could be read, it held no record, or its first record has fewer than two
  // fields. The path read becomes the table's path. Empty column names are reported.
  ResultCode LoadJoinCsv(const std::string& path);
  // Releases the table: rows, lookups, header, header flag, path, change count 0. The
  // join type stays.
  void UnjoinCsv();
  // Rebuilds the lookups after rows were appended.
  void SortCsvRows() { joinedCsv_.SortRows(); }
  // Writes the table safely over path: kJoinedCsvSelectedRows writes the rows of the
  // selected objects, kJoinedCsvAllRows every row and then counts the table saved. 1;
  // kResultNoData without a table; kResultReported after the message when the file could
  // not be made or written.
  ResultCode WriteJoinedCsv(const std::string& path, int mode) override;

  // Lookups; none changes the table.
  int IndexOfCsvRow(const JoinedCsvRow* row) const { return joinedCsv_.IndexOf(row); }
  const JoinedCsvRow* FindCsvRowById(std::int32_t id) const { return joinedCsv_.FindById(id); }
  const JoinedCsvRow* FindCsvRowByKey(std::string_view key) const { return joinedCsv_.FindByKey(key); }
  // By the keyword attribute (join type 1) or by the id.
  const JoinedCsvRow* FindCsvRowForObject(int index, std::int32_t id) const;
  std::optional<std::string> GetCsvFieldText(int index, std::int32_t id, int column) const;
  // ParseNumber of the field; kNoNumber when there is none.
  double GetCsvFieldNumber(int index, std::int32_t id, int column) const;
  std::optional<std::string> GetCsvHeaderName(int index) const;
  // True when a live point, line or polygon has a row.
  bool AnyObjectJoined() const;
  // The rows of the table that belong to at least one live (or, with selectedOnly,
  // selected) object, in table order, one list row each; classFilter marks a row whose
  // objects are all outside the colour classes with style1 -1.
  void CollectCsvListRows(std::vector<AttrListRow>& rows, bool selectedOnly, bool classFilter) const;

  // Sets field column of the row at position under the undo group "結合CSVの変更" (a row
  // snapshot and its marker) and counts one change of the table. False, recording
  // nothing, for a missing row or column, an unchanged text or a read-only layer (unless
  // allowReadOnly: the joined table is not the layer's file, and the card edits it there).
  bool ChangeCsvField(int position, int column, const std::string& text, bool allowReadOnly = false);

  // --- Bulk changes of the selected objects (GenBulkChange.cpp) ---------------------------
  // Each sets one attribute and/or style values of every selected object of the layer's
  // kind, in index order, under one undo group opened before the first object is visited
  // (so a change that was asked for always leaves a group, even when nothing was set);
  // objects are reclassified while colour classes are shown (texts never). A count above 0
  // adds one to the edit counter. The number of objects counted.
  //
  // Points and lines ("点の属性情報の一括変更", "線の属性情報の一括変更"): item -1 none, 0
  // the user id (the leading decimal number of text, 0 when none), 1-9 attribute field
  // item - 1 (road layout: fields 0-4 only); colour negative unchanged; style the mark
  // code or line-style code, negative unchanged (a line keeps its arrowhead); arrow -1
  // unchanged, 0 on, 1 off. Nothing asked for: no group, 0.
  int BulkChangeAttributes(int item, const std::string& text, std::int32_t colour, std::int32_t style,
                           int arrow);
  // Polygons ("面の属性情報の一括変更"): colours -1 unchanged, codes negative unchanged.
  struct BulkPolygonStyle {
    std::int32_t fillColour = -1;
    std::int32_t fillCode = -1;
    std::int32_t boundaryColour = -1;
    std::int32_t boundaryStyle = -1;
    bool Any() const { return fillColour != -1 || fillCode >= 0 || boundaryColour != -1 || boundaryStyle >= 0; }
  };
  int BulkChangePolygonAttributes(int item, const std::string& text, const BulkPolygonStyle& style);
  // Texts ("注記の属性情報の一括変更"): a non-empty text replaces attribute field 0; with
  // withStyle each value of -1 (negative for the mode, vertical flag, height and
  // placements) stays, and an empty face name leaves the font (face, height, weight,
  // italic) alone.
  struct BulkTextStyle {
    std::int32_t textColour = -1;
    std::int32_t backgroundColour = -1;
    std::int32_t backgroundMode = -1;
    std::int32_t vertical = -1;
    std::int32_t groundSize = -1;
    std::string faceName;
    std::int32_t pixelHeight = 0;
    std::int32_t weight = 0;
    std::uint8_t italic = 0;
    std::int32_t horizontalPlacement = -1;
    std::int32_t verticalPlacement = -1;
  };
  int BulkChangeTextAttributes(const std::string& text, bool withStyle, const BulkTextStyle& style);
  // Value column (0-based, the key column not counted) of every joined row of a selected
  // live object that has that value, under "結合CSVの一括変更"; one change of the joined
  // table counted when any row changed. 0 without a group for a negative column.
  int BulkChangeCsvField(int column, const std::string& text);

  // --- Colour classes (GenClasses.cpp) -------------------------------------------------------
  // Every point, line and polygon carries beside its own style values the class values its
  // colour class gives it (-1 as colour in no class), looked up from the classification
  // record by the key fields of its attribute row or of its joined row. The lookups read
  // the key kinds that UpdateThematicValues last prepared in the record.
  //
  // The class style of an attribute row (index, id, own style values and measures): false
  // when the layer has no classification record; otherwise true, with the outputs set when
  // the row falls in a class and left as they are when it does not.
  bool ClassStyleFor(const AttrListRow& row, std::int32_t& colour, std::int32_t& style,
                     std::int32_t* boundaryColour = nullptr, std::int32_t* boundaryStyle = nullptr) const;
  // The class values of every live object recomputed, without undo; true when any changed.
  // False for the road layout and without a record.
  bool UpdateThematicValues() override;
  // The class values of one object recomputed after its attributes, its styles or its dBase
  // record changed; a change is recorded (snapshot and marker) in the undo group open now.
  void ReclassifyObject(int index, int id);
  // The same for every live object joined to the joined row of id and key (by keyword for a
  // table joined by keyword, else by id), each object looked up from its own row. A
  // keyword that no object carries shows "error %s" and changes nothing.
  void ReclassifyCsvRow(std::int32_t id, std::string_view key);
  // A new object (index of the layer's kind) takes its class values while the classes are
  // shown; no undo is written (its creation marker takes it back).
  void GiveClassStyle(int index);
  // The attribute row the lookups read for object index with user id.
  AttrListRow ClassLookupRow(int index, int id) const;

  // Transfer flags of TransferClassStyles.
  static constexpr int kTransferColour = 1;
  static constexpr int kTransferStyle = 2;  // symbol, line style or fill
  static constexpr int kTransferBoundaryColour = 4;
  static constexpr int kTransferBoundaryStyle = 8;
  // While the classes are shown, the chosen parts of each classed object's class style
  // become its own style values under one undo group named by the geometry ("点の色分けを
  // 属性情報へ転記" ...); the group stays, empty, when nothing qualifies. A line whose own
  // style has an arrowhead (above 1000) keeps it. The number of objects changed; 0 without
  // a group for hidden classes and text layers. One change counted when any changed.
  int TransferClassStyles(int flags);

  // --- Transfers into the attribute records (GenTransfers.cpp) --------------------------
  // Fields 0-8 of record from the source row's values by mapping entries 0-8.
  static void AssignMappedFields(const AttributeMapping& mapping, GENATR& record,
                                 const std::vector<std::string>& sourceRow);
  // Every live point, line or polygon with a joined row takes the mapped fields and styles.
  void CopyJoinedCsvToAttributes(const AttributeMapping& mapping);
  // After a shapefile import that kept the dBase table as the joined table: the records
  // are taken over when the table is this system's attribute layout, else mapped through
  // the mapping dialog (chooser). 1, or kResultReported when the dialog was cancelled.
  using MappingChooser = std::function<std::optional<AttributeMappingChoice>(const Gen& layer)>;
  ResultCode TakeOverDbfAttributes(const MappingChooser& chooser);
  bool IsOwnAttributeHeader() const;
  // The mapping-dialog path with n objects; false when cancelled.
  bool MapDbfToAttributes(int n, const MappingChooser& chooser);
  // Statistics boundary tables: records from MOJI, KEY_CODE, KEN_NAME, GST_NAME, CSS_NAME.
  // 1, or kResultBadFormat (nothing changed) when the table does not fit the objects.
  ResultCode SetStatisticsBoundaryAttributes();
  // The row-value positions of the five statistics columns; false when one is missing.
  bool FindStatisticsColumns(std::array<int, 5>& columns) const;

  // --- Selection ------------------------------------------------------------------------
  void ResetStates() override;
  void ClearMarks() override;
  bool DeselectAll() override;
  bool UnselectObject(int index) override;
  void InvertSelection() override;
  bool AnySelected() const override;
  bool HasLiveObject() const override;
  int GetSelectedCount(int kind) const override;
  // A polygon toggles itself and then each of its boundary lines by the line's own state.
  void ToggleSelection(int kind, int index) override;
  // True when the object of the layer's kind under point is selected.
  bool IsSelectedAt(const FPOINT& point) override;
  // A polygon also selects its boundary lines.
  void SelectObject(int kind, int index) override;
  int SelectAll() override;

  // --- Hit tests and spatial queries (GenHitTests.cpp) ------------------------------------
  // Every query works in the layer's map units and turns its pixel tolerance into them
  // through the layer's own transform (SetHitRect); the clip extent is the search
  // rectangle and stays set until the next query. Nearest-one queries over points, lines,
  // polygons and texts scan from the highest index down, so the newest of equally near
  // objects wins; node queries scan upwards (the lowest wins); list, area, path and
  // distance queries scan upwards and list in ascending order. Within a line, the lowest
  // vertex or segment wins. Deleted objects are never found; objects in state 4 are left
  // out of clicks, areas and paths but stay snap targets; the queries that say so skip
  // what the drawer does not draw (PassesDisplayFilter).
  int LineAt(const FPOINT& point, FPOINT& nearest, int& segment) override;
  int PointAt(const FPOINT& point, FPOINT& position) override;
  int PolygonAt(const FPOINT& point) override;
  int TextAt(const FPOINT& point, FPOINT& anchor) override;
  int FindNearestNode(const FPOINT& point, int& endCode) override;
  // The nearest node within 12 pixels other than except (0: none); position and distanceSq
  // are written only when one is found.
  int FindNearestNodeExcept(const FPOINT& point, FPOINT& position, double& distanceSq,
                            int except);
  int FindNearestLineVertex(const FPOINT& point, FPOINT& position, int& vertex,
                            double& distanceSq, int skipLine, int skipVertex) override;
  // The nearest vertex within 16 pixels of a line whose state masked with 2 equals mask.
  int FindNearestVertexBySelection(const FPOINT& point, FPOINT& position, int& vertex, int mask);
  int SnapToSegment(const FPOINT& point, FPOINT& snapped, double& distanceSq) override;
  int SnapToVertex(const FPOINT& point, FPOINT& snapped, double& distanceSq, int skipObject,
                   int skipVertex) override;
  int FindNearestPoint(const FPOINT& point, FPOINT& position, double& distanceSq) override;
  int FindNearestText(const FPOINT& point, FPOINT& anchor, double& distanceSq) override;
  void FindNearLines(const FPOINT& point, double& best, std::vector<int>& lines,
                     std::vector<int>* segments) override;
  void FindNearPoints(const FPOINT& point, double& best, std::vector<int>& points) override;
  void FindPolygonsContaining(const FPOINT& point, std::vector<int>& polygons) override;
  void FindNearNode(const FPOINT& point, double& distanceSq, std::vector<int>& nodes) override;
  void FindNearTexts(const FPOINT& point, double& best, std::vector<int>& texts) override;
  void FindLinesInArea(const FRECT& area, std::vector<int>& lines) override;
  void PointsInArea(const FRECT& area, std::vector<int>& points) override;
  void PolygonsInArea(const FRECT& area, std::vector<int>& polygons) override;
  void TextsInArea(const FRECT& area, std::vector<int>& texts) override;
  void NodesInArea(const FRECT& area, std::vector<int>& lines) override;
  void LinesAlongPath(int n, const FPOINT* path, std::vector<int>& lines) override;
  void PointsAlongPath(int n, const FPOINT* path, std::vector<int>& points) override;
  void PolygonsAlongPath(int n, const FPOINT* path, std::vector<int>& polygons) override;
  void TextsAlongPath(int n, const FPOINT* path, std::vector<int>& texts) override;
  void LinesCrossingPath(int n, const FPOINT* path, std::vector<int>& lines) override;
  // Objects within radius metres (ellipsoidal) of centre.
  void FindLinesNearPoint(const FPOINT& centre, double radius, std::vector<int>& lines);
  void FindPointsNearPoint(const FPOINT& centre, double radius, std::vector<int>& points);
  void FindPolygonsNearPoint(const FPOINT& centre, double radius, std::vector<int>& polygons);
  void FindTextsNearPoint(const FPOINT& centre, double radius, std::vector<int>& texts);
  int SelectWithinDistance(const FPOINT& centre, double radius) override;
  // Line ends (end code 1 start, 2 end): at the nearest node (its index, 0 for none), in a
  // rectangle, inside a path (the number of entries).
  int FindNodeLineEnds(const FPOINT& point, std::vector<int>& lines, std::vector<int>& codes);
  int FindLineEndsInArea(const FRECT& area, std::vector<int>& lines, std::vector<int>& codes);
  int FindLineEndsAlongPath(int n, const FPOINT* path, std::vector<int>& lines,
                            std::vector<int>& codes);
  // Vertices exactly at point (position codes 1-3); the number of entries.
  int FindLinesWithVertexAt(const FPOINT& point, std::vector<int>& lines,
                            std::vector<int>& vertices, std::vector<int>& codes);
  // The nearest vertices for deleting one; with emptyOnSmallRing any entry on a triangle
  // ring of a polygon layer empties the result, otherwise such entries are dropped.
  int FindVerticesAt(const FPOINT& point, std::vector<int>& lines, std::vector<int>& vertices,
                     bool emptyOnSmallRing);
  int CollectVertexPointsInArea(const FRECT& area, std::vector<FPOINT>& points);
  // Per line with any: the line and its vertex indexes inside; the number of lines.
  int FindRemovableVerticesInArea(const FRECT& area, std::vector<int>& lines,
                                  std::vector<std::vector<int>>& vertices);
  int FindVerticesInArea(const FRECT& area, std::vector<int>& lines,
                         std::vector<std::vector<int>>& vertices);
  int FindVerticesAlongPath(int n, const FPOINT* path, std::vector<int>& lines,
                            std::vector<std::vector<int>>& vertices);
  int SnapToNodeOrLine(const FPOINT& point, FPOINT& snapped, int& line, int& index,
                       bool selectedFirst) override;
  int FindLinesAtPoint(const FPOINT& point, FPOINT& snapped, std::vector<int>& lines,
                       std::vector<int>& indexes, std::vector<int>& codes) override;
  int FindNodeLineEnd(const FPOINT& point, FPOINT& position, int& line, int& vertex) override;
  bool NearestSelectedVertex(const FPOINT& point, FPOINT& position) override;
  bool GetLineVertex(int line, int index, FPOINT& position) const override;
  // The device test of polygon containment: 1 when device point lies inside polygon at the
  // layer's current transform (rings that shrink below 4 device points contain nothing).
  int IsPointInPolygon(const POINT& point, const GenPolygon& polygon) const;
  // True when the line is left out because it (in a polygon layer: the polygon that uses
  // it) is in no colour class while unclassified objects are hidden.
  bool IsClassHidden(int line) const;

  // --- Polygon geometry (GenPolygonGeometry.cpp) -----------------------------------------
  // Places the polygon's label point inside its largest region.
  void MakePolygonLabelPoint(int polygon);
  // 1 when point lies inside region (0-based) of the polygon, whose outer ring is at
  // position firstLine of the line list; outside its holes.
  int IsInsideRegion(const FPOINT& point, const GenPolygon& polygon, int firstLine,
                     int region) const;
  // The cut line of a polygon split: the part of drawn between its two contacts with the
  // ring line; true when it runs inside the ring and not along one of its edges.
  bool makeSplitPolArc(const GenLine& drawn, const FPOINT contacts[2], int ringLine,
                       std::vector<FPOINT>& cut);
  // Splits the one-ring polygon along cut (from contacts[0] to contacts[1]) into itself
  // and a new polygon with its own ring line and attribute record, writing into the undo
  // group the caller opened. True when split.
  bool splitPolExec(int polygon, const std::vector<FPOINT>& cut, const FPOINT contacts[2]);
  // kOnFirstVertex ... kOnSegment of point on line (kOnNothing for a bad line).
  int LocateOnLine(const FPOINT& point, int line, int& index);
  // The contact points of two lines (IntersectPolylines); their number.
  int IntersectLines(int first, int second, std::vector<FPOINT>& out, int mode) const;
  // The lowest-numbered live polygon whose line list holds line; 0 when none.
  int FindPolygonUsingLine(int line) const override;
  // The largest user id of the layer's kind, deleted records included; 0 for texts.
  int GetMaxObjectId() const;

  // --- Object edits (GenEdit.cpp) ---------------------------------------------------------
  // Each edit opens one undo group named after it (see GenUndo for the protocol) and leaves
  // redrawing, the edit count and the title to its caller; none looks at the read-only
  // flag. An edit whose records cannot all be had (array growth, undo room) is refused after
  // the memory message, with the layer unchanged. Edits of the selection do nothing without
  // one. New objects get GetMaxObjectId() + 1 as id (texts 0) and a new attribute record
  // dated today; a form cancelled takes the new object back without an undo group.
  int AddPoint(const FPOINT& point, const std::string* imageFile) override;
  int AddLine(int n, const FPOINT* points) override;
  // points is the ring, closed (first point repeated last).
  int AddPolygon(int n, const FPOINT* points) override;
  int AddText(const FPOINT& anchor) override;
  void DeleteSelected(bool openGroup) override;
  // Copies keep the ids and the selection; the originals become normal.
  void DuplicateSelected(double dx, double dy) override;
  void MoveSelected(double dx, double dy) override;
  // Scale and rotate work in the unrounded device space of the layer's own transform, so
  // that the figure keeps its shape on the screen; nothing happens without a transform. A
  // positive angle (radians) turns clockwise on the screen; texts keep their anchor and
  // only turn (their angle falls by the angle in tenths of a degree); scaling leaves a text
  // layer alone.
  void ScaleSelected(const FPOINT& centre, double fx, double fy) override;
  void RotateSelected(const FPOINT& centre, double radians) override;
  // The form of one object; true when it was confirmed (and the change recorded).
  bool ChangePointAttributes(int index) override;
  bool ChangeLineAttributes(int index) override;
  bool ChangePolygonAttributes(int index) override;
  bool ChangeTextAttributes(int index) override;
  // Attribute field 5 of point index; false for an index outside the attribute records.
  bool SetPointImageFile(int index, const std::string& path);

  // --- Photo points (GenPhotoPoints.cpp) -------------------------------------------------
  // A point whose image-file attribute names a photo, by kind: kPhotoWithoutPosition, an
  // image the raster reader takes whose Exif holds no readable GPS position;
  // kPhotoGeotagged, a JPEG with a GPS position; kPhotoMoved, such a JPEG whose point lies
  // more than kPhotoMovedDegrees away from it (the point's position folded as the writers
  // fold it, compared with the photo's signed position). False for a deleted point or an
  // empty image-file field.
  bool IsPhotoPoint(int kind, int index) const;
  // True when this point layer has a live point of the kind; false for other layers,
  // without reading a file.
  bool HasPhotoPoints(int kind) const;
  // The points of the kind in index order, with positions in degrees (a Web Mercator layer's
  // converted); empty for other layers.
  void CollectPhotoPoints(std::vector<PhotoPointRow>& rows, int kind) const;
  // New points for geotagged photos, one undo group "点の追加": point i at positions[i] with
  // colour and symbols[i], its attributes mapped from rows[i] (mapping entries 0-8), and,
  // when the photo table can be joined, a joined row {the point's id, rows[i]}. No table
  // joined: the photo table (header, path) becomes the joined table. One with the same
  // header takes the rows. Another one: the question whether to unjoin it and join the
  // photo table instead; No adds the points without rows. The joined table counts as
  // changed when rows were added, so that it is offered for saving.
  void AddPhotoPoints(const std::vector<FPOINT>& positions, std::uint32_t colour,
                      const std::vector<std::int32_t>& symbols, const std::vector<std::string>& header,
                      const std::vector<std::vector<std::string>>& rows, const AttributeMapping& mapping,
                      const std::string& tablePath);
  // Appends copies of the selected objects of source (same geometry kind; nothing
  // otherwise), ids and states included, polygons with copies of their boundary lines.
  // With a group name the copies are recorded under that group; without, not at all.
  void CopySelectedFrom(const Gen& source, const std::string* groupName);
  // Polygon deletion inside an open group: snapshots of the polygon and its boundary lines,
  // the lines deleted, the polygon's lists freed and the polygon deleted.
  void DeletePolygon(int polygon);

  // --- Vertex edits (GenVertexEdit.cpp) ----------------------------------------------------
  // Single vertices of lines: a line layer's lines or a polygon layer's boundary lines,
  // whose last vertex repeats vertex 0 (moving or deleting vertex 0 keeps the ring closed;
  // the closing vertex is never addressed on its own). A changed line is snapshot before
  // and marked after, gets its box and (line layers) its length again, and the polygon
  // that uses it follows (box, label point, area and perimeter). rects receives each
  // changed line's box before and after. A change of a first or last vertex rebuilds the
  // node table; other lines that ended there stay where they are.
  // InsertVertex and MoveVertex write into the group their caller opened; false when the
  // line or index does not name a vertex (or segment) of a live line, nothing changed.
  bool InsertVertex(const FPOINT& point, int line, int after, std::vector<FRECT>& rects);
  bool MoveVertex(const FPOINT& point, int line, int vertex, std::vector<FRECT>& rects);
  // The vertex nearest to point (16 pixels) under the group "補間点の削除": with all, every
  // vertex at that distance (none at all when one is on a triangle ring), else the first.
  // The number deleted (0: nothing found, no group); lines receives the line of each.
  int DeleteVertex(const FPOINT& point, std::vector<int>& lines, std::vector<FRECT>& rects,
                   bool all);
  // The listed vertices (ascending per line) under "補間点の一括削除", from the highest
  // down, never below two vertices (a line) or a triangle (a ring). The group is opened only
  // when a line will change; the number of lines changed.
  int DeleteVerticesInArea(const std::vector<int>& lines,
                           const std::vector<std::vector<int>>& vertices,
                           std::vector<FRECT>& rects);
  // The listed vertices moved by (dx, dy) under "補間点の一括移動" (nothing listed: no
  // group). Only the listed ones move.
  void MoveVerticesInArea(double dx, double dy, const std::vector<int>& lines,
                          const std::vector<std::vector<int>>& vertices,
                          std::vector<FRECT>& rects);
  // Drops vertices equal to their predecessor and spikes there and back (P, Q, P becomes
  // P), writing no undo record (the caller snapshot the line in its group). Refused, with
  // the line unchanged, when the result would be a line of fewer than two vertices or a
  // ring of fewer than three distinct points: false then.
  bool RemoveRepeatedVertices(int line);
  // Undoes the group just written and leaves no redo behind: an edit that turned out to be
  // refused halfway takes back what it did.
  void RollBackLastGroup();
  // --- Line operations (GenLineOps.cpp) ------------------------------------------------------
  // Whole-line edits of a line layer, each under its own undo group; like the object edits
  // they leave redrawing, the edit count and the title to the caller.
  // Reverses the vertex order of every selected line (group "線の反転"); the node table
  // follows, so that its start and end entries stay true.
  void ReverseLine();
  // Splits the line under point: a vertex within 16 pixels (of a selected line first),
  // else the nearest segment within 16 pixels (group "線の分割"). rect receives the line's
  // box before the split. The line's index; 0 when nothing lay there or the point was an
  // end vertex (after "端点では分割できません。").
  int SplitLine(const FPOINT& point, FRECT& rect);
  // Splits line at vertex index (both parts keep it) or, with a split point, inside
  // segment index (both parts take the point), writing into the open group. The new
  // line's index; 0 when the index does not split the line or memory failed.
  int SplitLineAt(int line, int index, const FPOINT* splitPoint);
  // Joins the two selected lines at the one or two selected nodes (group "線の結合"): the
  // lower-numbered line keeps its id, styles and attributes and takes the joined vertices;
  // the other is deleted. False when the selection does not make a join.
  bool JoinLines(std::vector<FRECT>& rects, int& kept, int& removed);
  // Extends (end 1 start, 2 end) of line up to target or trims it there, whichever of the
  // ray's hit and the crossing lies nearer to onTarget (a tie trims), writing into the open
  // group. False when the line did not change (rect then untouched).
  bool ExtendOrTrimLine(FRECT& rect, int line, int end, int target, const FPOINT& onTarget);
  // ExtendOrTrimLine for every listed line under one group "線の延長・トリム"; the group is
  // taken back, and redo kept, when no line changed. True when one did.
  bool ExtendTrimLines(const std::vector<int>& lines, const std::vector<int>& ends, int target,
                       const FPOINT& onTarget, std::vector<FRECT>& rects);

  // --- Object clipboard (GenClipboard.cpp) ---------------------------------------------------
  // The private format of the layer's objects: "GEN_PNT", "GEN_ARC", "GEN_POL", "GEN_TXT",
  // with "_MER" for a Web Mercator layer; empty for other kinds.
  std::string ClipboardFormat() const override;
  // The image of the selected objects on the clipboard; false after the message.
  bool CopyToClipboard() override;
  // Appends the clipboard's objects under the group "貼り付け" (opened only once the block
  // has been read whole); the number of objects of the layer's kind appended (a polygon's
  // boundary lines not counted), 0 when nothing was (after the message for a missing or
  // malformed block).
  int Paste(std::vector<FRECT>& rects) override;

  // --- Record clipboard of the list windows (GenRecordClipboard.cpp) ----------------------
  // "GEN_ATR": the layer's geometry kind, the row's user id and four style values, then the
  // nine texts of the row's object, each ended by a zero byte (CP932). False after the
  // message when the clipboard would not take it.
  bool CopyRecordToClipboard(const AttrListRow& row) const;
  // The clipboard's "GEN_ATR" record given to the objects of rows under the undo group
  // "属性情報の変更": the nine texts always, the style values when the record comes from a
  // layer of the same geometry kind, never the user id. True when a row was changed; the
  // warning, and false, when the clipboard holds no such record.
  bool PasteRecordFromClipboard(const std::vector<AttrListRow>& rows);

  // --- Object lists, list rows, extents (GenObjectLists.cpp) ------------------------------
  int GetSelectedIndices(std::vector<int>& indexes) const override;
  int ListLiveObjects(std::vector<int>& indexes) const override;
  int FindObjectsById(int id, std::vector<int>& indexes) const;
  int GetSelectedIds(std::vector<int>& ids) const;
  int GetSelectedKeywords(std::vector<std::string>& keywords) const;
  bool GetSelectionExtent(FRECT& extent) const override;
  // The box form of the object geometry: false when index lies outside 1 to the count; a
  // layer of no known kind answers true and writes nothing.
  bool GetObjectBox(FRECT& box, int index) const override;
  void CollectObjectRects(std::vector<FRECT>& rects, int state) const override;
  // The outline of the selection the transform tools drag: per part a header point
  // (points: index and symbol; lines and rings: kOutlinePartMarker and the line style or 1)
  // and then its positions; texts have no header.
  void CollectSelectedGeometry(std::vector<FPOINT>& points) const override;
  // The positions of the listed vertices, line by line.
  void CollectLineVertices(const std::vector<int>& lines,
                           const std::vector<std::vector<int>>& vertexLists,
                           std::vector<FPOINT>& points) const override;
  void CollectListRows(std::vector<AttrListRow>& rows, bool selectedOnly) const;
  // Selects every live object of the layer's kind whose attributes meet the set (string
  // rows over the nine attribute texts; numeric rows also over the user id, styles and
  // measures); polygons with their boundary lines. Nothing is deselected. The count found.
  // Objects hidden by their colour class are passed over.
  int SelectByTextCondition(const SearchConditionSet& set) override;
  int SelectByNumericCondition(const SearchConditionSet& set) override;
  // The keyword search over candidates (points, lines, polygons: the user id when bit 0
  // is set, and the chosen texts; text layers: the text of each text object).
  int SelectByKeyword(const SearchCondition& request, const std::vector<int>& candidates) override;
  // Selects the objects whose registration or update date lies between the two dates.
  int SelectByDate(const SearchCondition& request) override;
  // The condition rows over the joined CSV table (item i is the row's field i): the
  // selection is cleared, each row of a live object not hidden by its colour class is
  // tested, and a matching row selects its objects. found receives the table positions of
  // the matching rows. Unless the set is quiet, "%s レイヤは非表示です。" for a layer that
  // cannot be selected now and "該当するデータが見つかりませんでした。" when nothing matched.
  // The count of objects selected, once per matching row.
  int SearchJoinedCsv(const SearchConditionSet& set, std::vector<int>* found = nullptr);
  // Select every live object of the layer's kind with that user id, or with that keyword
  // attribute (bytes compared exactly); polygons with their boundary lines. The count.
  int SelectById(int id);
  int SelectByKeyText(std::string_view text);
  // The objects a joined row belongs to (by keyword attribute when the table is joined by
  // key text, else by user id): selected (their indexes into out, when given), or, when
  // selected, marked. The count changed.
  int SelectByCsvRow(std::int32_t id, std::string_view key, std::vector<int>* out = nullptr);
  int DeselectByCsvRow(std::int32_t id, std::string_view key);
  // True when joined field column holds at least one number and no text that is not one
  // (blanks ignored), so that the lists sort it as numbers.
  bool IsNumericCsvColumn(int column) const;
  // Column values of a list row by the list numbering (0 user id, 1-9 or 1-12 attributes,
  // then styles and measures). Joined columns are the data columns of the row joined to the
  // row's object (none without one); a shapefile-backed layer reads its dBase record.
  virtual double GetColumnNumber(bool joined, int column, const AttrListRow& row) const;
  virtual std::optional<std::string> GetColumnText(bool joined, int column,
                                                   const AttrListRow& row) const;
  // The text of a column of the standard layout; none for -1.
  std::optional<std::string> FormatListColumn(int column, const AttrListRow& row) const;
  void GetColumnRange(bool joined, int column, double& min, double& max) const override;
  void ListColumnValues(bool joined, int column, int second, std::vector<ColumnValueEntry>& entries,
                        std::vector<std::uint32_t>& colours) const override;
  // Distinct texts of attribute field (0-based) for dividing the layer.
  void ListColumnValues2(bool joined, int field, std::vector<ColumnValueEntry>& entries) const;
  // Reads the row's user id and style values again from its object.
  void GetObjectStyle(AttrListRow& row) const;
  double GetSelectedLengthTotal() const;
  // -1 as soon as a selected polygon's area could not be measured.
  double GetSelectedAreaTotal() const;
  const GenText* FindFirstSelectedText() const;
  // 1-based position of index among the live objects of the layer's kind; 0 when deleted,
  // out of range or in a text layer.
  int GetLiveOrdinal(int index) const;

 protected:
  // The geometry of a loaded shapefile layer as this layer's objects (all other fields
  // zero), polygons with their rings as lines and their label points; the shapefile
  // record number of every object in order into recordIds. As CopyFromShapefile.
  ResultCode CopyShapefileGeometry(const Shp& shp, const ShapefileProgress& progress,
                                   std::vector<int>& recordIds);

 private:
  // The display filter of the hit tests, read from the drawer once per query.
  struct DisplayFilter {
    bool hideUnclassified = false;
    bool selectedOnly = false;
  };
  DisplayFilter CurrentDisplayFilter() const;
  bool PassesDisplayFilter(const DisplayFilter& filter, int kind, int index) const;
  // The searches skip what the colour classes hide, whatever the selected-only switch says.
  DisplayFilter ClassFilter() const;
  // Lines that pass the state filter (deleted, and excluded when skipExcluded), the box
  // test against the search rectangle and, when filtered, the display filter.
  bool IsLineCandidate(const DisplayFilter* filter, int line, bool skipExcluded) const;
  // The device point of a map point (rounded through the layer's transform).
  POINT ToDevice(const FPOINT& p) const;
  // The search rectangle of a path: the bounding box of its points.
  void SetPathRect(int n, const FPOINT* path);
  // Region containment of a polygon with its own line list (see IsInsideRegion).
  bool IsInsideRegionOf(const FPOINT& point, const GenPolygon& polygon, int firstLine,
                        int rings) const;
  // True when point lies within tolerance of any of the polygon's rings.
  bool LiesOnRing(const FPOINT& point, const GenPolygon& polygon, double tolerance) const;
  // Collects vertices of lines inside a test, into per-line lists.
  template <typename Inside>
  int CollectVertexLists(bool closingIncluded, int fewestVertices, Inside inside,
                         std::vector<int>& lines, std::vector<std::vector<int>>& vertices);

  // Applies convert to every coordinate of every record (deleted ones too), then
  // recomputes the line, polygon and layer extents.
  template <typename Convert>
  void ConvertAllCoordinates(Convert convert);
  // Applies visit(kept, current) to every coordinate, kept being the record's slot in
  // keptDegrees_ (nullptr where the record or its vertex count is not the one kept).
  template <typename Visit>
  void VisitKeptCoordinates(Visit visit);

  // The degrees a layer held before it was shown in Web Mercator, per record. The metres
  // cannot always give back the exact degrees they came from; a coordinate still at the
  // metres its kept degrees give (unedited) goes back to those degrees, so that saving an
  // unedited layer writes the coordinates it was read with.
  struct KeptDegrees {
    std::vector<std::vector<FPOINT>> lines;
    std::vector<FPOINT> nodes, points, texts, labels;
  };
  std::optional<KeptDegrees> keptDegrees_;
  // Edits: the attribute record of a new object at index (the placeholder record 0
  // first when the list is empty); a new record's texts; the record taken back after a
  // cancelled form; the form's values written back.
  void PlaceAttributeRecord(int index, GENATR record);
  GENATR NewAttributeRecord() const;
  void TakeBackLastObject(int kind);
  void ApplyForm(const struct ObjectFormEdit& edit);
  // The form of an object just added, over its new record: on Cancel the object goes again
  // (false), on OK the form's values are written back.
  bool RunNewObjectForm(struct ObjectFormEdit& edit, GENATR record);
  // The undo group of an added object: its created marker and its record's.
  void MarkNewObject(GenUndo& undo, const char* group, int createdMarker, int index);
  // The selected objects of a layer whose kind can be edited: the kind's slot in the tables
  // of undo names, -1 (selected left empty) when the kind has none or nothing is selected.
  int SelectedForEdit(std::vector<int>& selected) const;
  // Room for n more objects of kind, and for newLines more lines of polygon rings.
  bool ReserveObjects(int kind, int n, int newLines);
  bool RunChangeForm(int kind, int index, const char* group);
  // The shared walk of move, scale and rotate: every selected object snapshot, its
  // coordinates mapped, measures and boxes renewed, marked. turnTexts: texts keep their
  // anchor and their angle falls by textTurn.
  template <typename Map>
  void TransformSelected(const char* const names[4], Map map, bool turnTexts, int textTurn);
  // The state of record index of kind (1, 2, 3, 4, 5), or nullptr when there is none.
  std::int32_t* StateOf(int kind, int index);

  int lineCount_ = 0;
  int nodeCount_ = 0;
  int polygonCount_ = 0;
  int pointCount_ = 0;
  int textCount_ = 0;
  int lineCapacity_ = 0;
  int nodeCapacity_ = 0;
  int polygonCapacity_ = 0;
  int pointCapacity_ = 0;
  int textCapacity_ = 0;
  std::vector<GenNode> nodes_;
  std::vector<GenLine> lines_;
  std::vector<GenPolygon> polygons_;
  std::vector<GenPoint> points_;
  std::vector<GenText> texts_;
  std::vector<GENATR> attributes_;
  // Scratch of the device polygon test, kept between calls so that clicks allocate once.
  mutable std::vector<POINT> ringBuffer_;
  JoinedCsvTable joinedCsv_;
};

// The private clipboard format of a user layer's objects by its kind of layer (shapefile-
// backed or not), geometry kind and coordinates: "GEN_PNT", "GENEX_POL_MER" ...; empty
// where there is none (other kinds, texts of a shapefile-backed layer).
std::string ObjectClipboardFormat(bool shapefileBacked, int kind, bool webMercator);

// The header x of a line or ring part of the selection outline.
inline constexpr double kOutlinePartMarker = -999999999.0;

// Brings a user layer just read from its file into degrees on JGD2011: a UTM layer
// through its UTM zone; a plane rectangular layer, or one whose extent cannot be
// longitude and latitude, through its plane zone (asked for when missing; datum JGD2011
// when unset) and then, on the Tokyo datum, to JGD2011. False, after the message that
// the loading of the file was abandoned, when a conversion failed, and after a message
// naming the object when a coordinate is not a longitude and latitude afterwards (a plane
// or UTM coordinate outside its projection's domain); the caller drops the layer.
bool ConvertOpenedUserLayer(Gen& layer);

// The index (of the layer's kind) of the first object with a coordinate that is not a
// finite longitude and latitude in degrees (-180 to 180, -90 to 90); 0 when there is none.
int FirstObjectOutsideDegrees(const Gen& layer);
// The index of the first object with a coordinate that is not a finite number; 0 when none.
int FirstObjectNotFinite(const Gen& layer);
// True, after a message naming the object, when a coordinate of layer is not a finite
// number: a file holding one could not be read again, so the writers refuse the save.
bool RefuseSavingNonFinite(const Gen& layer);

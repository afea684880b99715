// The edits of whole objects of the user layer: adding through the form, deleting,
// duplicating, moving, scaling, rotating, attribute changes and copies from another layer.
// Every edit records itself in the layer's undo stack as GenUndo describes: a snapshot
// before a record changes or goes, a marker after a record is created or changed.
#include <cmath>
#include <numbers>
#include <utility>

#include "common/CoordinateCodes.h"
#include "common/DateTime.h"
#include "common/PointArray.h"
#include "common/ProjDistance.h"
#include "layers/Gen.h"
#include "layers/GenUndo.h"
#include "layers/ObjectForms.h"

namespace {

// Undo group names by the layer's kind: point, line, polygon, text.
constexpr const char* kAddNames[4] = {"点の追加", "線の追加", "面の追加", "注記の追加"};
constexpr const char* kDeleteNames[4] = {"点の削除", "線の削除", "面の削除", "注記の削除"};
constexpr const char* kCopyNames[4] = {"点のコピー", "線のコピー", "面のコピー", "注記のコピー"};
constexpr const char* kMoveNames[4] = {"点の移動", "線の移動", "面の移動", "注記の移動"};
// Texts have no scaling: the null name makes TransformSelected return before it reserves or
// records anything.
constexpr const char* kScaleNames[4] = {"点の拡大・縮小", "線の拡大・縮小", "面の拡大・縮小", nullptr};
constexpr const char* kRotateNames[4] = {"点の回転", "線の回転", "面の回転", "注記の回転"};
constexpr const char* kChangeNames[4] = {"点の属性情報の変更", "線の属性情報の変更",
                                         "面の属性情報の変更", "注記の属性情報の変更"};

// The position of a kind in the name tables; -1 for a kind without edits.
int NameSlot(int kind) {
  // The slots must follow the order of the name tables above, since the result is used directly as
  // an index into them.
  switch (kind) {
    case kKindPoint: return 0;
    case kKindLine: return 1;
    case kKindPolygon: return 2;
    case kKindText: return 3;
    default: return -1;
  }
}

void Displace(FPOINT& p, double dx, double dy) {
  p.x += dx;
  p.y += dy;
}

ObjectFormEdit FormEdit(int kind, int index, bool added) {
  ObjectFormEdit edit;
  edit.kind = kind;
  edit.index = index;
  edit.added = added;
  return edit;
}

// Half away from zero, as the text angles of the rotation are rounded.
int RoundHalfAway(double v) { return static_cast<int>(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)); }

}  // namespace

// --- New objects ---------------------------------------------------------------------------

GENATR Gen::NewAttributeRecord() const {
  GENATR record;
  record.fields[kAttrRegistrationDate] = FormatDateYmd(Forms().Now());
  return record;
}

// Keeps row i of attributes_ belonging to object i, with row 0 as the header. For index 5 and
// three rows present, the list grows to five, leaving rows 3 and 4 blank, and the record becomes
// row 5. A row already present at the index is overwritten.
void Gen::PlaceAttributeRecord(int index, GENATR record) {
  if (attributes_.empty()) attributes_.emplace_back();
  const std::size_t at = static_cast<std::size_t>(index);
  if (attributes_.size() < at) attributes_.resize(at);
  if (attributes_.size() == at) {
    attributes_.push_back(std::move(record));
  } else {
    attributes_[at] = std::move(record);
  }
}

// Reverses the append of a new object whose form was cancelled. Nothing has been written to the
// undo stack at that point, so clearing the last slot, its attribute row and the count is enough.
void Gen::TakeBackLastObject(int kind) {
  int* count = nullptr;
  switch (kind) {
    case kKindPoint: count = &pointCount_; points_[static_cast<std::size_t>(pointCount_)] = GenPoint{}; break;
    case kKindLine: count = &lineCount_; lines_[static_cast<std::size_t>(lineCount_)] = GenLine{}; break;
    case kKindPolygon: count = &polygonCount_; polygons_[static_cast<std::size_t>(polygonCount_)] = GenPolygon{}; break;
    case kKindText: count = &textCount_; texts_[static_cast<std::size_t>(textCount_)] = GenText{}; break;
    default: return;
  }
  // The row is removed when it is the last one and belongs to this object. Four objects and the
  // header make five rows, so the test is 5 == 4 + 1; it has to come before the count goes down.
  if (static_cast<int>(attributes_.size()) == *count + 1) attributes_.pop_back();
  --*count;
}

// The object and its attribute row are already in the layer while the form runs. Cancelling takes
// both out again; accepting copies the form's values into them. Undo markers come later, from the
// caller, so a cancelled form leaves no undo step.
bool Gen::RunNewObjectForm(ObjectFormEdit& edit, GENATR record) {
  edit.attributes = std::move(record);
  if (!Forms().Run(*this, edit)) {
    TakeBackLastObject(edit.kind);
    return false;
  }
  ApplyForm(edit);
  return true;
}

// A new object has no earlier state, so it gets markers and no snapshot. The group stays open for
// the caller, which adds further markers to the same undo step, such as the one for a polygon's
// ring line. Room must have been reserved beforehand.
void Gen::MarkNewObject(GenUndo& undo, const char* group, int createdMarker, int index) {
  undo.BeginGroup(group, true);
  undo.AddMarker(createdMarker, index);
  undo.AddMarker(kUndoAttributeCreated, index);
}

// Copies the values a form can change and leaves the rest of the record alone: state, vertices,
// extents and lengths stay. For a text neither id nor position is taken over; its wording travels
// in the attribute fields.
void Gen::ApplyForm(const ObjectFormEdit& edit) {
  const int i = edit.index;
  switch (edit.kind) {
    case kKindPoint: {
      GenPoint& p = points_[static_cast<std::size_t>(i)];
      p.id = edit.point.id;
      p.colour = edit.point.colour;
      p.symbol = edit.point.symbol;
      break;
    }
    case kKindLine: {
      GenLine& l = lines_[static_cast<std::size_t>(i)];
      l.id = edit.line.id;
      l.colour = edit.line.colour;
      l.lineStyle = edit.line.lineStyle;
      break;
    }
    case kKindPolygon: {
      // The boundary lines keep their own colour and style values.
      GenPolygon& p = polygons_[static_cast<std::size_t>(i)];
      p.id = edit.polygon.id;
      p.fillColour = edit.polygon.fillColour;
      p.fillCode = edit.polygon.fillCode;
      p.boundaryColour = edit.polygon.boundaryColour;
      p.boundaryStyle = edit.polygon.boundaryStyle;
      break;
    }
    case kKindText: {
      GenText& t = texts_[static_cast<std::size_t>(i)];
      const GenText& f = edit.text;
      t.textColour = f.textColour;
      t.backgroundColour = f.backgroundColour;
      t.backgroundMode = f.backgroundMode;
      t.vertical = f.vertical;
      t.groundSize = f.groundSize;
      t.faceName = f.faceName;
      t.pixelHeight = f.pixelHeight;
      t.weight = f.weight;
      t.angle = f.angle;
      t.italic = f.italic;
      t.horizontalPlacement = f.horizontalPlacement;
      t.verticalPlacement = f.verticalPlacement;
      break;
    }
    default: return;
  }
  // The fields are replaced but the row's own state is kept. An object without a row takes its
  // style values and nothing more.
  if (GENATR* record = GetAttributes(i)) record->fields = edit.attributes.fields;
}

// Appends the point with the current drawing settings, lets the user edit it in the form and
// records it for undo once accepted. The result is the new index; 0 covers a layer of another
// kind, lack of room and a cancelled form.
int Gen::AddPoint(const FPOINT& point, const std::string* imageFile) {
  if (GeometryKind() != kKindPoint) return 0;
  GenUndo& undo = Undo();
  // Room for up to three markers: the point, its attributes and its table record. It is secured
  // before the form opens, so that accepted input is not lost for want of undo space.
  if (!ReservePoints(1) || !undo.Reserve(3 * kUndoHeaderSize)) return 0;
  const DrawSetting settings = GetDrawSettings();
  GenPoint p;
  p.id = GetMaxObjectId() + 1;
  p.x = point.x;
  p.y = point.y;
  p.colour = settings.pointColor;
  p.symbol = settings.pointMark;
  const int index = AppendPoint(p);
  if (index == 0) return 0;
  GENATR record = NewAttributeRecord();
  if (imageFile != nullptr) record.fields[kAttrImageFile] = *imageFile;
  // The row must exist before the form runs: ApplyForm writes into it, and TakeBackLastObject
  // removes it on cancel. It is copied here because the form needs the same record below.
  PlaceAttributeRecord(index, record);

  ObjectFormEdit edit = FormEdit(kKindPoint, index, true);
  edit.point = p;
  if (!RunNewObjectForm(edit, std::move(record))) return 0;
  const GenPoint& added = points_[static_cast<std::size_t>(index)];
  // What the user chose in the form becomes the default for the next point. The settings are
  // written when a value differs, and before GiveClassStyle, so that nothing it does to the object
  // finds its way into the defaults.
  if (added.colour != settings.pointColor || added.symbol != settings.pointMark) {
    DrawSetting next = settings;
    next.pointColor = added.colour;
    next.pointMark = added.symbol;
    SetDrawSettings(next);
  }
  GiveClassStyle(index);
  MarkNewObject(undo, kAddNames[0], kUndoPointCreated, index);
  // A shapefile-backed layer gives every new object a record of its table.
  if (HasDbf() && PrepareDbf(nullptr) > 0) undo.AddMarker(kUndoRecordBlockChanged, index);
  return index;
}

// The line goes through the form without vertices; they are put in after it has been accepted, so
// cancelling has just an empty record to take back. Fewer than two points are refused at once.
int Gen::AddLine(int n, const FPOINT* points) {
  if (GeometryKind() != kKindLine || n < 2 || points == nullptr) return 0;
  GenUndo& undo = Undo();
  if (!ReserveLines(1) || !undo.Reserve(3 * kUndoHeaderSize)) return 0;
  const DrawSetting settings = GetDrawSettings();
  GenLine line;
  line.id = GetMaxObjectId() + 1;
  line.colour = settings.lineColor;
  line.lineStyle = settings.lineStyle;
  const int index = AppendLine(line);
  if (index == 0) return 0;
  GENATR record = NewAttributeRecord();
  // The road layout keeps no registration date.
  if (AttributeLayout() != kAttributeLayoutStandard) record.fields[kAttrRegistrationDate].clear();
  PlaceAttributeRecord(index, record);

  ObjectFormEdit edit = FormEdit(kKindLine, index, true);
  edit.line = line;
  if (!RunNewObjectForm(edit, std::move(record))) return 0;
  GenLine& added = lines_[static_cast<std::size_t>(index)];
  added.points.assign(points, points + n);
  // Extent and length are derived from the vertices, so both follow the assignment above. The
  // length is told whether the coordinates are Web Mercator.
  added.RenewExtent();
  added.length = PolylineLength(points, n, CoordinateKind() == kCoordWebMercator);
  if (added.colour != settings.lineColor || added.lineStyle != settings.lineStyle) {
    DrawSetting next = settings;
    next.lineColor = added.colour;
    next.lineStyle = added.lineStyle;
    SetDrawSettings(next);
  }
  GiveClassStyle(index);
  MarkNewObject(undo, kAddNames[1], kUndoLineCreated, index);
  if (HasDbf() && PrepareDbf(nullptr) > 0) undo.AddMarker(kUndoRecordBlockChanged, index);
  // Nodes are rebuilt last, when the new line has its vertices.
  BuildNodes();
  return index;
}

// A polygon does not hold vertices itself: it refers to line records. The polygon is appended and
// edited first, and its ring becomes a line once the form is accepted, so a cancelled form leaves
// no stray line behind.
int Gen::AddPolygon(int n, const FPOINT* points) {
  if (GeometryKind() != kKindPolygon || n < 3 || points == nullptr) return 0;
  GenUndo& undo = Undo();
  // Two arrays grow, one by the polygon and one by its ring. The four undo headers are for the
  // polygon, its attributes, the ring line and the table record.
  if (!ReservePolygons(1) || !ReserveLines(1) || !undo.Reserve(4 * kUndoHeaderSize)) return 0;
  const DrawSetting settings = GetDrawSettings();
  GenPolygon polygon;
  polygon.id = GetMaxObjectId() + 1;
  polygon.fillColour = settings.fillColor;
  polygon.fillCode = settings.brush;
  polygon.boundaryColour = settings.borderColor;
  polygon.boundaryStyle = settings.borderStyle;
  const int index = AppendPolygon(polygon);
  if (index == 0) return 0;
  GENATR record = NewAttributeRecord();
  PlaceAttributeRecord(index, record);

  ObjectFormEdit edit = FormEdit(kKindPolygon, index, true);
  edit.polygon = polygon;
  if (!RunNewObjectForm(edit, std::move(record))) return 0;
  GenLine ring;
  // Id, colour and style are read back from the polygon after the form, so the ring starts with
  // what the user chose. Later changes through ApplyForm do not reach it.
  ring.id = polygons_[static_cast<std::size_t>(index)].id;
  ring.colour = polygons_[static_cast<std::size_t>(index)].boundaryColour;
  ring.lineStyle = polygons_[static_cast<std::size_t>(index)].boundaryStyle;
  ring.points.assign(points, points + n);
  ring.RenewExtent();
  const int line = AppendLine(std::move(ring));
  BuildNodes();
  GenPolygon& added = polygons_[static_cast<std::size_t>(index)];
  added.lines = {line};
  // One region made of one ring. The entries of ringsPerRegion add up to the number of lines, here
  // 1.
  added.ringsPerRegion = {1};
  added.extent = lines_[static_cast<std::size_t>(line)].extent;
  // The label point and the measures are worked out from the polygon's rings, so the ring has to
  // be linked to it first.
  MakePolygonLabelPoint(index);
  UpdatePolygonMeasures(index);
  if (added.fillColour != settings.fillColor || added.fillCode != settings.brush ||
      added.boundaryColour != settings.borderColor || added.boundaryStyle != settings.borderStyle) {
    DrawSetting next = settings;
    next.fillColor = added.fillColour;
    next.brush = added.fillCode;
    next.borderColor = added.boundaryColour;
    next.borderStyle = added.boundaryStyle;
    SetDrawSettings(next);
  }
  GiveClassStyle(index);
  MarkNewObject(undo, kAddNames[2], kUndoPolygonCreated, index);
  // Goes into the group opened by MarkNewObject, so one undo takes away the polygon and its ring
  // together.
  undo.AddMarker(kUndoLineCreated, line);
  if (HasDbf() && PrepareDbf(nullptr) > 0) undo.AddMarker(kUndoRecordBlockChanged, index);
  return index;
}

// Follows the same path as AddPoint, with the font, colours and placement of the label style as
// starting values. No class style is given and no table record is made for a text.
int Gen::AddText(const FPOINT& anchor) {
  if (GeometryKind() != kKindText) return 0;
  GenUndo& undo = Undo();
  if (!ReserveTexts(1) || !undo.Reserve(3 * kUndoHeaderSize)) return 0;
  const DrawSetting settings = GetDrawSettings();
  const FontInfo& style = settings.labelStyle;
  GenText text;  // texts carry id 0
  text.x = anchor.x;
  text.y = anchor.y;
  text.textColour = style.textColor;
  text.backgroundColour = style.backColor;
  text.backgroundMode = style.backMode;
  text.faceName = style.font.faceName;
  text.pixelHeight = style.font.height;
  text.weight = style.font.weight;
  text.italic = style.font.italic;
  text.horizontalPlacement = style.horzPlace;
  text.verticalPlacement = style.vertPlace;
  text.groundSize = settings.newTextSize;
  text.vertical = settings.newTextVertical;
  const int index = AppendText(text);
  if (index == 0) return 0;
  GENATR record;  // a text keeps no registration date; field 0 is the text itself
  PlaceAttributeRecord(index, record);

  ObjectFormEdit edit = FormEdit(kKindText, index, true);
  edit.text = text;
  if (!RunNewObjectForm(edit, std::move(record))) return 0;
  GenText& added = texts_[static_cast<std::size_t>(index)];
  added.x = anchor.x;
  added.y = anchor.y;
  // All style values are carried over and the result is compared with the old settings as a whole,
  // so an unchanged form writes nothing. The angle is not among them: a turned text does not turn
  // the next one.
  DrawSetting next = settings;
  next.labelStyle.textColor = added.textColour;
  next.labelStyle.backColor = added.backgroundColour;
  next.labelStyle.backMode = added.backgroundMode;
  next.labelStyle.font.faceName = added.faceName;
  next.labelStyle.font.height = added.pixelHeight;
  next.labelStyle.font.weight = added.weight;
  next.labelStyle.font.italic = added.italic;
  next.labelStyle.horzPlace = added.horizontalPlacement;
  next.labelStyle.vertPlace = added.verticalPlacement;
  next.newTextSize = added.groundSize;
  next.newTextVertical = added.vertical;
  if (!(next == settings)) SetDrawSettings(next);
  MarkNewObject(undo, kAddNames[3], kUndoTextCreated, index);
  return index;
}

// --- Deleting ------------------------------------------------------------------------------

void Gen::DeletePolygon(int polygon) {
  // Expects the caller to have reserved the undo room and opened the group, as DeleteSelected
  // does. An index outside the records is ignored.
  if (polygon < 1 || polygon > polygonCount_) return;
  GenUndo& undo = Undo();
  // Must come first: the list of lines is cleared below, and this snapshot is what still holds it
  // for undo.
  undo.SnapshotPolygon(polygon);
  GenPolygon& p = polygons_[static_cast<std::size_t>(polygon)];
  for (std::int32_t line : p.lines) {
    if (line < 1 || line > lineCount_) continue;
    undo.SnapshotLine(line);
    GenLine& l = lines_[static_cast<std::size_t>(line)];
    l.state = kStateDeleted;
    // Swapping with an empty vector releases the memory, which clear() would not have to do. The
    // vertices are in the line's snapshot by now.
    std::vector<FPOINT>().swap(l.points);
  }
  p.lines.clear();
  p.ringsPerRegion.clear();
  p.state = kStateDeleted;
}

// Fills selected and returns the slot for the undo group names. The one value -1 stands for a kind
// without edits as well as for an empty selection, so callers need a single test before they touch
// anything.
int Gen::SelectedForEdit(std::vector<int>& selected) const {
  const int slot = NameSlot(GeometryKind());
  if (slot < 0 || !AnySelected()) return -1;
  GetSelectedIndices(selected);
  return selected.empty() ? -1 : slot;
}

// For polygons two arrays need room, the polygons and the newLines ring lines; for the other kinds
// newLines is ignored. Callers run it before their first append, so lack of memory shows before
// the layer is half changed.
bool Gen::ReserveObjects(int kind, int n, int newLines) {
  switch (kind) {
    case kKindPoint: return ReservePoints(n);
    case kKindLine: return ReserveLines(n);
    case kKindPolygon: return ReservePolygons(n) && ReserveLines(newLines);
    case kKindText: return ReserveTexts(n);
    default: return true;
  }
}

// Records are marked deleted and stay in their slots, so the indices of other objects, attribute
// rows and boundary references remain valid. With openGroup false the deletion joins the group
// that the caller has opened.
void Gen::DeleteSelected(bool openGroup) {
  const int kind = GeometryKind();
  std::vector<int> selected;
  const int slot = SelectedForEdit(selected);
  if (slot < 0) return;
  GenUndo& undo = Undo();
  // The whole group's room first: a deletion that cannot record itself is refused.
  std::int64_t need = 0;
  for (int i : selected) {
    // Adds up what will be written below: a polygon with two rings needs its own snapshot, one for
    // its attributes and two for the lines.
    need += undo.SnapshotSize(SnapshotKindOf(kind), i) + undo.SnapshotSize(kUndoAttributeSnapshot, i);
    if (kind == kKindPolygon) {
      for (std::int32_t line : polygons_[static_cast<std::size_t>(i)].lines) {
        need += undo.SnapshotSize(kUndoLineSnapshot, line);
      }
    }
  }
  if (!undo.Reserve(need)) return;
  if (openGroup) undo.BeginGroup(kDeleteNames[slot], true);
  for (int i : selected) {
    switch (kind) {
      case kKindPoint:
        undo.SnapshotPoint(i);
        points_[static_cast<std::size_t>(i)].state = kStateDeleted;
        break;
      case kKindText:
        undo.SnapshotText(i);
        texts_[static_cast<std::size_t>(i)].state = kStateDeleted;
        break;
      case kKindLine: {
        undo.SnapshotLine(i);
        GenLine& l = lines_[static_cast<std::size_t>(i)];
        // The vertices are released after the snapshot has taken them. Points and texts keep their
        // coordinates and change state alone.
        std::vector<FPOINT>().swap(l.points);
        l.state = kStateDeleted;
        break;
      }
      case kKindPolygon: DeletePolygon(i); break;
      default: break;
    }
    if (GENATR* record = GetAttributes(i)) {
      undo.SnapshotAttributes(i);
      record->state = kStateDeleted;
    }
  }
  if (kind == kKindLine || kind == kKindPolygon) BuildNodes();
}

// --- Copies ----------------------------------------------------------------------------------

void Gen::DuplicateSelected(double dx, double dy) {
  // Each copy is made from the whole record, id included, and shifted by dx and dy. It carries
  // over the state of the original, which then goes back to normal, so the selection passes to the
  // copies.
  const int kind = GeometryKind();
  std::vector<int> selected;
  const int slot = SelectedForEdit(selected);
  if (slot < 0) return;
  int newLines = 0;
  if (kind == kKindPolygon) {
    for (int i : selected) newLines += polygons_[static_cast<std::size_t>(i)].LineCount();
  }
  const int n = static_cast<int>(selected.size());
  GenUndo& undo = Undo();
  // Two headers for each object and one for each ring: three polygons with four rings in all ask
  // for 2 * 3 + 4 = 10.
  bool room = undo.Reserve(static_cast<std::int64_t>(kUndoHeaderSize) * (2 * n + newLines));
  room = room && ReserveObjects(kind, n, newLines);
  if (!room) return;
  const bool webMercator = CoordinateKind() == kCoordWebMercator;
  undo.BeginGroup(kCopyNames[slot], true);
  for (int i : selected) {
    int copy = 0;
    switch (kind) {
      case kKindPoint: {
        // A copy by value, and the original is looked up by index again after the append.
        // Appending can move the array, and a reference held across it might no longer be valid.
        GenPoint p = points_[static_cast<std::size_t>(i)];
        p.x += dx;
        p.y += dy;
        copy = AppendPoint(p);
        points_[static_cast<std::size_t>(i)].state = kStateNormal;
        break;
      }
      case kKindText: {
        GenText t = texts_[static_cast<std::size_t>(i)];
        t.x += dx;
        t.y += dy;
        copy = AppendText(std::move(t));
        texts_[static_cast<std::size_t>(i)].state = kStateNormal;
        break;
      }
      case kKindLine: {
        GenLine l = lines_[static_cast<std::size_t>(i)];
        for (FPOINT& v : l.points) Displace(v, dx, dy);
        l.RenewExtent();
        l.length = PolylineLength(l.points.data(), l.VertexCount(), webMercator);
        copy = AppendLine(std::move(l));
        lines_[static_cast<std::size_t>(i)].state = kStateNormal;
        break;
      }
      case kKindPolygon: {
        GenPolygon p = polygons_[static_cast<std::size_t>(i)];
        p.labelX += dx;
        p.labelY += dy;
        std::vector<std::int32_t> rings;
        for (std::int32_t line : p.lines) {
          if (line < 1 || line > lineCount_) continue;
          GenLine ring = lines_[static_cast<std::size_t>(line)];
          // The ring copy has already been taken with the old state; the original ring is set to
          // normal along with its polygon.
          lines_[static_cast<std::size_t>(line)].state = kStateNormal;
          for (FPOINT& v : ring.points) Displace(v, dx, dy);
          ring.RenewExtent();
          rings.push_back(AppendLine(std::move(ring)));
          undo.AddMarker(kUndoLineCreated, rings.back());
        }
        // ringsPerRegion came over from the original and describes its full list of lines. With
        // {2, 1} and one of the three references skipped, the counts no longer fit the two rings
        // left, so MakeRegion has to build the regions anew.
        const bool regionsLost = rings.size() != p.lines.size();
        p.lines = std::move(rings);
        copy = AppendPolygon(std::move(p));
        if (regionsLost && polygons_[static_cast<std::size_t>(copy)].LineCount() > 0) MakeRegion(copy);
        polygons_[static_cast<std::size_t>(i)].state = kStateNormal;
        UpdatePolygonExtent(copy);
        UpdatePolygonMeasures(copy, webMercator);
        break;
      }
      default: break;
    }
    if (copy == 0) continue;
    const GENATR* source = GetAttributes(i);
    // A source without a row still gives the copy one, dated as a new object, so that rows and
    // objects go on matching by index.
    PlaceAttributeRecord(copy, source != nullptr ? *source : NewAttributeRecord());
    undo.AddMarker(MarkerKindOf(kind), copy);
    undo.AddMarker(kUndoAttributeCreated, copy);
    // The copy of an object of a shapefile-backed layer takes a copy of its record.
    if (HasDbf() && kind != kKindText && PrepareDbf(nullptr) > 0 && CopyRecordBlock(copy, i)) {
      undo.AddMarker(kUndoRecordBlockChanged, copy);
    }
  }
  if (kind == kKindLine || kind == kKindPolygon) BuildNodes();
}

// Appends the source's selected objects with their coordinates unchanged, so both layers need to
// be in the same system. Without a group name nothing is recorded for undo. The layer itself is
// refused as source, since its arrays would grow while being read.
void Gen::CopySelectedFrom(const Gen& source, const std::string* groupName) {
  const int kind = GeometryKind();
  if (NameSlot(kind) < 0 || source.GeometryKind() != kind || &source == this) return;
  std::vector<int> selected;
  source.GetSelectedIndices(selected);
  if (selected.empty()) return;
  int newLines = 0;
  if (kind == kKindPolygon) {
    for (int i : selected) newLines += source.Polygon(i).LineCount();
  }
  const int n = static_cast<int>(selected.size());
  GenUndo& undo = Undo();
  bool room = groupName == nullptr ||
              undo.Reserve(static_cast<std::int64_t>(kUndoHeaderSize) * (2 * n + newLines));
  room = room && ReserveObjects(kind, n, newLines);
  if (!room) return;
  if (groupName != nullptr) undo.BeginGroup(*groupName, true);
  // Lets the loop below mark its steps without asking each time whether undo is wanted; without a
  // group no room was reserved and no group is open.
  auto mark = [&undo, groupName](std::int32_t marker, int index) {
    if (groupName != nullptr) undo.AddMarker(marker, index);
  };
  for (int i : selected) {
    int copy = 0;
    switch (kind) {
      case kKindPoint: copy = AppendPoint(source.Point(i)); break;
      case kKindText: copy = AppendText(source.Text(i)); break;
      case kKindLine: copy = AppendLine(source.Line(i)); break;
      case kKindPolygon: {
        // A boundary reference outside the source's lines is dropped, and the regions are
        // then made again from the rings that are left.
        GenPolygon p = source.Polygon(i);
        std::vector<std::int32_t> rings;
        for (int j = 0; j < p.LineCount(); ++j) {
          const GenLine* ring = source.BoundaryLine(source.Polygon(i), j);
          if (ring == nullptr) continue;
          rings.push_back(AppendLine(*ring));
          mark(kUndoLineCreated, rings.back());
        }
        const bool regionsLost = rings.size() != p.lines.size();
        p.lines = std::move(rings);
        copy = AppendPolygon(std::move(p));
        if (regionsLost && polygons_[static_cast<std::size_t>(copy)].LineCount() > 0) MakeRegion(copy);
        break;
      }
      default: break;
    }
    if (copy == 0) continue;
    const GENATR* record = source.GetAttributes(i);
    // Unlike in DuplicateSelected, a missing row becomes a blank one without a registration date.
    PlaceAttributeRecord(copy, record != nullptr ? *record : GENATR{});
    mark(MarkerKindOf(kind), copy);
    mark(kUndoAttributeCreated, copy);
    // A copy into a shapefile-backed layer takes the fields of the source's table while it
    // has none, and the source object's record.
    if (HasDbf() && kind != kKindText && PrepareDbf(&source) > 0 && CopyRecordBlockFrom(copy, source, i)) {
      mark(kUndoRecordBlockChanged, copy);
    }
  }
  if (kind == kKindLine || kind == kKindPolygon) BuildNodes();
}

// --- Move, scale, rotate -------------------------------------------------------------------

template <typename Map>
void Gen::TransformSelected(const char* const names[4], Map map, bool turnTexts, int textTurn) {
  const int kind = GeometryKind();
  std::vector<int> selected;
  const int slot = SelectedForEdit(selected);
  if (slot < 0 || names[slot] == nullptr) return;
  GenUndo& undo = Undo();
  std::int64_t need = 0;
  for (int i : selected) {
    // Each object and each ring needs its snapshot and the header of the marker that follows the
    // change. The sum is reserved in one go, so a transformation that cannot be undone does not
    // start.
    need += undo.SnapshotSize(SnapshotKindOf(kind), i) + kUndoHeaderSize;
    if (kind == kKindPolygon) {
      for (std::int32_t line : polygons_[static_cast<std::size_t>(i)].lines) {
        need += undo.SnapshotSize(kUndoLineSnapshot, line) + kUndoHeaderSize;
      }
    }
  }
  if (!undo.Reserve(need)) return;
  const bool webMercator = CoordinateKind() == kCoordWebMercator;
  undo.BeginGroup(names[slot], true);
  // Used for the objects of a line layer and for the rings of a polygon. The length is measured
  // for the former; for rings measure is false, and UpdatePolygonMeasures follows once all of them
  // have been mapped.
  auto mapLine = [this, &undo, &map](int line, bool measure, bool webMercator) {
    undo.SnapshotLine(line);
    GenLine& l = lines_[static_cast<std::size_t>(line)];
    for (FPOINT& v : l.points) v = map(v);
    l.RenewExtent();
    if (measure) l.length = PolylineLength(l.points.data(), l.VertexCount(), webMercator);
    undo.AddMarker(kUndoLineCreated, line);
  };
  for (int i : selected) {
    switch (kind) {
      case kKindPoint: {
        undo.SnapshotPoint(i);
        GenPoint& p = points_[static_cast<std::size_t>(i)];
        const FPOINT moved = map(FPOINT{p.x, p.y});
        p.x = moved.x;
        p.y = moved.y;
        undo.AddMarker(kUndoPointCreated, i);
        break;
      }
      case kKindText: {
        undo.SnapshotText(i);
        GenText& t = texts_[static_cast<std::size_t>(i)];
        // A text turns on its own anchor and is not carried around the centre. A turn of 30
        // degrees gives a textTurn of 300, so an angle of 0 becomes -300.
        if (turnTexts) {
          t.angle -= textTurn;
        } else {
          const FPOINT moved = map(FPOINT{t.x, t.y});
          t.x = moved.x;
          t.y = moved.y;
        }
        undo.AddMarker(kUndoTextCreated, i);
        break;
      }
      case kKindLine: mapLine(i, true, webMercator); break;
      case kKindPolygon: {
        undo.SnapshotPolygon(i);
        GenPolygon& p = polygons_[static_cast<std::size_t>(i)];
        const FPOINT label = map(FPOINT{p.labelX, p.labelY});
        p.labelX = label.x;
        p.labelY = label.y;
        for (std::int32_t line : p.lines) {
          if (line >= 1 && line <= lineCount_) mapLine(line, false, webMercator);
        }
        // Comes after the loop over the rings, so that extent and measures are based on mapped
        // vertices and renewed ring extents, not on a mixture of old and new ones.
        UpdatePolygonExtent(i);
        UpdatePolygonMeasures(i, webMercator);
        undo.AddMarker(kUndoPolygonCreated, i);
        break;
      }
      default: break;
    }
  }
  if (kind == kKindLine || kind == kKindPolygon) BuildNodes();
}

// dx and dy are in the layer's own coordinates. With turnTexts false, texts are shifted through
// map like the other kinds.
void Gen::MoveSelected(double dx, double dy) {
  TransformSelected(kMoveNames, [dx, dy](FPOINT p) { return FPOINT{p.x + dx, p.y + dy}; }, false, 0);
}

// Scales in device coordinates, so fx and fy act along the axes of the screen. With the centre at
// x = 100 and fx = 1.5, a point at 140 goes to 100 + 40 * 1.5 = 160 and is then converted back.
void Gen::ScaleSelected(const FPOINT& centre, double fx, double fy) {
  double cx = 0.0;
  double cy = 0.0;
  // Without a usable view transformation the points could not be taken to the device and back, so
  // the edit ends here, before any undo group is opened.
  if (!WorldToDeviceF(centre, cx, cy) || ScaleY() == 0.0) return;
  auto map = [this, cx, cy, fx, fy](FPOINT p) {
    double x = 0.0;
    double y = 0.0;
    WorldToDeviceF(p, x, y);
    // Starts from the point itself, so that it stays where it is if the conversion back does not
    // write a result.
    FPOINT out = p;
    DeviceFToWorld(cx + (x - cx) * fx, cy + (y - cy) * fy, out);
    return out;
  };
  TransformSelected(kScaleNames, map, false, 0);
}

// Turns the offsets from the centre in device coordinates, which keeps shapes undistorted on the
// screen. For a quarter turn c is 0 and s is 1, and the offset (10, 0) becomes (0, 10).
void Gen::RotateSelected(const FPOINT& centre, double radians) {
  double cx = 0.0;
  double cy = 0.0;
  if (!WorldToDeviceF(centre, cx, cy) || ScaleY() == 0.0) return;
  const double c = std::cos(radians);
  const double s = std::sin(radians);
  auto map = [this, cx, cy, c, s](FPOINT p) {
    double x = 0.0;
    double y = 0.0;
    WorldToDeviceF(p, x, y);
    const double dx = x - cx;
    const double dy = y - cy;
    FPOINT out = p;
    DeviceFToWorld(cx + dx * c - dy * s, cy + dy * c + dx * s, out);
    return out;
  };
  // Text angles are whole tenths of a degree. A turn of pi / 6 gives 300; -0.25 radians is -143.24
  // tenths and is rounded to -143.
  const int textTurn = RoundHalfAway(radians * 180.0 / std::numbers::pi * 10.0);
  TransformSelected(kRotateNames, map, true, textTurn);
}

// --- Attribute changes ---------------------------------------------------------------------

bool Gen::RunChangeForm(int kind, int index, const char* group) {
  // The form works on a copy in edit. The layer and its undo stack are touched after the user has
  // accepted, so cancelling leaves no trace. False stands for a wrong kind or index, a deleted
  // object, a cancelled form or missing undo room.
  if (GeometryKind() != kind || index < 1 || index > ObjectRecordCount()) return false;
  if (GetObjectState(index) == kStateDeleted) return false;
  ObjectFormEdit edit = FormEdit(kind, index, false);
  switch (kind) {
    case kKindPoint: edit.point = points_[static_cast<std::size_t>(index)]; break;
    case kKindLine: {
      // The line is copied field by field without its vertices, which ApplyForm does not write
      // back. A long line is thus not duplicated just to edit its id, colour and style.
      const GenLine& l = lines_[static_cast<std::size_t>(index)];
      edit.line.state = l.state;
      edit.line.id = l.id;
      edit.line.colour = l.colour;
      edit.line.lineStyle = l.lineStyle;
      edit.line.length = l.length;
      edit.line.extent = l.extent;
      break;
    }
    case kKindPolygon: edit.polygon = polygons_[static_cast<std::size_t>(index)]; break;
    case kKindText: edit.text = texts_[static_cast<std::size_t>(index)]; break;
    default: return false;
  }
  if (const GENATR* record = GetAttributes(index)) edit.attributes = *record;
  if (!Forms().Run(*this, edit)) return false;
  GenUndo& undo = Undo();
  const std::int32_t snapshot = SnapshotKindOf(kind);
  // Room for two snapshots, the object and its attributes, and for the two markers that follow the
  // change.
  if (!undo.Reserve(undo.SnapshotSize(snapshot, index) + undo.SnapshotSize(kUndoAttributeSnapshot, index) +
                    2 * kUndoHeaderSize)) {
    return false;
  }
  undo.BeginGroup(group, true);
  switch (kind) {
    case kKindPoint: undo.SnapshotPoint(index); break;
    case kKindLine: undo.SnapshotLine(index); break;
    case kKindPolygon: undo.SnapshotPolygon(index); break;
    default: undo.SnapshotText(index); break;
  }
  // Asked once, so that the attribute snapshot and its marker are either both written or both left
  // out.
  const bool hasRecord = GetAttributes(index) != nullptr;
  if (hasRecord) undo.SnapshotAttributes(index);
  ApplyForm(edit);
  // The marker has to follow ApplyForm: the snapshot above stands for the state before the change,
  // the marker for the state after it.
  undo.AddMarker(MarkerKindOf(kind), index);
  if (hasRecord) undo.AddMarker(kUndoAttributeCreated, index);
  // The class follows the new attributes and styles in the same undo step.
  if (AreClassesShown()) ReclassifyObject(index, GetObjectId(index));
  return true;
}

// The kind and the name slot of each call must belong together. RunChangeForm refuses a layer of
// another kind, so calling the wrong one of the four changes nothing.
bool Gen::ChangePointAttributes(int index) { return RunChangeForm(kKindPoint, index, kChangeNames[0]); }
bool Gen::ChangeLineAttributes(int index) { return RunChangeForm(kKindLine, index, kChangeNames[1]); }
bool Gen::ChangePolygonAttributes(int index) { return RunChangeForm(kKindPolygon, index, kChangeNames[2]); }
bool Gen::ChangeTextAttributes(int index) { return RunChangeForm(kKindText, index, kChangeNames[3]); }

// Changes one attribute field without a form, as an undo step of its own. The index is checked
// against the attribute rows because nothing else is written; row 0, the header, is excluded.
bool Gen::SetPointImageFile(int index, const std::string& path) {
  if (index < 1 || index >= static_cast<int>(attributes_.size())) return false;
  GenUndo& undo = Undo();
  if (!undo.Reserve(undo.SnapshotSize(kUndoAttributeSnapshot, index) + kUndoHeaderSize)) return false;
  undo.BeginGroup(kChangeNames[0], true);
  undo.SnapshotAttributes(index);
  attributes_[static_cast<std::size_t>(index)].fields[kAttrImageFile] = path;
  undo.AddMarker(kUndoAttributeCreated, index);
  // The group opened above is still the current one, so a change of class is undone together with
  // the new path.
  if (AreClassesShown()) ReclassifyObject(index, GetObjectId(index));
  return true;
}

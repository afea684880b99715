// The user layer's records, names, counts, extent and selection states.
#include "layers/Gen.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <new>
#include <stdexcept>

#include "common/Messages.h"
#include "layers/GenUndo.h"

namespace {

// Room every growth adds beyond what was asked for.
constexpr long long kGrowthSlack = 100;

// The growth rule shared by the four object arrays (c the capacity, k the count):
// an empty array gets n + slack; an array sized by a reader (c 0, k above 0) counts as
// full at k; an array with room for n more stays; otherwise it grows to 2c + slack + n.
template <typename Record>
bool GrowArray(std::vector<Record>& array, int& capacity, int count, int n) {
  if (n < 0) n = 0;
  // The arithmetic runs in 64 bits so that doubling a large capacity cannot overflow before the
  // INT_MAX test below.
  long long c = capacity;
  long long wanted;
  if (c == 0 && count == 0) {
    // For n = 1 this gives 101 elements, usable as indexes 1 to 100 because element 0 holds no
    // record.
    wanted = n + kGrowthSlack;
  } else {
    // With c taken from count, the room test below cannot pass, so a reader-sized array always
    // grows: 50 records and n = 1 give 2 * 50 + 100 + 1 = 201.
    if (c == 0) c = count;
    // The highest usable index is c - 1, hence the strict comparison. With c = 101 and n = 1, a
    // count of 99 stays (99 < 100) and fills index 100; a count of 100 grows the array to 303.
    if (count < c - n) return true;
    wanted = 2 * c + kGrowthSlack + n;
  }
  try {
    // Capacities are kept as int, so a larger size is treated like exhausted memory and takes the
    // same message path.
    if (wanted > INT_MAX) throw std::bad_alloc();
    array.resize(static_cast<std::size_t>(wanted));
  } catch (const std::bad_alloc&) {
    ShowMemoryError(wanted * static_cast<long long>(sizeof(Record)));
    return false;
  } catch (const std::length_error&) {
    ShowMemoryError(wanted * static_cast<long long>(sizeof(Record)));
    return false;
  }
  // Set only after resize has succeeded, so a refused growth leaves capacity and array in
  // agreement.
  capacity = static_cast<int>(wanted);
  return true;
}

// The first flag says that r holds nothing yet. Without it a zeroed r would pull the origin into
// every union: a box from x 139 to 140 would come out as 0 to 140.
void UniteRect(FRECT& r, const FRECT& add, bool& first) {
  if (first) {
    r = add;
    first = false;
    return;
  }
  r.xmin = std::min(r.xmin, add.xmin);
  r.ymin = std::min(r.ymin, add.ymin);
  r.xmax = std::max(r.xmax, add.xmax);
  r.ymax = std::max(r.ymax, add.ymax);
}

void UnitePoint(FRECT& r, double x, double y, bool& first) { UniteRect(r, FRECT{x, y, x, y}, first); }

// Selected becomes marked, everything else (but deleted) normal.
std::int32_t Toggled(std::int32_t state) {
  // Every state other than selected yields selected, so repeated toggling runs normal, selected,
  // marked, selected and does not return to normal. A deleted state would be turned into selected
  // too, which is why ToggleSelection tests for deletion before each call.
  return state == kStateSelected ? kStateMarked : kStateSelected;
}

}  // namespace

Gen::Gen() { SetUndoStacks(std::make_unique<GenUndo>(this), std::make_unique<GenUndo>(this)); }

// The cast is unchecked and relies on the constructor having installed GenUndo objects as both
// stacks; a stack of another type must not be set on a Gen.
GenUndo& Gen::Undo() const { return *static_cast<GenUndo*>(UndoStack()); }
GenUndo& Gen::Redo() const { return *static_cast<GenUndo*>(RedoStack()); }

Gen::~Gen() {
  FreeObjects();
  ClearAttributes();
}

// --- Records ------------------------------------------------------------------------------

void Gen::FreeObjects() {
  // The kept degrees are stored per record and mean nothing once the records are gone.
  keptDegrees_.reset();
  // Swapping with an empty temporary gives the memory back; clear() would keep the allocation.
  std::vector<GenNode>().swap(nodes_);
  std::vector<GenLine>().swap(lines_);
  std::vector<GenPolygon>().swap(polygons_);
  std::vector<GenPoint>().swap(points_);
  std::vector<GenText>().swap(texts_);
  lineCount_ = nodeCount_ = polygonCount_ = pointCount_ = textCount_ = 0;
  // Capacity and count both at 0 send the next Reserve call into the empty-array branch of
  // GrowArray.
  lineCapacity_ = nodeCapacity_ = polygonCapacity_ = pointCapacity_ = textCapacity_ = 0;
}

bool Gen::ReserveLines(int n) { return GrowArray(lines_, lineCapacity_, lineCount_, n); }
bool Gen::ReservePoints(int n) { return GrowArray(points_, pointCapacity_, pointCount_, n); }
bool Gen::ReservePolygons(int n) {
  return GrowArray(polygons_, polygonCapacity_, polygonCount_, n);
}
bool Gen::ReserveTexts(int n) { return GrowArray(texts_, textCapacity_, textCount_, n); }

bool Gen::AllocateExactly(int kind, int count) {
  // The extra element is the unused index 0. For count 3 the size is 4, and three appends fit
  // without growth: at count 2 the room test is 2 < 4 - 1. A fourth append grows the array.
  const std::size_t size = static_cast<std::size_t>(count) + 1;
  try {
    switch (kind) {
      case kKindPoint:
        points_.assign(size, GenPoint{});
        pointCapacity_ = static_cast<int>(size);
        pointCount_ = 0;
        break;
      case kKindLine:
        lines_.assign(size, GenLine{});
        lineCapacity_ = static_cast<int>(size);
        lineCount_ = 0;
        break;
      case kKindPolygon:
        polygons_.assign(size, GenPolygon{});
        polygonCapacity_ = static_cast<int>(size);
        polygonCount_ = 0;
        break;
      // Texts and nodes are refused here without any message.
      default: return false;
    }
  } catch (const std::bad_alloc&) {
    // The byte figure in the message is a flat 64 per element, not the real record size.
    ShowMemoryError(static_cast<long long>(size) * 64);
    return false;
  }
  return true;
}

// Growth can move the whole array, so references and pointers from Line() or BoundaryLine() must
// not be kept across an append. The same holds for the other three arrays. Taking the record by
// value lets a caller pass an element of lines_ itself.
int Gen::AppendLine(GenLine line) {
  if (!ReserveLines(1)) return 0;
  lines_[++lineCount_] = std::move(line);
  return lineCount_;
}

int Gen::AppendPoint(const GenPoint& point) {
  if (!ReservePoints(1)) return 0;
  points_[++pointCount_] = point;
  return pointCount_;
}

int Gen::AppendPolygon(GenPolygon polygon) {
  if (!ReservePolygons(1)) return 0;
  polygons_[++polygonCount_] = std::move(polygon);
  return polygonCount_;
}

int Gen::AppendText(GenText text) {
  if (!ReserveTexts(1)) return 0;
  texts_[++textCount_] = std::move(text);
  return textCount_;
}

int Gen::ObjectRecordCount() const {
  switch (GeometryKind()) {
    case kKindPoint: return pointCount_;
    case kKindLine: return lineCount_;
    case kKindPolygon: return polygonCount_;
    case kKindText: return textCount_;
    default: return 0;
  }
}

void Gen::TurnPointsIntoTexts() {
  // Same size as the point array, so every text keeps its point's index and still matches the
  // attribute record there.
  std::vector<GenText> texts(points_.size());
  for (int i = 1; i <= pointCount_; ++i) {
    texts[i].x = points_[i].x;
    texts[i].y = points_[i].y;
  }
  texts_.swap(texts);
  textCount_ = pointCount_;
  // A point array sized by a reader may have capacity 0; the real element count is used then.
  textCapacity_ = pointCapacity_ != 0 ? pointCapacity_ : static_cast<int>(texts_.size());
  std::vector<GenPoint>().swap(points_);
  pointCount_ = pointCapacity_ = 0;
  // The kind has to change before the path is set again, because SetPathName picks its suffix by
  // the kind.
  SetGeometryKind(kKindText);
  SetPathName(PathName());  // the display name tells the kind
}

int Gen::GetObjectId(int index) const {
  if (index < 1) return 0;
  switch (GeometryKind()) {
    case kKindPoint: return index <= pointCount_ ? points_[index].id : 0;
    case kKindLine: return index <= lineCount_ ? lines_[index].id : 0;
    case kKindPolygon: return index <= polygonCount_ ? polygons_[index].id : 0;
    default: return 0;
  }
}

int Gen::GetObjectState(int index) const {
  if (index < 1) return 0;
  switch (GeometryKind()) {
    case kKindPoint: return index <= pointCount_ ? points_[index].state : 0;
    case kKindLine: return index <= lineCount_ ? lines_[index].state : 0;
    case kKindPolygon: return index <= polygonCount_ ? polygons_[index].state : 0;
    case kKindText: return index <= textCount_ ? texts_[index].state : 0;
    default: return 0;
  }
}

// Counts the live records up to index: with records 2 and 4 of five deleted, index 5 has position
// 3. Each call scans from 1, so calling it for every object costs quadratic time.
int Gen::LivePositionOf(int index) const {
  if (index < 1 || index > ObjectRecordCount() || GetObjectState(index) == kStateDeleted) return 0;
  int position = 0;
  for (int i = 1; i <= index; ++i) {
    if (GetObjectState(i) != kStateDeleted) ++position;
  }
  return position;
}

// Two numberings meet here: j counts from 0 within the polygon's list, while the stored value is a
// 1-based index into lines_. Only the range is checked, so the line returned may be a deleted one.
const GenLine* Gen::BoundaryLine(const GenPolygon& polygon, int j) const {
  if (j < 0 || j >= polygon.LineCount()) return nullptr;
  const int line = polygon.lines[j];
  return line >= 1 && line <= lineCount_ ? &lines_[line] : nullptr;
}

// The range check of the selection methods that take an index. It tests against the count, not the
// capacity, so spare elements are never reached. The pointer is valid only until the array grows
// or is freed.
std::int32_t* Gen::StateOf(int kind, int index) {
  if (index < 1) return nullptr;
  switch (kind) {
    case kKindPoint: return index <= pointCount_ ? &points_[index].state : nullptr;
    case kKindLine: return index <= lineCount_ ? &lines_[index].state : nullptr;
    case kKindPolygon: return index <= polygonCount_ ? &polygons_[index].state : nullptr;
    case kKindNode: return index <= nodeCount_ ? &nodes_[index].state : nullptr;
    case kKindText: return index <= textCount_ ? &texts_[index].state : nullptr;
    default: return nullptr;
  }
}

// --- Names, counts, extent ----------------------------------------------------------------

void Gen::SetPathName(const std::string& path) {
  // The base class goes first because the suffix is appended to the display name it leaves.
  KivData::SetPathName(path);
  const char* suffix = nullptr;
  switch (GeometryKind()) {
    case kKindPoint: suffix = "（点）"; break;
    case kKindLine: suffix = "（線）"; break;
    case kKindPolygon: suffix = "（面）"; break;
    case kKindText: suffix = "（注記）"; break;
    default: return;  // no kind yet: the file name alone
  }
  SetDisplayName(DisplayName() + " " + suffix);
}

namespace {

template <typename Record>
int CountLive(const std::vector<Record>& array, int count) {
  int live = 0;
  for (int i = 1; i <= count; ++i) {
    if (array[i].state != kStateDeleted) ++live;
  }
  return live;
}

}  // namespace

// These four counts scan the whole array on each call; take the value once rather than calling
// inside a loop.
int Gen::GetLineCount() const { return CountLive(lines_, lineCount_); }
int Gen::GetPolygonCount() const { return CountLive(polygons_, polygonCount_); }
int Gen::GetPointCount() const { return CountLive(points_, pointCount_); }
int Gen::GetTextCount() const { return CountLive(texts_, textCount_); }

// The array is chosen by its record count, deleted records included, so a layer whose lines are
// all deleted does not fall through to its points. Lines contribute their stored boxes, which must
// be up to date before this runs.
void Gen::CalcExtent() {
  FRECT r{};
  bool first = true;
  if (lineCount_ > 0) {
    for (int i = 1; i <= lineCount_; ++i) {
      if (lines_[i].state != kStateDeleted) UniteRect(r, lines_[i].extent, first);
    }
  } else if (pointCount_ > 0) {
    for (int i = 1; i <= pointCount_; ++i) {
      if (points_[i].state != kStateDeleted) UnitePoint(r, points_[i].x, points_[i].y, first);
    }
  } else if (textCount_ > 0) {
    for (int i = 1; i <= textCount_; ++i) {
      if (texts_[i].state != kStateDeleted) UnitePoint(r, texts_[i].x, texts_[i].y, first);
    }
  }
  // When first is still true no live record was found, and r is only zeros that must not become
  // the extent.
  if (!first) SetExtent(r);
  WidenFlatExtent();
}

void Gen::UpdatePolygonExtent(int polygon) {
  if (polygon < 1 || polygon > polygonCount_) return;
  GenPolygon& p = polygons_[polygon];
  FRECT r{};
  bool first = true;
  for (int j = 0; j < p.LineCount(); ++j) {
    // Boundary lines count whatever their state; only indexes outside the line array are skipped.
    if (const GenLine* line = BoundaryLine(p, j)) UniteRect(r, line->extent, first);
  }
  // A polygon without a usable boundary line keeps its previous box.
  if (!first) p.extent = r;
}

void Gen::UpdatePolygonExtents() {
  for (int i = 1; i <= polygonCount_; ++i) {
    if (polygons_[i].state != kStateDeleted) UpdatePolygonExtent(i);
  }
}

// Skips the same lines as AppendPolygonLinePoints, so the total is the room needed to copy all
// boundary lines one after another.
int Gen::GetPolygonPointCount(int polygon) const {
  if (polygon < 1 || polygon > polygonCount_) return 0;
  const GenPolygon& p = polygons_[polygon];
  int total = 0;
  for (int j = 0; j < p.LineCount(); ++j) {
    if (const GenLine* line = BoundaryLine(p, j)) total += line->VertexCount();
  }
  return total;
}

int Gen::AppendPolygonLinePoints(int polygon, int i, FPOINT* out, int at) const {
  if (polygon < 1 || polygon > polygonCount_) return at;
  const GenLine* line = BoundaryLine(polygons_[polygon], i);
  // Returning at unchanged lets a caller chain the calls over all boundary lines without treating
  // a skipped one specially.
  if (line == nullptr) return at;
  std::copy(line->points.begin(), line->points.end(), out + at);
  return at + line->VertexCount();
}

int Gen::PolygonLineToDevice(int polygon, int i, POINT* out, int at) const {
  return PolygonLineToDevice(*this, polygon, i, out, at);
}

int Gen::PolygonLineToDevice(const VcCoord& coord, int polygon, int i, POINT* out,
                             int at) const {
  // Guards the divisions below. The result is 0 and not at, so a caller's running position is lost
  // in this case.
  if (coord.ScaleX() == 0.0 || coord.ScaleY() == 0.0) return 0;
  if (polygon < 1 || polygon > polygonCount_) return at;
  const GenLine* line = BoundaryLine(polygons_[polygon], i);
  if (line == nullptr) return at;
  // One pixel in map units: closer vertices add nothing to a fill.
  const double pixelX = 1.0 / coord.ScaleX();
  // The vertical scale may be negative; a negative pixel height would make the closeness test
  // below always false, and no vertex would be dropped.
  const double pixelY = 1.0 / std::fabs(coord.ScaleY());
  constexpr double kNoPoint = -999999999.999;
  // A start position far from any map coordinate, so that the first vertex is kept.
  FPOINT last{kNoPoint, kNoPoint};
  const int n = line->VertexCount();
  int end = at;
  for (int k = 0; k < n; ++k) {
    const FPOINT& v = line->points[k];
    const bool isLast = k == n - 1;
    // The distance is taken from the last kept vertex, not the previous one, so small steps add
    // up: with a pixel of 1 unit and x at 0, 0.6 and 1.2 (y equal), 0.6 is dropped and 1.2 is
    // kept. The final vertex is exempt so that a ring still closes.
    if (!isLast && std::fabs(v.x - last.x) < pixelX && std::fabs(v.y - last.y) < pixelY) continue;
    coord.WorldToDevice(v, out[end++]);
    last = v;
  }
  constexpr int kFewestFillPoints = 4;
  // A closed triangle needs four points, its first one repeated. With fewer, the points already
  // written stay in out but the position goes back to at, so the next line overwrites them.
  return end - at < kFewestFillPoints ? at : end;
}

// --- Selection ----------------------------------------------------------------------------

void Gen::ResetStates() {
  // Marked and excluded records become normal as well as selected ones; only deletion survives.
  auto reset = [](auto& array, int count) {
    for (int i = 1; i <= count; ++i) {
      if (array[i].state != kStateDeleted) array[i].state = kStateNormal;
    }
  };
  reset(points_, pointCount_);
  reset(lines_, lineCount_);
  reset(polygons_, polygonCount_);
  reset(texts_, textCount_);
  reset(nodes_, nodeCount_);
}

void Gen::ClearMarks() {
  // Unlike ResetStates this leaves selected and excluded records alone, and does not visit the
  // nodes.
  auto clear = [](auto& array, int count) {
    for (int i = 1; i <= count; ++i) {
      if (array[i].state == kStateMarked) array[i].state = kStateNormal;
    }
  };
  clear(points_, pointCount_);
  clear(lines_, lineCount_);
  clear(polygons_, polygonCount_);
  clear(texts_, textCount_);
}

// Marks left from an earlier call become normal in the same pass, so afterwards the marked records
// are exactly those that were selected on entry. A second call in a row therefore clears the marks
// and returns false.
bool Gen::DeselectAll() {
  bool marked = false;
  auto deselect = [&marked](auto& array, int count) {
    for (int i = 1; i <= count; ++i) {
      std::int32_t& s = array[i].state;
      if (s == kStateSelected) {
        s = kStateMarked;
        marked = true;
      } else if (s != kStateDeleted) {
        s = kStateNormal;
      }
    }
  };
  deselect(points_, pointCount_);
  deselect(lines_, lineCount_);
  deselect(polygons_, polygonCount_);
  deselect(texts_, textCount_);
  // Nodes are never marked, and a selected node does not affect the result.
  for (int i = 1; i <= nodeCount_; ++i) {
    if (nodes_[i].state != kStateDeleted) nodes_[i].state = kStateNormal;
  }
  return marked;
}

// Changes this one record only: a polygon's boundary lines keep the selection that SelectObject
// gave them.
bool Gen::UnselectObject(int index) {
  std::int32_t* s = StateOf(GeometryKind(), index);
  if (s == nullptr || *s != kStateSelected) return false;
  *s = kStateMarked;
  return true;
}

// Marked records become selected like normal ones. Polygons and their boundary lines are inverted
// independently, each by its own state.
void Gen::InvertSelection() {
  auto invert = [](auto& array, int count) {
    for (int i = 1; i <= count; ++i) {
      std::int32_t& s = array[i].state;
      if (s == kStateExcluded || s == kStateDeleted) continue;
      s = s == kStateSelected ? kStateNormal : kStateSelected;
    }
  };
  invert(points_, pointCount_);
  invert(lines_, lineCount_);
  invert(polygons_, polygonCount_);
  invert(texts_, textCount_);
  invert(nodes_, nodeCount_);
}

namespace {

// True when a record 1..n of array has the state (or, with live, any state but deleted);
// stops at the first.
template <typename Array>
bool AnyRecord(const Array& array, int n, std::int32_t state, bool live) {
  for (int i = 1; i <= n; ++i) {
    if (live ? array[i].state != kStateDeleted : array[i].state == state) return true;
  }
  return false;
}

}  // namespace

// Looks only at the array of the layer's own kind, so a selected boundary line does not make a
// polygon layer count as having a selection.
bool Gen::AnySelected() const {
  switch (GeometryKind()) {
    case kKindPoint: return AnyRecord(points_, pointCount_, kStateSelected, false);
    case kKindLine: return AnyRecord(lines_, lineCount_, kStateSelected, false);
    case kKindPolygon: return AnyRecord(polygons_, polygonCount_, kStateSelected, false);
    case kKindNode: return AnyRecord(nodes_, nodeCount_, kStateSelected, false);
    case kKindText: return AnyRecord(texts_, textCount_, kStateSelected, false);
    default: return false;
  }
}

bool Gen::HasLiveObject() const {
  // The objects GetTotalObjectCount counts: nodes are no objects of their own.
  return AnyRecord(points_, pointCount_, 0, true) || AnyRecord(lines_, lineCount_, 0, true) ||
         AnyRecord(polygons_, polygonCount_, 0, true) || AnyRecord(texts_, textCount_, 0, true);
}

int Gen::GetSelectedCount(int kind) const {
  auto count = [](const auto& array, int n) {
    int selected = 0;
    for (int i = 1; i <= n; ++i) {
      if (array[i].state == kStateSelected) ++selected;
    }
    return selected;
  };
  // Kind 0 stands for the layer's own kind.
  switch (kind == 0 ? GeometryKind() : kind) {
    case kKindPoint: return count(points_, pointCount_);
    case kKindLine: return count(lines_, lineCount_);
    case kKindPolygon: return count(polygons_, polygonCount_);
    case kKindNode: return count(nodes_, nodeCount_);
    case kKindText: return count(texts_, textCount_);
    default: return 0;
  }
}

// A deleted record never changes here: selecting it would bring the object back.
void Gen::ToggleSelection(int kind, int index) {
  std::int32_t* s = StateOf(kind, index);
  if (s == nullptr || *s == kStateDeleted) return;
  *s = Toggled(*s);
  if (kind != kKindPolygon) return;
  // StateOf has already bounded index. Each line flips by its own state, so polygon and lines can
  // end up different: toggling a normal polygon whose line is already selected selects the polygon
  // and marks the line.
  for (std::int32_t line : polygons_[index].lines) {
    std::int32_t* ls = StateOf(kKindLine, line);
    if (ls != nullptr && *ls != kStateDeleted) *ls = Toggled(*ls);
  }
}

// Sets the state instead of flipping it, so repeating the call, or reaching a line through two
// polygons, changes nothing further. Marked and excluded records are selected too.
void Gen::SelectObject(int kind, int index) {
  std::int32_t* s = StateOf(kind, index);
  if (s == nullptr || *s == kStateDeleted) return;
  *s = kStateSelected;
  if (kind != kKindPolygon) return;
  for (std::int32_t line : polygons_[index].lines) {
    std::int32_t* ls = StateOf(kKindLine, line);
    if (ls != nullptr && *ls != kStateDeleted) *ls = kStateSelected;
  }
}

int Gen::SelectAll() {
  int selected = 0;
  auto select = [&selected](auto& array, int count) {
    for (int i = 1; i <= count; ++i) {
      if (array[i].state == kStateDeleted) continue;
      array[i].state = kStateSelected;
      ++selected;
    }
  };
  select(points_, pointCount_);
  select(lines_, lineCount_);
  select(polygons_, polygonCount_);
  select(texts_, textCount_);
  // The total covers all four arrays: a polygon layer with two live polygons of one live ring each
  // returns 4, not 2. Nodes are neither selected nor counted.
  return selected;
}

bool Gen::NeedsFullRedraw() const {
  if (GeometryKind() == kKindText || NeedsSymbolBounds()) return true;
  if (AttributeLayout() == 2 || AttributeLayout() == 3) return true;
  // The draw settings are fetched only when the tests on kind, symbols and layout have not already
  // decided.
  const DrawSetting settings = GetDrawSettings();
  constexpr std::int32_t kThematic = DrawSetting::kGraphsShown | DrawSetting::kClassesShown;
  // Either thematic bit is enough, since graphs or colour classes can each change what is drawn
  // outside the edited object's box.
  return (settings.thematicFlags & kThematic) != 0 || settings.UsesLabelExpression();
}

#include "layers/GenUndo.h"

#include <new>
#include <string>

#include "common/ByteCursor.h"
#include "common/Messages.h"
#include "layers/Gen.h"

namespace {

void AppendRect(std::string& out, const FRECT& r) {
  AppendF64(out, r.xmin);
  AppendF64(out, r.ymin);
  AppendF64(out, r.xmax);
  AppendF64(out, r.ymax);
}

bool ReadRect(ByteReader& in, FRECT& r) {
  return in.ReadF64(r.xmin) && in.ReadF64(r.ymin) && in.ReadF64(r.xmax) && in.ReadF64(r.ymax);
}

void AppendText(std::string& out, const std::string& text) {
  AppendU32(out, static_cast<std::uint32_t>(text.size()));
  out += text;
}

bool ReadText(ByteReader& in, std::string& text) {
  std::uint32_t n = 0;
  std::span<const std::uint8_t> bytes;
  if (!in.ReadU32(n) || !in.ReadBytes(n, bytes)) return false;
  text.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return true;
}

bool ReadColour(ByteReader& in, std::uint32_t& colour) { return in.ReadU32(colour); }

bool ReadIndexList(ByteReader& in, std::vector<std::int32_t>& list) {
  std::uint32_t n = 0;
  if (!in.ReadU32(n) || n > in.Remaining() / 4) return false;
  list.resize(n);
  for (auto& v : list) {
    if (!in.ReadI32(v)) return false;
  }
  return true;
}

void AppendIndexList(std::string& out, const std::vector<std::int32_t>& list) {
  AppendU32(out, static_cast<std::uint32_t>(list.size()));
  for (std::int32_t v : list) AppendI32(out, v);
}

// The layer kind whose objects a record kind concerns (0 for attribute records).
int ObjectKindOf(std::int32_t recordKind) {
  switch (recordKind) {
    case kUndoLineSnapshot:
    case kUndoLineCreated: return kKindLine;
    case kUndoPolygonSnapshot:
    case kUndoPolygonCreated: return kKindPolygon;
    case kUndoPointSnapshot:
    case kUndoPointCreated: return kKindPoint;
    case kUndoTextSnapshot:
    case kUndoTextCreated: return kKindText;
    default: return 0;
  }
}

// The marker that answers a snapshot, and the snapshot that answers a marker.
std::int32_t MarkerFor(std::int32_t snapshot) { return snapshot == kUndoAttributeSnapshot ? kUndoAttributeCreated : snapshot + 9; }
std::int32_t SnapshotFor(std::int32_t marker) { return marker == kUndoAttributeCreated ? kUndoAttributeSnapshot : marker - 9; }

// A snapshot on another stack (the partner: a GenUndo of the same layer).
bool TakeSnapshot(KivUndo& stack, std::int32_t kind, int index) {
  switch (kind) {
    case kUndoLineSnapshot: return stack.SnapshotLine(index);
    case kUndoPolygonSnapshot: return stack.SnapshotPolygon(index);
    case kUndoPointSnapshot: return stack.SnapshotPoint(index);
    case kUndoTextSnapshot: return stack.SnapshotText(index);
    case kUndoAttributeSnapshot: return stack.SnapshotAttributes(index);
    default: return false;
  }
}

bool IsSnapshotKind(std::int32_t kind) {
  return (kind >= kUndoLineSnapshot && kind <= kUndoTextSnapshot) || kind == kUndoAttributeSnapshot;
}
bool IsMarkerKind(std::int32_t kind) {
  return (kind >= kUndoLineCreated && kind <= kUndoTextCreated) || kind == kUndoAttributeCreated;
}

}  // namespace

// --- Snapshots ---------------------------------------------------------------------------

bool GenUndo::EncodeRecord(std::int32_t kind, int index, std::string& out) const {
  const Gen& g = *owner_;
  if (index < 1) return false;
  switch (kind) {
    case kUndoLineSnapshot: {
      if (index > g.LineRecordCount()) return false;
      const GenLine& l = g.Line(index);
      AppendI32(out, l.state);
      AppendI32(out, l.id);
      AppendRect(out, l.extent);
      AppendU32(out, l.colour);
      AppendI32(out, l.lineStyle);
      AppendI32(out, l.classColour);
      AppendI32(out, l.classLineStyle);
      AppendF64(out, l.length);
      AppendU32(out, static_cast<std::uint32_t>(l.points.size()));
      for (const FPOINT& p : l.points) {
        AppendF64(out, p.x);
        AppendF64(out, p.y);
      }
      return true;
    }
    case kUndoPolygonSnapshot: {
      if (index > g.PolygonRecordCount()) return false;
      const GenPolygon& p = g.Polygon(index);
      AppendI32(out, p.state);
      AppendI32(out, p.id);
      AppendRect(out, p.extent);
      AppendF64(out, p.labelX);
      AppendF64(out, p.labelY);
      AppendIndexList(out, p.lines);
      AppendIndexList(out, p.ringsPerRegion);
      AppendU32(out, p.fillColour);
      AppendI32(out, p.fillCode);
      AppendU32(out, p.boundaryColour);
      AppendI32(out, p.boundaryStyle);
      AppendI32(out, p.classFillColour);
      AppendI32(out, p.classFillCode);
      AppendU32(out, p.classBoundaryColour);
      AppendI32(out, p.classBoundaryStyle);
      AppendF64(out, p.area);
      AppendF64(out, p.perimeter);
      return true;
    }
    case kUndoPointSnapshot: {
      if (index > g.PointRecordCount()) return false;
      const GenPoint& p = g.Point(index);
      AppendI32(out, p.state);
      AppendI32(out, p.id);
      AppendF64(out, p.x);
      AppendF64(out, p.y);
      AppendU32(out, p.colour);
      AppendI32(out, p.symbol);
      AppendI32(out, p.classColour);
      AppendI32(out, p.classSymbol);
      return true;
    }
    case kUndoTextSnapshot: {
      if (index > g.TextRecordCount()) return false;
      const GenText& t = g.Text(index);
      AppendI32(out, t.state);
      AppendI32(out, t.id);
      AppendF64(out, t.x);
      AppendF64(out, t.y);
      AppendU32(out, t.textColour);
      AppendU32(out, t.backgroundColour);
      AppendI32(out, t.backgroundMode);
      AppendI32(out, t.vertical);
      AppendI32(out, t.groundSize);
      AppendText(out, t.faceName);
      AppendI32(out, t.pixelHeight);
      AppendI32(out, t.weight);
      AppendI32(out, t.angle);
      AppendU32(out, t.italic);
      AppendI32(out, t.horizontalPlacement);
      AppendI32(out, t.verticalPlacement);
      return true;
    }
    case kUndoAttributeSnapshot: {
      const GENATR* record = g.GetAttributes(index);
      if (record == nullptr) return false;
      for (const std::string& field : record->fields) AppendText(out, field);
      return true;
    }
    default: return false;
  }
}

std::int64_t GenUndo::SnapshotSize(std::int32_t kind, int index) const {
  std::string bytes;
  try {
    if (!EncodeRecord(kind, index, bytes)) return 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return kUndoHeaderSize + static_cast<std::int64_t>(bytes.size());
}

bool GenUndo::Snapshot(std::int32_t kind, int index) {
  std::string bytes;
  try {
    if (!EncodeRecord(kind, index, bytes)) return false;
  } catch (const std::bad_alloc&) {
    ShowMemoryError(static_cast<long long>(bytes.capacity()) * 2);
    return false;
  }
  const std::int64_t size = kUndoHeaderSize + static_cast<std::int64_t>(bytes.size());
  if (size > kMaxCapacity) {
    ShowMemoryError(size);
    return false;
  }
  if (!AppendHeader(UndoHeader{kind, index, static_cast<std::int32_t>(size)})) return false;
  AppendBytes(AsBytes(bytes));
  return true;
}

bool GenUndo::SnapshotLine(int index) { return Snapshot(kUndoLineSnapshot, index); }
bool GenUndo::SnapshotPolygon(int index) { return Snapshot(kUndoPolygonSnapshot, index); }
bool GenUndo::SnapshotPoint(int index) { return Snapshot(kUndoPointSnapshot, index); }
bool GenUndo::SnapshotText(int index) { return Snapshot(kUndoTextSnapshot, index); }
bool GenUndo::SnapshotAttributes(int index) { return Snapshot(kUndoAttributeSnapshot, index); }

// --- Restoring ---------------------------------------------------------------------------

bool GenUndo::RestoreRecord(std::int32_t kind, int index, std::span<const std::uint8_t> bytes) {
  Gen& g = *owner_;
  ByteReader in(bytes);
  std::int32_t state = 0;
  if (index < 1) return false;
  switch (kind) {
    case kUndoLineSnapshot: {
      if (index > g.LineRecordCount()) return false;
      GenLine l;
      std::uint32_t n = 0;
      if (!in.ReadI32(state) || !in.ReadI32(l.id) || !ReadRect(in, l.extent) ||
          !ReadColour(in, l.colour) || !in.ReadI32(l.lineStyle) || !in.ReadI32(l.classColour) ||
          !in.ReadI32(l.classLineStyle) || !in.ReadF64(l.length) || !in.ReadU32(n) ||
          n > in.Remaining() / 16) {
        return false;
      }
      l.points.resize(n);
      for (FPOINT& p : l.points) {
        if (!in.ReadF64(p.x) || !in.ReadF64(p.y)) return false;
      }
      l.state = kStateNormal;
      g.Line(index) = std::move(l);
      return true;
    }
    case kUndoPolygonSnapshot: {
      if (index > g.PolygonRecordCount()) return false;
      GenPolygon p;
      if (!in.ReadI32(state) || !in.ReadI32(p.id) || !ReadRect(in, p.extent) ||
          !in.ReadF64(p.labelX) || !in.ReadF64(p.labelY) || !ReadIndexList(in, p.lines) ||
          !ReadIndexList(in, p.ringsPerRegion) || !ReadColour(in, p.fillColour) ||
          !in.ReadI32(p.fillCode) || !ReadColour(in, p.boundaryColour) ||
          !in.ReadI32(p.boundaryStyle) || !in.ReadI32(p.classFillColour) ||
          !in.ReadI32(p.classFillCode) || !ReadColour(in, p.classBoundaryColour) ||
          !in.ReadI32(p.classBoundaryStyle) || !in.ReadF64(p.area) || !in.ReadF64(p.perimeter)) {
        return false;
      }
      p.state = kStateNormal;
      g.Polygon(index) = std::move(p);
      return true;
    }
    case kUndoPointSnapshot: {
      if (index > g.PointRecordCount()) return false;
      GenPoint p;
      if (!in.ReadI32(state) || !in.ReadI32(p.id) || !in.ReadF64(p.x) || !in.ReadF64(p.y) ||
          !ReadColour(in, p.colour) || !in.ReadI32(p.symbol) || !in.ReadI32(p.classColour) ||
          !in.ReadI32(p.classSymbol)) {
        return false;
      }
      p.state = kStateNormal;
      g.Point(index) = p;
      return true;
    }
    case kUndoTextSnapshot: {
      if (index > g.TextRecordCount()) return false;
      GenText t;
      std::uint32_t italic = 0;
      if (!in.ReadI32(state) || !in.ReadI32(t.id) || !in.ReadF64(t.x) || !in.ReadF64(t.y) ||
          !ReadColour(in, t.textColour) || !ReadColour(in, t.backgroundColour) ||
          !in.ReadI32(t.backgroundMode) || !in.ReadI32(t.vertical) || !in.ReadI32(t.groundSize) ||
          !ReadText(in, t.faceName) || !in.ReadI32(t.pixelHeight) || !in.ReadI32(t.weight) ||
          !in.ReadI32(t.angle) || !in.ReadU32(italic) || !in.ReadI32(t.horizontalPlacement) ||
          !in.ReadI32(t.verticalPlacement)) {
        return false;
      }
      t.italic = static_cast<std::uint8_t>(italic);
      t.state = kStateNormal;
      g.Text(index) = std::move(t);
      return true;
    }
    case kUndoAttributeSnapshot: {
      GENATR* record = g.GetAttributes(index);
      if (record == nullptr) return false;
      GENATR restored;
      for (std::string& field : restored.fields) {
        if (!ReadText(in, field)) return false;
      }
      restored.state = kStateNormal;
      *record = std::move(restored);
      return true;
    }
    default: return false;
  }
}

bool GenUndo::ObjectRect(int kind, int index, FRECT& rect) const {
  const Gen& g = *owner_;
  if (index < 1) return false;
  // Points and texts are redrawn around their position; the drawer's mark and text
  // bounds take their place when the drawer can give them.
  switch (kind) {
    case kKindLine:
      if (index > g.LineRecordCount()) return false;
      rect = g.Line(index).extent;
      return true;
    case kKindPolygon:
      if (index > g.PolygonRecordCount()) return false;
      rect = g.Polygon(index).extent;
      return true;
    case kKindPoint: {
      if (index > g.PointRecordCount()) return false;
      const GenPoint& p = g.Point(index);
      rect = FRECT{p.x, p.y, p.x, p.y};
      return true;
    }
    case kKindText: {
      if (index > g.TextRecordCount()) return false;
      const GenText& t = g.Text(index);
      rect = FRECT{t.x, t.y, t.x, t.y};
      return true;
    }
    default: return false;
  }
}

// --- Replay ------------------------------------------------------------------------------

bool GenUndo::Replay(std::vector<FRECT>& rects, std::vector<int>& restored,
                     std::vector<int>& removed, int& objectCount, int& rowCount) {
  if (GroupCount() == 0) return false;
  const std::int32_t start = GroupStarts().back();
  std::vector<std::int32_t> offsets;
  GetGroupRecords(start, Used(), offsets);
  if (offsets.empty()) {
    TruncateTo(start);
    PopGroup();
    return false;
  }
  Gen& g = *owner_;
  KivUndo* partner = Partner();

  // The partner's whole group is made room for first: a replay that could not record its
  // way back is refused before it changes anything.
  if (partner != nullptr) {
    std::int64_t need = 0;
    for (std::int32_t offset : offsets) {
      const UndoHeader h = HeaderAt(offset);
      if (IsSnapshotKind(h.kind)) {
        need += kUndoHeaderSize;
      } else if (IsMarkerKind(h.kind)) {
        need += SnapshotSize(SnapshotFor(h.kind), h.index);
      }
    }
    if (!partner->Reserve(need)) return false;
    partner->BeginGroup(*GetLastGroupName(), false);
  }

  const int ownKind = g.GeometryKind();
  bool linesChanged = false;
  for (auto it = offsets.rbegin(); it != offsets.rend(); ++it) {
    const UndoHeader h = HeaderAt(*it);
    const int i = h.index;
    FRECT rect{};
    if (IsSnapshotKind(h.kind)) {
      if (!RestoreRecord(h.kind, i, PayloadAt(*it))) continue;
      if (ObjectKindOf(h.kind) == ownKind && ownKind != 0) restored.push_back(i);
      if (partner != nullptr) partner->AddMarker(MarkerFor(h.kind), i);
      const int rectKind = h.kind == kUndoAttributeSnapshot ? ownKind : ObjectKindOf(h.kind);
      if (ObjectRect(rectKind, i, rect)) rects.push_back(rect);
      if (h.kind == kUndoLineSnapshot || h.kind == kUndoPolygonSnapshot) linesChanged = true;
      ++objectCount;
    } else if (IsMarkerKind(h.kind)) {
      const std::int32_t snapshot = SnapshotFor(h.kind);
      if (SnapshotSize(snapshot, i) == 0) continue;  // no such record: nothing to take away
      if (partner != nullptr) TakeSnapshot(*partner, snapshot, i);
      if (ObjectKindOf(h.kind) == ownKind && ownKind != 0) removed.push_back(i);
      switch (h.kind) {
        case kUndoLineCreated: {
          GenLine& l = g.Line(i);
          l.state = kStateDeleted;
          std::vector<FPOINT>().swap(l.points);
          linesChanged = true;
          break;
        }
        case kUndoPolygonCreated: {
          GenPolygon& p = g.Polygon(i);
          p.state = kStateDeleted;
          std::vector<std::int32_t>().swap(p.lines);
          std::vector<std::int32_t>().swap(p.ringsPerRegion);
          linesChanged = true;
          break;
        }
        case kUndoPointCreated: g.Point(i).state = kStateDeleted; break;
        case kUndoTextCreated: g.Text(i).state = kStateDeleted; break;
        case kUndoAttributeCreated:
          g.Attributes()[static_cast<std::size_t>(i)].state = kStateDeleted;
          break;
        default: break;
      }
      const int rectKind = h.kind == kUndoAttributeCreated ? ownKind : ObjectKindOf(h.kind);
      if (ObjectRect(rectKind, i, rect)) rects.push_back(rect);
      ++objectCount;
    }
    // Joined CSV rows and dBase record blocks are replayed by the layers that hold them.
  }
  (void)rowCount;
  if (linesChanged) g.BuildNodes();
  TruncateTo(start);
  PopGroup();
  return true;
}

void GenUndo::ReplayDiscard() {
  std::vector<FRECT> rects;
  std::vector<int> restored;
  std::vector<int> removed;
  int objects = 0;
  int rows = 0;
  Replay(rects, restored, removed, objects, rows);
}

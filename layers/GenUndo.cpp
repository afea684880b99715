#include "layers/GenUndo.h"

#include <algorithm>
#include <new>
#include <string>

#include "common/ByteCursor.h"
#include "common/Messages.h"
#include "layers/Gen.h"
#include "layers/GenRecordCodec.h"

namespace {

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
    case kUndoCsvRowSnapshot: return stack.SnapshotCsvRow(index);
    case kUndoRecordBlockSnapshot: return stack.SnapshotRecordBlock(index);
    default: return false;
  }
}

bool IsSnapshotKind(std::int32_t kind) {
  return (kind >= kUndoLineSnapshot && kind <= kUndoTextSnapshot) || kind == kUndoAttributeSnapshot ||
         kind == kUndoCsvRowSnapshot || kind == kUndoRecordBlockSnapshot;
}
bool IsMarkerKind(std::int32_t kind) {
  return (kind >= kUndoLineCreated && kind <= kUndoTextCreated) || kind == kUndoAttributeCreated ||
         kind == kUndoCsvRowChanged || kind == kUndoRecordBlockChanged;
}

}  // namespace

// --- Snapshots ---------------------------------------------------------------------------

namespace {

// Calls visit with the layer's record of a snapshot kind at index; false when there is no
// such record, else what visit answers.
template <typename Layer, typename Visit>
bool VisitRecord(Layer& g, std::int32_t kind, int index, Visit visit) {
  if (index < 1) return false;
  switch (kind) {
    case kUndoLineSnapshot: return index <= g.LineRecordCount() && visit(g.Line(index));
    case kUndoPolygonSnapshot: return index <= g.PolygonRecordCount() && visit(g.Polygon(index));
    case kUndoPointSnapshot: return index <= g.PointRecordCount() && visit(g.Point(index));
    case kUndoTextSnapshot: return index <= g.TextRecordCount() && visit(g.Text(index));
    case kUndoAttributeSnapshot: {
      auto* record = g.GetAttributes(index);
      return record != nullptr && visit(*record);
    }
    default: return false;
  }
}

// Reads a snapshot of a record and puts it in place, in state normal whatever state it
// was taken in.
template <typename Record>
bool Restore(ByteReader& in, Record& target) {
  Record record;
  if (!GenRecordCodec::Snapshot().Read(in, record)) return false;
  record.state = kStateNormal;
  target = std::move(record);
  return true;
}

}  // namespace

bool GenUndo::EncodeRecord(std::int32_t kind, int index, std::string& out) const {
  if (kind == kUndoCsvRowSnapshot) {
    const JoinedCsvRow* row = owner_->JoinedCsv().Row(index);
    if (row == nullptr) return false;
    row->Serialize(out);
    return true;
  }
  if (kind == kUndoRecordBlockSnapshot) return owner_->EncodeDbfRecord(index, out);
  return VisitRecord(*static_cast<const Gen*>(owner_), kind, index, [&out](const auto& record) {
    GenRecordCodec::Snapshot().Write(out, record);
    return true;
  });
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
bool GenUndo::SnapshotCsvRow(int position) { return Snapshot(kUndoCsvRowSnapshot, position); }
bool GenUndo::SnapshotRecordBlock(int record) { return Snapshot(kUndoRecordBlockSnapshot, record); }

// --- Restoring ---------------------------------------------------------------------------

bool GenUndo::RestoreRecord(std::int32_t kind, int index, std::span<const std::uint8_t> bytes) {
  if (kind == kUndoCsvRowSnapshot) {
    JoinedCsvRow* row = owner_->JoinedCsv().Row(index);
    if (row == nullptr) return false;
    // The snapshot holds every field of the row with its zero byte: the row takes back as
    // many fields as it had then, since a record paste may have left it with fewer.
    row->fields.resize(static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), std::uint8_t{0})));
    row->Deserialize(bytes);
    return true;
  }
  if (kind == kUndoRecordBlockSnapshot) return owner_->RestoreDbfRecord(index, bytes);
  ByteReader in(bytes);
  return VisitRecord(*owner_, kind, index, [&in](auto& record) { return Restore(in, record); });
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

void GenUndo::JoinedRowRects(int position, std::vector<FRECT>& rects) const {
  const Gen& g = *owner_;
  const JoinedCsvRow* row = g.JoinedCsv().Row(position);
  if (row == nullptr) return;
  const int kind = g.GeometryKind();
  if (kind != kKindPoint && kind != kKindLine && kind != kKindPolygon) return;
  const int count = g.ObjectRecordCount();
  for (int i = 1; i <= count; ++i) {
    if (g.GetObjectState(i) == kStateDeleted) continue;
    if (g.FindCsvRowForObject(i, g.GetObjectId(i)) != row) continue;
    FRECT rect{};
    if (ObjectRect(kind, i, rect)) rects.push_back(rect);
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
  std::vector<int> classed;
  for (auto it = offsets.rbegin(); it != offsets.rend(); ++it) {
    const UndoHeader h = HeaderAt(*it);
    const int i = h.index;
    FRECT rect{};
    if (h.kind == kUndoCsvRowSnapshot) {
      if (!RestoreRecord(h.kind, i, PayloadAt(*it))) continue;
      if (partner != nullptr) partner->AddMarker(kUndoCsvRowChanged, i);
      JoinedRowRects(i, rects);
      ++rowCount;
    } else if (h.kind == kUndoCsvRowChanged) {
      if (g.JoinedCsv().Row(i) == nullptr) continue;
      if (partner != nullptr) partner->SnapshotCsvRow(i);
      JoinedRowRects(i, rects);
      ++rowCount;
    } else if (h.kind == kUndoRecordBlockSnapshot) {
      // A dBase record is part of its object: it redraws the object and counts as one.
      if (!RestoreRecord(h.kind, i, PayloadAt(*it))) continue;
      if (partner != nullptr) partner->AddMarker(kUndoRecordBlockChanged, i);
      if (ObjectRect(ownKind, i, rect)) rects.push_back(rect);
      ++objectCount;
    } else if (h.kind == kUndoRecordBlockChanged) {
      // Records are never taken away while the layer is open: the marker only keeps the
      // record as it is now for the way back.
      if (SnapshotSize(kUndoRecordBlockSnapshot, i) == 0) continue;
      if (partner != nullptr) partner->SnapshotRecordBlock(i);
      if (ObjectRect(ownKind, i, rect)) rects.push_back(rect);
      ++objectCount;
    } else if (IsSnapshotKind(h.kind)) {
      if (!RestoreRecord(h.kind, i, PayloadAt(*it))) continue;
      if (ObjectKindOf(h.kind) == ownKind && ownKind != 0) restored.push_back(i);
      if (ObjectKindOf(h.kind) == ownKind || h.kind == kUndoAttributeSnapshot) classed.push_back(i);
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
          p.lines.clear();
          p.ringsPerRegion.clear();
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
  }
  if (linesChanged) g.BuildNodes();
  // A snapshot keeps the class values of its time: an object recorded while the classes
  // were hidden (or differently made) takes the class style the shown classes give it now,
  // as a new object does.
  for (int i : classed) g.GiveClassStyle(i);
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

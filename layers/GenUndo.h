// GenUndo: the undo and redo stacks of a user layer (Gen). It records snapshots of the
// layer's object and attribute records and the markers of records created or changed, and
// replays a group: snapshots are written back (the record returns in state normal, whatever
// its state was), created records are deleted again, and each step's opposite goes to the
// partner stack.
//
// How an edit records (the layer's edit operations follow it):
//   1. BeginGroup(name, true) on the undo stack;
//   2. before a record is deleted or changed in place, its snapshot;
//   3. the change (a deletion only sets kStateDeleted; new records are appended);
//   4. a created marker for every record created, and for every record changed in place.
// An edit that cannot have its whole group is refused before it changes anything: it asks
// for the room of all its records with Reserve (SnapshotSize gives each snapshot's size)
// and goes ahead only when that answers true.
//
// Snapshots are kept in the snapshot form of GenRecordCodec, which restores every field of
// the record with its vertex and index lists; attribute records keep their texts as UTF-8,
// so that undo never loses a character that a code-page file could not hold.
//
// A joined CSV row is recorded by its position in the joined table (snapshot 6 with its
// fields as NUL-terminated texts, marker 15); replaying it rewrites the row's fields and
// counts a joined row, not an object. The dBase record of an object of a shapefile-backed
// layer (snapshot 7, marker 16) is kept in the form its layer gives (Gen::EncodeDbfRecord)
// and written back byte for byte; it counts as its object. A marker 16 never removes a
// record: records stay while the layer is open, so undoing an added object keeps its
// record, as the layer does.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/FPoint.h"
#include "layers/GenRecords.h"
#include "layers/KivUndo.h"

class Gen;

// The snapshot and marker kinds of a layer kind's objects.
inline std::int32_t SnapshotKindOf(int kind) {
  switch (kind) {
    case kKindPoint: return kUndoPointSnapshot;
    case kKindLine: return kUndoLineSnapshot;
    case kKindPolygon: return kUndoPolygonSnapshot;
    default: return kUndoTextSnapshot;
  }
}
inline std::int32_t MarkerKindOf(int kind) {
  switch (kind) {
    case kKindPoint: return kUndoPointCreated;
    case kKindLine: return kUndoLineCreated;
    case kKindPolygon: return kUndoPolygonCreated;
    default: return kUndoTextCreated;
  }
}

class GenUndo : public KivUndo {
 public:
  explicit GenUndo(Gen* owner) : owner_(owner) {}

  Gen* Owner() const { return owner_; }

  bool Replay(std::vector<FRECT>& rects, std::vector<int>& restored, std::vector<int>& removed,
              int& objectCount, int& rowCount) override;
  void ReplayDiscard() override;

  // Kinds 0, 1, 2, 3 and 5 of the owner's record at index; false when the index is not a
  // record of the owner or memory failed (after its message; nothing is written).
  bool SnapshotLine(int index) override;
  bool SnapshotPolygon(int index) override;
  bool SnapshotPoint(int index) override;
  bool SnapshotText(int index) override;
  bool SnapshotAttributes(int index) override;
  // Kind 6 of the joined row at position (0-based); false when there is no such row.
  bool SnapshotCsvRow(int position) override;
  // Kind 7 of the dBase record of object index; false for a layer without a table.
  bool SnapshotRecordBlock(int record) override;

  // The bytes a snapshot of kind would take on the stack, header included; 0 when there
  // is no such record.
  std::int64_t SnapshotSize(std::int32_t kind, int index) const;

 private:
  bool Snapshot(std::int32_t kind, int index);
  // The record of kind and index (0-3, 5) in this class's form; false for no such record.
  bool EncodeRecord(std::int32_t kind, int index, std::string& out) const;
  // Writes a snapshot back; false when the index or the bytes do not fit the layer.
  bool RestoreRecord(std::int32_t kind, int index, std::span<const std::uint8_t> bytes);
  // The redraw rectangle of object index of kind (1, 2, 3, 5); false for none.
  bool ObjectRect(int kind, int index, FRECT& rect) const;
  // The rectangles of the live objects joined to the row at position.
  void JoinedRowRects(int position, std::vector<FRECT>& rects) const;

  Gen* owner_;
};

// KivUndo: one stack of undo (or redo) groups. A layer owns two of them, its undo stack
// and its redo stack, each the other's partner. An edit opens a named group and records in
// it, for every record it touches, a snapshot of the record as it was or a marker saying
// that the record was created or changed in place. Replaying the newest group writes the
// opposite steps into a group of the same name on the partner, so undo and redo mirror
// each other exactly.
//
// Records lie back to back in one byte buffer. Each starts with a header of three 32-bit
// ints (kind, 1-based index, the record's whole size); a marker is the header alone. The
// buffer lives in memory only and is never written to a file, so the bytes behind a header
// are whatever form the subclass chooses to restore its record from.
//
// Running out of memory: growth is asked for before anything is written, and a failure
// shows the memory message and answers false with the stack unchanged. An edit that must
// not go ahead with an incomplete group reserves the room for all its records first
// (Reserve) and is refused when that fails.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/FPoint.h"

// Record kinds. Kinds 4, 8 and 13 are not used.
inline constexpr std::int32_t kUndoLineSnapshot = 0;
inline constexpr std::int32_t kUndoPolygonSnapshot = 1;
inline constexpr std::int32_t kUndoPointSnapshot = 2;
inline constexpr std::int32_t kUndoTextSnapshot = 3;
inline constexpr std::int32_t kUndoAttributeSnapshot = 5;
inline constexpr std::int32_t kUndoCsvRowSnapshot = 6;       // a joined CSV row's fields
inline constexpr std::int32_t kUndoRecordBlockSnapshot = 7;  // a dBase record, byte for byte
inline constexpr std::int32_t kUndoLineCreated = 9;
inline constexpr std::int32_t kUndoPolygonCreated = 10;
inline constexpr std::int32_t kUndoPointCreated = 11;
inline constexpr std::int32_t kUndoTextCreated = 12;
inline constexpr std::int32_t kUndoAttributeCreated = 14;
inline constexpr std::int32_t kUndoCsvRowChanged = 15;
inline constexpr std::int32_t kUndoRecordBlockChanged = 16;

inline constexpr std::int32_t kUndoHeaderSize = 12;

struct UndoHeader {
  std::int32_t kind = 0;
  std::int32_t index = 0;
  std::int32_t size = kUndoHeaderSize;  // the whole record, header included
};

class KivUndo {
 public:
  // Offsets are 32-bit, so the buffer never grows beyond this.
  static constexpr std::int64_t kMaxCapacity = 0x7fffffff;
  // Every growth adds this much beyond twice the need, so a large edit costs few copies.
  static constexpr std::int64_t kGrowthSlack = 131072;
  // The group lists grow by this many entries at a time.
  static constexpr std::size_t kGroupListStep = 64;

  KivUndo();
  virtual ~KivUndo();
  KivUndo(const KivUndo&) = delete;
  KivUndo& operator=(const KivUndo&) = delete;

  KivUndo* Partner() const { return partner_; }
  void SetPartner(KivUndo* partner) { partner_ = partner; }

  // Opens a group named name at the current end of the buffer. With clearPartner (every
  // user's edit) the partner is cleared: redo is lost after a new edit.
  void BeginGroup(const std::string& name, bool clearPartner);
  // Makes room for the whole record header.size and writes its header; the caller then
  // writes the rest with AppendBytes. False, after the memory message, when the room
  // cannot be had (nothing is written).
  bool AppendHeader(const UndoHeader& header);
  // Copies bytes behind the header just written; they must fit in the room it made.
  void AppendBytes(std::span<const std::uint8_t> bytes);
  // Writes the marker {kind, index, 12}; false, after the memory message, when it cannot.
  bool AddMarker(std::int32_t kind, std::int32_t index);
  // Makes sure that bytes more can be recorded without growing the buffer again; false,
  // after the memory message, when they cannot.
  bool Reserve(std::int64_t bytes);

  // The offsets of the records from start up to end.
  void GetGroupRecords(std::int32_t start, std::int32_t end, std::vector<std::int32_t>& offsets) const;
  // The newest group's name; none without a group.
  std::optional<std::string> GetLastGroupName() const;
  // Removes the newest group's start and name (not its records).
  void PopGroup();
  // Drops the newest group when nothing was recorded in it (an edit that was refused).
  void DropEmptyGroup();
  // Frees the buffer and both lists.
  void Clear();

  int GroupCount() const { return static_cast<int>(groupStarts_.size()); }
  std::int32_t Used() const { return used_; }
  std::int32_t Capacity() const { return capacity_; }
  // The header of the record at offset, and the bytes behind it.
  UndoHeader HeaderAt(std::int32_t offset) const;
  std::span<const std::uint8_t> PayloadAt(std::int32_t offset) const;

  // A ceiling below kMaxCapacity for the buffer: growth beyond it fails as a failed
  // allocation does. Lets a test or a cautious caller see the refusal without exhausting
  // the machine.
  void SetCapacityLimit(std::int64_t bytes) { capacityLimit_ = bytes; }

  // --- Replay and snapshots: the record kinds a subclass understands -----------------
  // Replays the newest group onto the partner; rects receives the redraw rectangles,
  // restored and removed the indexes of objects of the owner's kind brought back and
  // taken away, objectCount the object records and rowCount the joined rows replayed.
  // False when there was nothing to replay.
  virtual bool Replay(std::vector<FRECT>& rects, std::vector<int>& restored,
                      std::vector<int>& removed, int& objectCount, int& rowCount);
  virtual bool ReplayImage() { return false; }
  // Replay with the results dropped.
  virtual void ReplayDiscard() {}
  // Snapshots of one record of the owner; false when nothing was recorded.
  virtual bool SnapshotLine(int /*index*/) { return false; }
  virtual bool SnapshotPolygon(int /*index*/) { return false; }
  virtual bool SnapshotPoint(int /*index*/) { return false; }
  virtual bool SnapshotText(int /*index*/) { return false; }
  virtual bool SnapshotAttributes(int /*index*/) { return false; }
  virtual bool SnapshotCsvRow(int /*index*/) { return false; }
  virtual bool SnapshotRecordBlock(int /*index*/) { return false; }
  virtual bool SnapshotImage() { return false; }

 protected:
  const std::vector<std::int32_t>& GroupStarts() const { return groupStarts_; }
  // Cuts the buffer back to offset (the start of the group just replayed).
  void TruncateTo(std::int32_t offset) { used_ = offset; }

 private:
  // Grows the buffer so that used + need stays below the capacity.
  bool Grow(std::int64_t need);

  std::vector<std::int32_t> groupStarts_;
  std::vector<std::string> groupNames_;
  std::int32_t capacity_ = 0;
  std::int32_t used_ = 0;
  std::vector<std::uint8_t> buffer_;
  KivUndo* partner_ = nullptr;
  std::int64_t capacityLimit_ = kMaxCapacity;
};

// ImgMap: a map image placed by four free corners (a scanned map, an aerial photo, a rotated
// KML overlay). The user moves it, turns and scales it about a chosen centre and drags single
// corners and edges; every committed change is one group on the image's own undo stack
// (ImgMapUndo), and the position can be locked against the georeferencing tools.
//
// Corners are in display coordinates (degrees, or Web Mercator metres once converted), in
// the order lower-left, upper-left, upper-right, lower-right; the extent is always their
// bounding box. Rotate and Zoom always start from the saved corners, so repeated previews
// of one interaction never accumulate. The edit counter counts position changes not yet
// written to the image position file. The drawing is in draw/ImgMapDraw.h.
#pragma once

#include <array>
#include <vector>

#include "common/FPoint.h"
#include "layers/KivUndo.h"
#include "raster/Ras.h"

class ImgMap;

// The one record kind of an image's stacks: the four corners as they were.
inline constexpr std::int32_t kUndoImageCorners = 8;
inline constexpr std::int32_t kImageCornerRecordSize = kUndoHeaderSize + 64;

class ImgMapUndo : public KivUndo {
 public:
  explicit ImgMapUndo(ImgMap& owner) : owner_(owner) {}

  // Appends one corner record with the owner's current corners; false (nothing recorded)
  // when the buffer cannot grow.
  bool SnapshotImage() override;
  // Undoes the newest group onto the owner, recording the way back in a group of the same
  // name on the partner; rects gets the extents before and after, to be redrawn. False
  // without a group.
  bool ReplayImage(std::vector<FRECT>& rects);
  bool ReplayImage() override {
    std::vector<FRECT> rects;
    return ReplayImage(rects);
  }

 private:
  ImgMap& owner_;
};

class ImgMap : public Ras {
 public:
  ImgMap();
  ~ImgMap() override;

  // extent := bounding box of the four corners.
  void CalcExtent() override;
  // Converts corners and extent to Web Mercator once (coordinate kind 3); a latitude beyond
  // the display's range is reported and clamped.
  bool ToWebMercator() override;
  void UnlockPosition() override { positionLocked_ = 0; }
  void LockPosition() override { positionLocked_ = 1; }
  int IsPositionLocked() const override { return positionLocked_; }

  // --- Position edits (world offsets and points in display coordinates) -------------------
  void GetCorners(std::array<FPOINT, 4>& out) const { out = corners_; }
  void SaveCorners() { savedCorners_ = corners_; }
  // corners := saved corners; the extent is left as it is.
  void RestoreCorners() { corners_ = savedCorners_; }
  const std::array<FPOINT, 4>& SavedCorners() const { return savedCorners_; }
  // Corner i (0-3) := p, one unsaved edit; false for another i.
  bool SetCorner(int i, const FPOINT& p);
  // Edge e (0 left, 1 top, 2 right, 3 bottom: corners e and e + 1) moves by (dx, dy), one
  // unsaved edit; nothing for another e.
  void MoveEdge(int e, double dx, double dy);
  // The whole image moves by (dx, dy), one unsaved edit.
  void MoveBy(double dx, double dy);
  // Turns the saved corners by angle radians about the centre, in device space of the
  // transform the last drawing took (so the shape on screen is kept whatever the x and y
  // scales); a positive angle turns clockwise on the screen. Counts no edit.
  void Rotate(double angle);
  // Scales the saved corners about the centre by (sx, sy) in world coordinates; a negative
  // factor mirrors. Counts no edit.
  void Zoom(double sx, double sy);

  const FPOINT& Centre() const { return centre_; }
  void SetCentre(const FPOINT& p) { centre_ = p; }

  ImgMapUndo& Undo() { return *static_cast<ImgMapUndo*>(UndoStack()); }
  ImgMapUndo& Redo() { return *static_cast<ImgMapUndo*>(RedoStack()); }

 private:
  std::array<FPOINT, 4> savedCorners_{};
  FPOINT centre_{};
  int positionLocked_ = 0;
};

/*
 * Records, replays and applies position changes of an image placed by four corners. SetCorner,
 * MoveEdge and MoveBy change the live corners directly, whereas Rotate and Zoom rebuild them from
 * the saved copy, so the corners must be saved and the centre set before such an interaction
 * starts. All five recompute the extent afterwards. Undo exchanges states between two stacks:
 * before a recorded position goes back onto the owner, the present one is recorded on the partner.
 */
#include "raster/ImgMap.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "common/CoordinateCodes.h"
#include "common/WebMercator.h"

namespace {

FRECT BoundsOf(const std::array<FPOINT, 4>& p) {
  FRECT r{p[0].x, p[0].y, p[0].x, p[0].y};
  for (const FPOINT& q : p) {
    r.xmin = std::min(r.xmin, q.x);
    r.ymin = std::min(r.ymin, q.y);
    r.xmax = std::max(r.xmax, q.x);
    r.ymax = std::max(r.ymax, q.y);
  }
  return r;
}

}  // namespace

// --- ImgMapUndo ----------------------------------------------------------------------------

bool ImgMapUndo::SnapshotImage() {
  // The record size in the header covers the 8 doubles appended below (64 bytes), x before y for
  // each corner; ReplayImage reads them back in the same order.
  if (!AppendHeader(UndoHeader{kUndoImageCorners, 0, kImageCornerRecordSize})) return false;
  std::array<FPOINT, 4> corners{};
  owner_.GetCorners(corners);
  double values[8];
  for (int i = 0; i < 4; ++i) {
    values[2 * i] = corners[static_cast<std::size_t>(i)].x;
    values[2 * i + 1] = corners[static_cast<std::size_t>(i)].y;
  }
  AppendBytes(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(values), sizeof values));
  return true;
}

bool ImgMapUndo::ReplayImage(std::vector<FRECT>& rects) {
  if (GroupCount() == 0) return false;
  const std::int32_t start = GroupStarts().back();
  std::vector<std::int32_t> offsets;
  GetGroupRecords(start, Used(), offsets);
  // A group without any record is dropped, and the partner gets no group for it.
  if (offsets.empty()) {
    TruncateTo(start);
    PopGroup();
    return false;
  }
  auto* partner = static_cast<ImgMapUndo*>(Partner());
  // The partner's group is opened while this stack's group still exists, because its name is taken
  // from there.
  if (partner != nullptr) partner->BeginGroup(*GetLastGroupName(), false);
  rects.push_back(owner_.Extent());
  for (auto it = offsets.rbegin(); it != offsets.rend(); ++it) {
    const UndoHeader h = HeaderAt(*it);
    const std::span<const std::uint8_t> payload = PayloadAt(*it);
    if (h.kind != kUndoImageCorners || payload.size() < 8 * sizeof(double)) continue;
    // The present corners must be recorded before SetCorners replaces them; in the other order the
    // partner would hold the restored position and redo would change nothing.
    if (partner != nullptr) partner->SnapshotImage();
    double values[8];
    std::memcpy(values, payload.data(), sizeof values);
    std::array<FPOINT, 4> corners{};
    for (int i = 0; i < 4; ++i) corners[static_cast<std::size_t>(i)] = FPOINT{values[2 * i], values[2 * i + 1]};
    owner_.SetCorners(corners);
    rects.push_back(owner_.Extent());
  }
  TruncateTo(start);
  PopGroup();
  return true;
}

// --- ImgMap --------------------------------------------------------------------------------

ImgMap::ImgMap() {
  SetUndoStacks(std::make_unique<ImgMapUndo>(*this), std::make_unique<ImgMapUndo>(*this));
}

ImgMap::~ImgMap() = default;

void ImgMap::CalcExtent() { SetExtent(BoundsOf(corners_)); }

bool ImgMap::ToWebMercator() {
  if (CoordinateKind() == kCoordWebMercator) return true;
  SetCoordinateKind(kCoordWebMercator);
  CheckMercatorRange(PathName(), Extent());
  FRECT converted{};
  LonLatRectToMercator(Extent(), converted);
  SetExtent(converted);
  LonLatArrayToMercator(corners_.data(), static_cast<std::ptrdiff_t>(corners_.size()));
  // Rotate and Zoom copy the saved corners back into the live ones, so both sets must change units
  // together.
  LonLatArrayToMercator(savedCorners_.data(), static_cast<std::ptrdiff_t>(savedCorners_.size()));
  return true;
}

bool ImgMap::SetCorner(int i, const FPOINT& p) {
  if (i < 0 || i > 3) return false;
  corners_[static_cast<std::size_t>(i)] = p;
  CalcExtent();
  AddEdits(1);
  return true;
}

void ImgMap::MoveEdge(int e, double dx, double dy) {
  if (e < 0 || e > 3) return;
  // The modulo closes the ring: edge 3 moves corners 3 and 0.
  for (int k : {e, (e + 1) % 4}) {
    corners_[static_cast<std::size_t>(k)].x += dx;
    corners_[static_cast<std::size_t>(k)].y += dy;
  }
  CalcExtent();
  AddEdits(1);
}

void ImgMap::MoveBy(double dx, double dy) {
  for (FPOINT& p : corners_) {
    p.x += dx;
    p.y += dy;
  }
  CalcExtent();
  AddEdits(1);
}

void ImgMap::Rotate(double angle) {
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  double mx = 0.0;
  double my = 0.0;
  WorldToDeviceF(centre_, mx, my);
  corners_ = savedCorners_;
  for (FPOINT& p : corners_) {
    double px = 0.0;
    double py = 0.0;
    WorldToDeviceF(p, px, py);
    const double dx = px - mx;
    const double dy = py - my;
    // A quarter turn (c = 0, s = 1) takes the device offset (10, 0) to (0, 10).
    DeviceFToWorld(dx * c - dy * s + mx, dy * c + dx * s + my, p);
  }
  CalcExtent();
}

void ImgMap::Zoom(double sx, double sy) {
  corners_ = savedCorners_;
  for (FPOINT& p : corners_) {
    // With the centre at x = 100 and sx = 0.5, a corner at 104 lands on 102; with sx = -1 it lands
    // on 96.
    p.x = (p.x - centre_.x) * sx + centre_.x;
    p.y = (p.y - centre_.y) * sy + centre_.y;
  }
  CalcExtent();
}

/*
 * Keeps one elevation grid: its heights, shade angles and image, the lookup of a value at a map
 * point, and its record in the own elevation file. Rows are stored from north to south while map y
 * grows northward, so lookups flip the row. A record is read by checking the head, then
 * allocating, then filling the arrays, then making the image, because each step uses the size or
 * extent set before it. Extent, corners and sub-image rectangles change in place between degrees
 * and Web Mercator, and webMercator_ says which they hold; secondRect_ is never converted.
 */
#include "raster/GsiDemMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>

#include "common/ByteCursor.h"
#include "common/LargeBuffer.h"
#include "common/PathUtil.h"
#include "common/PointArray.h"
#include "common/ProjGK.h"
#include "common/TextHelpers.h"
#include "common/WebMercator.h"
#include "platform/TextCodec.h"
#include "raster/GsiDem.h"

namespace {

constexpr const char* kMemoryMessage = "%s\nメモリの確保に失敗しました。";

}  // namespace

// The grid keeps a reference to its background, which must therefore outlive it.
GsiDemMesh::GsiDemMesh(const GsiDem& owner) : owner_(owner), waterValue_(owner.WaterValue()) {}

GsiDemMesh::~GsiDemMesh() = default;

bool GsiDemMesh::OwnerIsPlane() const { return owner_.IsPlane(); }

void GsiDemMesh::SetDisplayName(const std::string& name) {
  // The name field holds 63 CP932 bytes; the cut falls between characters.
  displayName_ = platform::CutToCp932Bytes(name, kNameBytes - 1);
}

// Gives both arrays the same cell count. The size fields change only on success, so after running
// out of memory they can still hold old values; lookups test for an empty grid first.
bool GsiDemMesh::AllocateGrid(int width, int height, int fill, const std::string& what) {
  // Widened before multiplying: 50000 x 50000 is 2.5 billion, more than a 32-bit int holds.
  const std::int64_t cells = static_cast<std::int64_t>(width) * height;
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || cells > kMaxCells) {
    ShowWarning(kMemoryMessage, what.c_str());
    return false;
  }
  try {
    ReserveLarge(grid_, static_cast<std::size_t>(cells));
    grid_.assign(static_cast<std::size_t>(cells), static_cast<std::int16_t>(fill));
    ReserveLarge(shade_, static_cast<std::size_t>(cells));
    shade_.assign(static_cast<std::size_t>(cells), 0);
  } catch (const std::bad_alloc&) {
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<std::int16_t>().swap(grid_);
    std::vector<std::int16_t>().swap(shade_);
    ShowWarning(kMemoryMessage, what.c_str());
    return false;
  }
  width_ = width;
  height_ = height;
  return true;
}

// Cells per map unit on each axis: 225 columns over 0.0125 degrees give 18000. An axis without
// length gets 0 instead of a division by zero.
void GsiDemMesh::UpdatePixelsPerUnit() {
  const double w = extent_.xmax - extent_.xmin;
  const double h = extent_.ymax - extent_.ymin;
  pixelsPerUnitX_ = w != 0.0 ? width_ / w : 0.0;
  pixelsPerUnitY_ = h != 0.0 ? height_ / h : 0.0;
}

// Needs the grid size and the extent to be set already. On failure the grid arrays stay allocated,
// so the caller has to give up the mesh.
bool GsiDemMesh::FinishImage(const std::string& what) {
  bool made = false;
  try {
    made = image_.Create(width_, height_, 24);
  } catch (const std::bad_alloc&) {
    made = false;
  }
  if (!made) {
    ShowWarning(kMemoryMessage, what.c_str());
    return false;
  }
  UpdatePixelsPerUnit();
  return true;
}

// Sets only the scales; the rectangles stay empty until SetAsterOffset fills them.
void GsiDemMesh::MakeSubTiles() {
  subTiles_.clear();
  subTiles_.resize(static_cast<std::size_t>(kAsterSplit * kAsterSplit));
  for (AsterSubTile& sub : subTiles_) {
    sub.pixelsPerUnitX = pixelsPerUnitX_;
    sub.pixelsPerUnitY = pixelsPerUnitY_;
  }
}

// --- Looking up -------------------------------------------------------------------------

int GsiDemMesh::GetValue(const FPOINT& point) const {
  if (grid_.empty()) return kDemNoData;
  const double w = extent_.xmax - extent_.xmin;
  const double h = extent_.ymax - extent_.ymin;
  if (w <= 0.0 || h <= 0.0) return kDemNoData;
  double c = std::trunc((point.x - extent_.xmin) / w * width_);
  double r = 0.0;
  if (tiled_ && subTiles_.size() == static_cast<std::size_t>(kAsterSplit * kAsterSplit)) {
    // Sub-image rows are unequal in Web Mercator: find the row, then the cell inside it.
    int subRow = kAsterSplit - 1;
    // The sub-images of one row share their y range, so the first of each row stands for all. The
    // range is half-open, so a shared edge belongs to the northern row; a point in no row falls to
    // the northernmost.
    for (int i = 0; i < kAsterSplit; ++i) {
      const FRECT& s = subTiles_[static_cast<std::size_t>(i * kAsterSplit)].rect;
      if (s.ymin <= point.y && point.y < s.ymax) {
        subRow = i;
        break;
      }
    }
    const FRECT& s = subTiles_[static_cast<std::size_t>(subRow * kAsterSplit)].rect;
    const double sh = s.ymax - s.ymin;
    // Whole sub-rows below plus the part inside this one: halfway up sub-row 2 gives 2.5 x
    // kAsterSubCells, rounded down.
    r = kAsterSubCells * subRow + (sh > 0.0 ? std::floor(kAsterSubCells * (point.y - s.ymin) / sh) : 0.0);
  } else {
    r = std::trunc((point.y - extent_.ymin) / h * height_);
  }
  // Points are inside the extent; the clamps guard the edges and rounding, the test an
  // extent that is no number.
  if (!std::isfinite(c) || !std::isfinite(r)) return kDemNoData;
  const int column = static_cast<int>(std::clamp(c, 0.0, static_cast<double>(width_ - 1)));
  const int row = static_cast<int>(std::clamp(r, 0.0, static_cast<double>(height_ - 1)));
  // Row 0 is the southernmost here but the last one stored: with 150 rows it reads stored row 149.
  return grid_[static_cast<std::size_t>(height_ - 1 - row) * static_cast<std::size_t>(width_) +
               static_cast<std::size_t>(column)];
}

// For grids whose cells lie in a plane zone. The point is tested against the corners in map
// coordinates, then taken through longitude and latitude into the zone, where the cells form a
// plain rectangle.
int GsiDemMesh::GetValuePlane(const FPOINT& point) const {
  if (grid_.empty()) return kDemNoData;
  if (!PointInPolygon(point, 4, corners_.data())) return kDemNoData;
  FPOINT lonLat = point;
  if (webMercator_) MercatorToLonLat(point, lonLat);
  // ReadVleRecord accepts any zone number, so one without a projection ends here as no data.
  const std::optional<ProjGK> proj = ProjGK::ForPlaneZone(zone_, "GRS80");
  if (!proj) return kDemNoData;
  double x = 0.0;
  double y = 0.0;
  proj->ForwardXY(lonLat, x, y);
  const double pw = secondRect_.xmax - secondRect_.xmin;
  const double ph = secondRect_.ymax - secondRect_.ymin;
  if (pw <= 0.0 || ph <= 0.0) return kDemNoData;
  const double c = std::trunc(width_ * (x - secondRect_.xmin) / pw);
  const double r = std::trunc(height_ * (y - secondRect_.ymin) / ph);
  if (!std::isfinite(c) || !std::isfinite(r)) return kDemNoData;
  const int column = static_cast<int>(std::clamp(c, 0.0, static_cast<double>(width_ - 1)));
  const int row = static_cast<int>(std::clamp(r, 0.0, static_cast<double>(height_ - 1)));
  return grid_[static_cast<std::size_t>(height_ - 1 - row) * static_cast<std::size_t>(width_) +
               static_cast<std::size_t>(column)];
}

// Looks one extent away from the centre: a grid from 139.0 to 139.1 looks for its eastern
// neighbour at 139.15. Centres keep clear of shared edges. The links are plain pointers into the
// background's list and must be found again after grids are added or removed.
void GsiDemMesh::FindNeighbours() {
  const double cx = (extent_.xmin + extent_.xmax) / 2;
  const double cy = (extent_.ymin + extent_.ymax) / 2;
  const double w = extent_.xmax - extent_.xmin;
  const double h = extent_.ymax - extent_.ymin;
  east_ = owner_.FindMeshAt(cx + w, cy);
  north_ = owner_.FindMeshAt(cx, cy + h);
  west_ = owner_.FindMeshAt(cx - w, cy);
  south_ = owner_.FindMeshAt(cx, cy - h);
}

// Must run once per set of degrees: a second call would convert metres as if they were degrees.
void GsiDemMesh::ToWebMercator() {
  webMercator_ = true;
  LonLatArrayToMercator(corners_.data(), static_cast<std::ptrdiff_t>(corners_.size()));
  FRECT converted{};
  LonLatRectToMercator(extent_, converted);
  extent_ = converted;
  UpdatePixelsPerUnit();
  // Mercator stretches with latitude, so each sub-image needs its own vertical scale.
  for (AsterSubTile& sub : subTiles_) {
    LonLatRectToMercator(sub.rect, converted);
    sub.rect = converted;
    const double w = sub.rect.xmax - sub.rect.xmin;
    const double h = sub.rect.ymax - sub.rect.ymin;
    sub.pixelsPerUnitX = w != 0.0 ? kAsterSubCells / w : 0.0;
    sub.pixelsPerUnitY = h != 0.0 ? kAsterSubCells / h : 0.0;
  }
}

// Starts from secondRect_, the extent without offset, so repeated calls replace the offset instead
// of adding up.
void GsiDemMesh::SetAsterOffset(double dx, double dy) {
  if (!tiled_) return;
  // The rectangles are in degrees again from here; a Web Mercator map needs ToWebMercator
  // afterwards.
  webMercator_ = false;
  extent_ = FRECT{secondRect_.xmin + dx, secondRect_.ymin + dy, secondRect_.xmax + dx,
                  secondRect_.ymax + dy};
  UpdatePixelsPerUnit();
  if (subTiles_.size() != static_cast<std::size_t>(kAsterSplit * kAsterSplit)) MakeSubTiles();
  for (int r = 0; r < kAsterSplit; ++r) {
    for (int c = 0; c < kAsterSplit; ++c) {
      AsterSubTile& sub = subTiles_[static_cast<std::size_t>(r * kAsterSplit + c)];
      // Sub-images are 1/15 degree wide and high, counted from the south-west: column 3 runs from
      // 0.2 to about 0.267 degrees east of xmin.
      sub.rect = FRECT{extent_.xmin + c / 15.0, extent_.ymin + r / 15.0, extent_.xmin + (c + 1) / 15.0,
                       extent_.ymin + (r + 1) / 15.0};
      sub.pixelsPerUnitX = pixelsPerUnitX_;
      sub.pixelsPerUnitY = pixelsPerUnitY_;
    }
  }
}

// --- Own elevation file records -----------------------------------------------------------

std::uint64_t GsiDemMesh::GetVleRecordSize() const {
  // Two bytes of height and two of shade per cell: 225 x 150 cells take 135000 bytes plus the
  // head. Must agree with what WriteVleRecord appends.
  return 4ULL * static_cast<std::uint64_t>(width_) * static_cast<std::uint64_t>(height_) +
         (OwnerIsPlane() ? kVlePlaneRecordHead : kVleRecordHead);
}

// Reads one record from the start of bytes; consumed tells the caller where the next begins and
// stays 0 on failure. A bad format is returned without a message, kResultReported after one was
// shown. Members may be partly filled after a failure, so the mesh should then be dropped.
ResultCode GsiDemMesh::ReadVleRecord(std::span<const std::uint8_t> bytes, const std::string& vlePath,
                                     std::size_t& consumed) {
  consumed = 0;
  const bool plane = OwnerIsPlane();
  const std::size_t head = plane ? kVlePlaneRecordHead : kVleRecordHead;
  if (bytes.size() < head) return kResultBadFormat;
  ByteReader in(bytes);
  std::span<const std::uint8_t> nameBytes;
  in.ReadBytes(kNameBytes, nameBytes);
  FRECT e{};
  std::int32_t width = 0;
  std::int32_t height = 0;
  in.ReadF64(e.xmin);
  in.ReadF64(e.ymin);
  in.ReadF64(e.xmax);
  in.ReadF64(e.ymax);
  in.ReadI32(width);
  in.ReadI32(height);
  const std::int64_t cells = static_cast<std::int64_t>(width) * height;
  // The side and cell limits come before the byte count, so the multiplication by 4 cannot
  // overflow; the subtraction cannot wrap because the head's length was checked above.
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || cells > kMaxCells ||
      static_cast<std::uint64_t>(cells) * 4 > bytes.size() - head) {
    return kResultBadFormat;
  }
  // An extent that is no finite, non-empty rectangle places no grid (and no drawing could
  // turn it into device units).
  if (!std::isfinite(e.xmin) || !std::isfinite(e.ymin) || !std::isfinite(e.xmax) || !std::isfinite(e.ymax) ||
      !(e.xmin < e.xmax) || !(e.ymin < e.ymax)) {
    return kResultBadFormat;
  }
  const char* raw = reinterpret_cast<const char*>(nameBytes.data());
  // A name that fills the whole field has no terminating zero, hence the bounded length.
  const std::string name = platform::Utf8FromCp932(std::string_view(raw, strnlen(raw, kNameBytes)));
  if (plane) {
    ByteReader p(bytes.subspan(kVleRecordHead));
    std::int32_t zone = 0;
    p.ReadI32(zone);
    p.ReadF64(secondRect_.xmin);
    p.ReadF64(secondRect_.ymin);
    p.ReadF64(secondRect_.xmax);
    p.ReadF64(secondRect_.ymax);
    for (FPOINT& c : corners_) {
      p.ReadF64(c.x);
      p.ReadF64(c.y);
    }
    for (const FPOINT& c : corners_) {
      if (!std::isfinite(c.x) || !std::isfinite(c.y)) return kResultBadFormat;
    }
    zone_ = zone;
  }
  sourcePath_ = vlePath;
  displayName_ = name;
  extent_ = e;
  if (!AllocateGrid(width, height, kDemNoData, displayName_)) return kResultReported;
  const std::uint8_t* p = bytes.data() + head;
  // Low byte first, put together by hand so that the machine's byte order does not matter: F1 D8
  // becomes -9999.
  for (std::size_t i = 0; i < grid_.size(); ++i, p += 2) {
    grid_[i] = static_cast<std::int16_t>(p[0] | p[1] << 8);
  }
  // p runs on from the heights; the shade angles follow them without a gap.
  for (std::size_t i = 0; i < shade_.size(); ++i, p += 2) {
    shade_[i] = static_cast<std::int16_t>(p[0] | p[1] << 8);
  }
  if (!FinishImage(displayName_)) return kResultReported;
  consumed = head + static_cast<std::size_t>(cells) * 4;
  return kResultSuccess;
}

// Appends one record to out and makes vlePath the grid's source. Extent and corners are written in
// degrees, converted in copies so that the open map keeps its own coordinates.
void GsiDemMesh::WriteVleRecord(std::string& out, const std::string& vlePath) {
  sourcePath_ = vlePath;
  const bool plane = OwnerIsPlane();
  FRECT e = extent_;
  std::array<FPOINT, 4> corners = corners_;
  if (webMercator_) {
    MercatorRectToLonLat(extent_, e);
    MercatorArrayToLonLat(corners.data(), static_cast<std::ptrdiff_t>(corners.size()));
  }
  const std::size_t start = out.size();
  const std::string name = platform::Cp932FromUtf8(platform::CutToCp932Bytes(displayName_, kNameBytes - 1));
  out += name;
  // The cut to kNameBytes - 1 keeps this count above zero, so the field ends in a zero byte.
  out.append(kNameBytes - name.size(), '\0');
  AppendF64(out, e.xmin);
  AppendF64(out, e.ymin);
  AppendF64(out, e.xmax);
  AppendF64(out, e.ymax);
  AppendI32(out, width_);
  AppendI32(out, height_);
  // Fills the unused rest of the head with zeros. Counted from start because out may already hold
  // earlier records.
  out.resize(start + kVleRecordHead, '\0');
  if (plane) {
    AppendI32(out, zone_);
    AppendF64(out, secondRect_.xmin);
    AppendF64(out, secondRect_.ymin);
    AppendF64(out, secondRect_.xmax);
    AppendF64(out, secondRect_.ymax);
    for (const FPOINT& c : corners) {
      AppendF64(out, c.x);
      AppendF64(out, c.y);
    }
    out.resize(start + kVlePlaneRecordHead, '\0');
  }
  const std::size_t at = out.size();
  out.resize(at + grid_.size() * 2 + shade_.size() * 2);
  char* p = out.data() + at;
  for (std::int16_t v : grid_) {
    *p++ = static_cast<char>(v & 0xFF);
    *p++ = static_cast<char>((v >> 8) & 0xFF);
  }
  for (std::int16_t v : shade_) {
    *p++ = static_cast<char>(v & 0xFF);
    *p++ = static_cast<char>((v >> 8) & 0xFF);
  }
}

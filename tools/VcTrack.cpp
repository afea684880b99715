#include "tools/VcTrack.h"

#include <algorithm>
#include <cmath>

#include "common/GeoConstants.h"
#include "common/MapScale.h"
#include "common/MercatorDisplay.h"
#include "common/ProjDistance.h"
#include "common/WebMercator.h"
#include "tools/ToolCursors.h"
#include "tools/ToolTable.h"
#include "tools/VcToolHosts.h"
#include "tools/VcTool.h"

#include <QCursor>
#include <QImage>

namespace {

constexpr double kMillimetresPerInch = 25.4;

double Width(const FRECT& r) { return r.xmax - r.xmin; }
double Height(const FRECT& r) { return r.ymax - r.ymin; }

// Half away from zero, as the scroll sizes and the scale are rounded.
double RoundHalfAway(double v) { return v >= 0.0 ? std::floor(v + 0.5) : -std::floor(-v + 0.5); }

}  // namespace

namespace {

// The rows whose class is not built yet are served by the standard handlers alone.
class VcToolStandard final : public VcTool {
 public:
  using VcTool::VcTool;
  void OnLButtonDown(unsigned flags, const POINT& point) override { StandardLButtonDown(flags, point); }
  void OnMouseMove(unsigned flags, const POINT& point) override { StandardMouseMove(flags, point); }
  void OnLButtonUp(unsigned flags, const POINT& point) override { StandardLButtonUp(flags, point); }
  void OnRButtonUp(unsigned flags, const POINT& point) override { StandardRButtonUp(flags, point); }
};

}  // namespace

QImage VcTrackView::SnapshotClient() { return QImage(); }

VcAreaToolHost& VcTrackView::AreaPick() {
  static VcAreaToolHost none;
  return none;
}

VcToolHandlerHost& VcTrackView::ToolHandlers() {
  static VcToolHandlerHost none;
  return none;
}

VcEditToolHost& VcTrackView::EditTools() {
  static VcEditToolHost none;
  return none;
}

VcPrintRangeHost& VcTrackView::PrintRange() {
  static VcPrintRangeHost none;
  return none;
}

VcProfileMarkerHost& VcTrackView::ProfileMarkers() {
  static VcProfileMarkerHost none;
  return none;
}

VcInfoTipHost& VcTrackView::InfoTip() {
  static VcInfoTipHost none;
  return none;
}

VcReshapeHost& VcTrackView::Reshape() {
  static VcReshapeHost none;
  return none;
}

VcImageAlignHost& VcTrackView::ImageAlign() {
  static VcImageAlignHost none;
  return none;
}

VcTrack::VcTrack(VcTrackView& view) : view_(view) {
  dpi_ = kDefaultDpi;
  // The application's display form, until the application hands the view its own.
  SetWebMercator(MercatorDisplayFlag());
  for (int i = 0; i < kToolCount; ++i) {
    const tool::Row* row = tool::FindRow(i);
    if (row != nullptr && !row->reserved && row->create != nullptr) {
      tools_[static_cast<std::size_t>(i)] = row->create(*this);
    }
  }
  standardTool_ = std::make_unique<VcToolStandard>(*this);
  toolIndex_ = kDefaultTool;
  currentTool_ = tools_[kDefaultTool].get();
  if (currentTool_ != nullptr) currentTool_->Activate();
}

VcTrack::~VcTrack() {
  // The tools go before the rest of the manager they point to.
  currentTool_ = nullptr;
  for (auto& t : tools_) t.reset();
  standardTool_.reset();
}

// --- Tools ------------------------------------------------------------------------------------

VcTool* VcTrack::Tool(int index) const {
  if (index < 0 || index >= kToolCount) return nullptr;
  return tools_[static_cast<std::size_t>(index)].get();
}

void VcTrack::SetToolObject(int index, std::unique_ptr<VcTool> tool) {
  if (!tool::IsLiveIndex(index)) return;
  const bool current = index == toolIndex_;
  if (current && currentTool_ != nullptr) currentTool_->Deactivate();
  tools_[static_cast<std::size_t>(index)] = std::move(tool);
  if (current) {
    currentTool_ = Tool(index) != nullptr ? Tool(index) : standardTool_.get();
    currentTool_->Activate();
  }
}

bool VcTrack::SetTool(int index) {
  if (!tool::IsLiveIndex(index)) return false;
  if (currentTool_ != nullptr) currentTool_->Deactivate();
  toolIndex_ = index;
  currentTool_ = Tool(index) != nullptr ? Tool(index) : standardTool_.get();
  currentTool_->Activate();
  UpdateCursor();
  view_.OnToolSwitched(tool::ShowsVertices(index, view_.PendingOperation()) || view_.IsMovingPoints());
  return true;
}

void VcTrack::ShowCursor(int id) {
  shownCursor_ = id;
  if (id != 0) view_.SetCursorShape(cursor::Make(id));
}

bool VcTrack::UpdateCursor() {
  if (modifierCursor_) return true;
  cursor::Query q;
  q.tool = toolIndex_;
  q.pendingOperation = view_.PendingOperation();
  q.geometry = view_.EditLayerGeometry();
  q.hasUserLayers = q.geometry != 0;
  q.selectionTarget = view_.SelectionTarget();
  if (currentTool_ != nullptr) q.hitCode = currentTool_->CursorHit();
  const int id = cursor::ForTool(q);
  shownCursor_ = id;
  if (id == 0) {
    view_.UnsetCursorShape();
    return false;
  }
  view_.SetCursorShape(cursor::Make(id));
  return true;
}

bool VcTrack::IsAddToolCurrent() const {
  const int mode = view_.PendingOperation();
  return (toolIndex_ == tool::kAddPnt && mode == 9) || (toolIndex_ == tool::kAddArc && mode == 10) ||
         (toolIndex_ == tool::kAddPol && mode == 11) || (toolIndex_ == tool::kAddTxt && mode == 12);
}

bool VcTrack::IsRightAngleToolCurrent() const {
  return toolIndex_ == tool::kSquareArc || toolIndex_ == tool::kSquarePol;
}

void VcTrack::OnSpaceDown() {
  if (currentTool_ != nullptr && currentTool_->IsCaptured() && !currentTool_->IsDrawing()) return;
  modifierCursor_ = true;
  spaceHeld_ = true;
  ShowCursor(cursor::kPan);
}

void VcTrack::OnShiftDown() {
  if (currentTool_ != nullptr && currentTool_->IsCaptured() && !currentTool_->IsDrawing()) return;
  modifierCursor_ = true;
  ShowCursor(cursor::kZoom);
}

void VcTrack::OnCtrlDown() {
  if (toolIndex_ != tool::kMoveObj || currentTool_ == nullptr || !currentTool_->IsCaptured()) return;
  modifierCursor_ = true;
  const int copy = cursor::CopyCursorOf(shownCursor_);
  if (copy != 0) ShowCursor(copy);
}

void VcTrack::OnModifierUp() {
  modifierCursor_ = false;
  spaceHeld_ = false;
  if (currentTool_ == nullptr || !currentTool_->IsCaptured() || currentTool_->IsDrawing()) {
    UpdateCursor();
  }
}

void VcTrack::OnCtrlUp() {
  modifierCursor_ = false;
  if (view_.PendingOperation() == 4) UpdateCursor();
}

FPOINT VcTrack::CentreOf(const FRECT& r) const {
  return {(r.xmin + r.xmax) / 2.0, (r.ymin + r.ymax) / 2.0};
}

double VcTrack::ClampedLatitude(double worldY) const {
  double lat = WebMercator() ? MercatorYToLat(worldY) : worldY;
  return std::clamp(lat, -kMercatorClampLat, kMercatorClampLat);
}

FPOINT VcTrack::LogicalToWorld(const POINT& p) const {
  FPOINT out{};
  DeviceToWorld(p, out);
  return out;
}

double VcTrack::MetresPerPixel(double worldY, double pixelsPerUnit) const {
  return GroundMetresPerDeviceUnit(worldY, pixelsPerUnit == 0.0 ? sx_ : pixelsPerUnit, WebMercator());
}

double VcTrack::GeographicAspect(double worldY) const {
  if (WebMercator()) return 1.0;
  const double lat = ClampedLatitude(worldY);
  return MetresPerSecondLon(lat) / MetresPerSecondLat(lat);
}

double VcTrack::ArcSecondsPerPixel() const {
  if (sx_ == 0.0) return 0.0;
  if (!WebMercator()) return kSecondsPerDegree / sx_;
  // Web Mercator x is proportional to longitude everywhere.
  const double metresPerDegree = kWebMercatorRadius * kPi / 180.0;
  return kSecondsPerDegree / (sx_ * metresPerDegree);
}

void VcTrack::SetHomeExtent(bool editLayerOnly) {
  FRECT r{};
  const bool ok = editLayerOnly ? view_.GetEditLayerExtent(r) : view_.GetDataExtent(r);
  if (!ok) {
    home_ = FRECT{};
    return;
  }
  const double dx = Width(r) * kHomeMargin;
  const double dy = Height(r) * kHomeMargin;
  home_ = {r.xmin - dx, r.ymin - dy, r.xmax + dx, r.ymax + dy};
}

void VcTrack::RevertExtent() {
  scaleDenominator_ = previousDenominator_;
  current_ = lastApplied_;
  extentRequested_ = false;
  view_.InvalidateAll();
}

void VcTrack::SetExtent(const FRECT& r) {
  if (r == current_) return;
  current_ = r;
  extentRequested_ = true;
}

// The history holds only extents that were shown: a requested extent enters it when it is
// shown, by pushing the one that was shown before it. An extent that was refused or
// replaced by a clamped one on the way never appears.
void VcTrack::RecordShownExtent() {
  if (extentRequested_ && hasShown_ && !(current_ == lastShown_)) {
    forward_.clear();
    if (static_cast<int>(back_.size()) >= kHistoryLimit) back_.erase(back_.begin());
    back_.push_back(lastShown_);
  }
  extentRequested_ = false;
  lastShown_ = current_;
  hasShown_ = true;
}

bool VcTrack::ApplyExtent(bool keepScale, double sx, double sy) {
  // The scroll bars are decided here, before the fit, and once per change: the map is fitted
  // to the client area it will really have. Leaving them to the window would let a bar that
  // appears or vanishes after the fit shift the map by half its width.
  bool barsDecided = false;
  bool horizontalBar = false;
  bool verticalBar = false;
  // An infinite or NaN extent has no centre and no scale, and shrinking an infinite home
  // extent leaves it infinite: the view stays as it was.
  auto finite = [](const FRECT& r) {
    return std::isfinite(r.xmin) && std::isfinite(r.ymin) && std::isfinite(r.xmax) && std::isfinite(r.ymax);
  };
  if (!finite(current_) || !finite(home_)) {
    const FRECT shown = hasShown_ ? lastShown_ : lastApplied_;
    if (!finite(home_)) home_ = shown;
    if (!finite(current_)) current_ = shown;
    extentRequested_ = false;
    return false;
  }
  const FRECT requested = current_;
  for (;;) {
    // A negative size can only come from a damaged rectangle; it is no view either.
    if (!(Width(current_) > 0.0) || !(Height(current_) > 0.0)) {
      sx_ = sy_ = 0.0;
      return false;
    }
    // A fit takes the size the client will have; a zoom or pan at a kept scale takes the one
    // it has, so that the map stays where it is under the cursor when a bar comes or goes.
    const double fullW = view_.FullClientWidth();
    const double fullH = view_.FullClientHeight();
    const double w = keepScale ? view_.ClientWidth()
                               : fullW - (verticalBar ? view_.ScrollBarWidth() : 0);
    const double h = keepScale ? view_.ClientHeight()
                               : fullH - (horizontalBar ? view_.ScrollBarHeight() : 0);
    if (w <= 0.0 || h <= 0.0) return false;

    const FPOINT centre = CentreOf(current_);
    if (!keepScale) {
      const double aspect = GeographicAspect(centre.y);
      if (Width(current_) / Height(current_) * aspect > w / h) {
        sx = w / Width(current_);
        sy = sx / aspect;
      } else {
        sy = h / Height(current_);
        sx = sy * aspect;
      }
    }
    if (!(sx > 0.0) || !(sy > 0.0)) return false;

    // The extent takes the window's shape about its centre.
    const double halfW = w / sx / 2.0;
    const double halfH = h / sy / 2.0;
    current_ = {centre.x - halfW, centre.y - halfH, centre.x + halfW, centre.y + halfH};

    // The scroll area covers the home extent and the current one.
    const double left = std::min(home_.xmin, current_.xmin);
    const double right = std::max(home_.xmax, current_.xmax);
    const double bottom = std::min(home_.ymin, current_.ymin);
    const double top = std::max(home_.ymax, current_.ymax);
    const double totalW = RoundHalfAway((right - left) * sx);
    const double totalH = RoundHalfAway((top - bottom) * sy);
    if (!(totalW >= 0.0 && totalW <= kMaxScrollSize && totalH >= 0.0 && totalH <= kMaxScrollSize)) {
      const double hw = Width(home_) / 4.0;
      const double hh = Height(home_) / 4.0;
      home_ = {centre.x - hw, centre.y - hh, centre.x + hw, centre.y + hh};
      keepScale = false;
      continue;
    }
    if (!barsDecided) {
      // A bar shows where the area does not fit, counting the room the other bar takes.
      barsDecided = true;
      bool needH = totalW > fullW;
      bool needV = totalH > fullH;
      if (needH && !needV) needV = totalH > fullH - view_.ScrollBarHeight();
      if (needV && !needH) needH = totalW > fullW - view_.ScrollBarWidth();
      horizontalBar = needH;
      verticalBar = needV;
      if ((needH || needV) && !keepScale) {
        current_ = requested;  // fitted afresh to the smaller client
        continue;
      }
    }

    const double metresPerPixel = MetresPerPixel(centre.y, sx);
    const double denominator = dpi_ * metresPerPixel * 1000.0 / kMillimetresPerInch;
    const int maxDenominator = view_.MaxScaleDenominator();
    if (!clamping_ && RoundHalfAway(denominator) < maxDenominator) {
      clamping_ = true;
      SetScaleDenominator(maxDenominator);
      clamping_ = false;
      return true;
    }
    if (metresPerPixel > kMaxMetresPerPixel) {
      RevertExtent();
      return false;
    }

    scaleDenominator_ = denominator;
    previousDenominator_ = denominator;
    SetScaleOffset(sx, sy, -left * sx, top * sy);

    int x = 0;
    int y = 0;
    WorldXYToDeviceInts(current_.xmin, current_.ymax, x, y);
    view_.SetScrollBars(horizontalBar, verticalBar);
    view_.SetScrollArea(static_cast<int>(totalW), static_cast<int>(totalH), x, y);

    lastApplied_ = current_;
    DeviceRectToWorld(view_.LogicalClientRect(), current_);
    SetViewExtent(current_);
    RecordShownExtent();
    return true;
  }
}

bool VcTrack::ZoomAt(const FPOINT& p, double factor) {
  const double old = scaleDenominator_;
  scaleDenominator_ = old / factor;
  if (scaleDenominator_ == 0.0 || !std::isfinite(scaleDenominator_)) {
    scaleDenominator_ = previousDenominator_;
    return false;
  }
  double sx = 0.0;
  double sy = 0.0;
  ScaleToPixelsPerUnit(ClampedLatitude(p.y), scaleDenominator_, dpi_, WebMercator(), sx, sy);
  const double halfW = view_.ClientWidth() / sx / 2.0;
  const double halfH = view_.ClientHeight() / sy / 2.0;
  SetExtent({p.x - halfW, p.y - halfH, p.x + halfW, p.y + halfH});
  return ApplyExtent(true, sx, sy);
}

bool VcTrack::SetScaleDenominator(double denominator) {
  scaleDenominator_ = denominator;
  return ZoomAt(CentreOf(current_), 1.0);
}

bool VcTrack::MoveCentreTo(const FPOINT& p) { return ZoomAt(p, 1.0); }

bool VcTrack::PanBy(double dx, double dy) {
  // The pixel scales stay as they are, so that the map moves without changing its size and
  // a point dragged across the window ends under the cursor, at any latitude. Recomputing
  // them from the scale denominator at the new centre, as a zoom does, would shrink or
  // grow the map under the cursor whenever the pan changes the latitude.
  if (sx_ == 0.0 || sy_ == 0.0) return false;
  SetExtent({current_.xmin + dx, current_.ymin + dy, current_.xmax + dx, current_.ymax + dy});
  return ApplyExtent(true, sx_, sy_);
}

void VcTrack::ZoomInClick(const POINT& press, const POINT& release) {
  if (std::abs(press.x - release.x) > kClickTolerance &&
      std::abs(press.y - release.y) > kClickTolerance) {
    const FPOINT a = LogicalToWorld(press);
    const FPOINT b = LogicalToWorld(release);
    SetExtent({std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
    ApplyExtent(false);
    return;
  }
  FPOINT q{};
  DeviceFToWorld((press.x + release.x) / 2.0, (press.y + release.y) / 2.0, q);
  const FPOINT c = CentreOf(current_);
  ZoomAt({q.x - (q.x - c.x) / kClickFactor, q.y - (q.y - c.y) / kClickFactor}, kClickFactor);
}

void VcTrack::ZoomOutClick(const POINT& point) {
  const FPOINT q = LogicalToWorld(point);
  const FPOINT c = CentreOf(current_);
  ZoomAt({q.x - (q.x - c.x) * kClickFactor, q.y - (q.y - c.y) * kClickFactor}, 1.0 / kClickFactor);
}

void VcTrack::WheelZoomIn(const POINT& point) {
  const FPOINT q = LogicalToWorld(point);
  const FPOINT c = CentreOf(current_);
  ZoomAt({q.x - (q.x - c.x) / kWheelFactor, q.y - (q.y - c.y) / kWheelFactor}, kWheelFactor);
}

void VcTrack::WheelZoomOut(const POINT& point) {
  const FPOINT q = LogicalToWorld(point);
  const FPOINT c = CentreOf(current_);
  ZoomAt({q.x - (q.x - c.x) * kWheelFactor, q.y - (q.y - c.y) * kWheelFactor}, 1.0 / kWheelFactor);
}

bool VcTrack::UpdateFullExtent(bool move) {
  SetHomeExtent(false);
  if (move) SetExtent(home_);
  return ApplyExtent(false);
}

bool VcTrack::ZoomToFullExtent() {
  SetHomeExtent(false);
  SetExtent(home_);
  return ApplyExtent(false);
}

bool VcTrack::ZoomToEditLayer() {
  SetHomeExtent(true);
  SetExtent(home_);
  return ApplyExtent(false);
}

bool VcTrack::ZoomToExtent(const FRECT& r) {
  SetHomeExtent(false);
  SetExtent(r);
  return ApplyExtent(false);
}

bool VcTrack::ShowExtent(const FRECT& r) {
  SetHomeExtent(false);
  current_ = r;
  return ApplyExtent(false);
}

void VcTrack::TakePreviousExtent(FRECT& out) {
  if (back_.empty()) return;
  out = back_.back();
  back_.pop_back();
  forward_.push_back(lastShown_);
}

void VcTrack::TakeNextExtent(FRECT& out) {
  if (forward_.empty()) return;
  out = forward_.back();
  forward_.pop_back();
  back_.push_back(lastShown_);
}

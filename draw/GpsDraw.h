// The GPS position and track over the map: the drawn track points (map coordinates, Web
// Mercator metres once the view shows Web Mercator), the current position as two circles,
// red while the last poll brought a new position and grey otherwise, and the track as an
// orange line on a white casing.
#pragma once

#include <vector>

#include "common/FPoint.h"
#include "common/VcCoord.h"
#include "platform/Dc.h"

class GpsDraw : public VcCoord {
 public:
  // Pixels around the position that its circles may cover.
  static constexpr int kPositionRadius = 16;

  // Draws on every paint and in printing; nothing without a transform or points.
  void Draw(platform::Dc& dc, const VcTransform* transform);
  // Appends a position given in degrees (converted when the Mercator flag is set).
  void AddPoint(const FPOINT& lonLat);
  // The world rectangle to repaint: the last point with the circles' pixels of the last
  // drawing's scale, and the whole track while it is shown. False without points.
  bool GetRedrawRect(FRECT& rect) const;
  // No points, fix and show-track flags off; the memory is kept.
  void Clear();

  void SetFix(bool fix) { fix_ = fix; }
  bool Fix() const { return fix_; }
  void SetShowTrack(bool show) { showTrack_ = show; }
  bool ShowTrack() const { return showTrack_; }
  void SetMercator() { mercator_ = true; }
  const std::vector<FPOINT>& Points() const { return points_; }

 private:
  std::vector<FPOINT> points_;
  std::vector<POINT> device_;
  bool fix_ = false;
  bool showTrack_ = false;
  bool mercator_ = false;
};

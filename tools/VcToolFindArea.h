// VcToolFindArea (tool 44): the search by distance from a centre. Each left click takes a
// centre (snapped onto the snapping layers), asks for the radius in CFindAreaDlg, has the
// document select the objects within that distance and keeps the search circle, drawn
// translucently over the map, until the next search without Ctrl or the end of the tool.
// A click with Ctrl keeps the earlier circles and toggles the objects inside the new one.
//
// The settings of the dialog live as long as the tool, so the last radius, unit, colours
// and transparency are offered again.
#pragma once

#include <vector>

#include "tools/FindAreaSetting.h"
#include "tools/VcTool.h"

class VcToolFindArea : public VcTool {
 public:
  // The repaint around the centre mark, pixels either way of the click.
  static constexpr int kCentreMarkReach = 12;
  // The repaint around a circle's box when the circles go.
  static constexpr int kCircleMargin = 3;
  // A circle whose box on the screen is no more than this many pixels out of square is
  // drawn as an ellipse; beyond it as the polygon of its points.
  static constexpr int kEllipseTolerance = 2;
  // The latitudes beyond which a centre is refused in Web Mercator display.
  static constexpr double kMercatorLatitudeLimit = 86.0;
  static constexpr double kGeographicLatitudeLimit = 90.0;
  static constexpr platform::Colour kCentreMarkColour = 0xFF00FF;
  static constexpr const char* kLatitudeMessage = "緯度が不正です。";
  static constexpr const char* kNothingFoundMessage = "検索範囲にデータはありません。";

  using VcTool::VcTool;
  void OnLButtonDown(unsigned flags, const POINT& point) override;
  void OnLButtonUp(unsigned flags, const POINT& point) override;
  void OnRButtonUp(unsigned flags, const POINT& point) override;
  void OnMouseMove(unsigned flags, const POINT& point) override;
  void Activate() override;
  void Deactivate() override;
  void Draw(platform::Dc& dc) override;

  FindAreaSetting& Setting() { return setting_; }
  // The circles shown, each the world points of one search circle.
  const std::vector<std::vector<FPOINT>>& Circles() const { return circles_; }
  bool IsCentreMarkShown() const { return markShown_; }

  // True when a circle whose box on the screen is width by height pixels is drawn as an
  // ellipse rather than as its polygon.
  static bool DrawsAsEllipse(int width, int height);
  // True when a centre (world point) lies where no search can be made: beyond latitude 86
  // in Web Mercator display, at or beyond the poles in geographic display.
  static bool IsCentreRefused(const FPOINT& centre, bool mercator, bool geographic);

 protected:
  // Runs the radius dialog over the settings; true on OK.
  virtual bool AskRadius();

 private:
  void ClearCircles();
  void DrawCircle(platform::Dc& dc, const std::vector<FPOINT>& circle) const;

  FindAreaSetting setting_;
  std::vector<std::vector<FPOINT>> circles_;
  bool drawCircles_ = false;
  bool markShown_ = false;
  FPOINT centre_{};
};

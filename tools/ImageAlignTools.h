// The tools that place a map image by hand (images of kind 51 that are shown and not
// locked; of overlapping images the topmost in the raster drawing order is taken):
//   VcToolImageMove (36) moves the image, drags one corner or one edge; a corner is found
//     before an edge and an edge before the inside; with Ctrl at the press the left and
//     right edges move only across and the top and bottom edges only up and down;
//   VcToolImageSel (37) picks the image to rotate or scale and sets the centre there, then
//     hands over to the rotate or scale tool, or with Ctrl opens the numeric dialog;
//   VcToolImageRot (38) and VcToolImageZoom (39) turn or scale the current image by a drag
//     about its centre; a press near the centre, or a click without moving, moves the
//     centre instead.
// Each committed drag is one undo group on the image's own stack ("画像の変形" or
// "画像の回転・拡大・縮小") holding the corners as they were before it. The figure (the
// corners being dragged, the centre mark) is painted in magenta as tool state.
#pragma once

#include <array>

#include "tools/VcTool.h"

class ImgMap;

// Hit codes of the move tool: corners 0-3, the inside, edges 0-3 (edge e joins corner e
// and corner (e + 1) mod 4).
inline constexpr int kImageHitNone = -1;
inline constexpr int kImageHitInside = 4;
inline constexpr int kImageHitFirstEdge = 5;

inline constexpr platform::Colour kImageFigureColour = 0xFF00FF;

// The pending operations of the view that the selection tool reads.
inline constexpr int kImageOpRotate = 40;
inline constexpr int kImageOpZoom = 41;

// Undo group names.
inline constexpr const char* kImageDeformGroup = "画像の変形";
inline constexpr const char* kImageRotZoomGroup = "画像の回転・拡大・縮小";

class VcToolImageMove : public VcTool {
 public:
  // A corner is hit within this squared device distance (about 8.5 pixels), an edge within
  // kEdgeReach2 inside a box of kHitBox pixels around the point.
  static constexpr long kCornerReach2 = 72;
  static constexpr double kEdgeReach2 = 32.0;
  static constexpr int kHitBox = 4;

  using VcTool::VcTool;
  // The hit under a client point, remembered as the hover hit with its image.
  int HitTest(const POINT& client);
  void OnLButtonDown(unsigned flags, const POINT& point) override;
  void OnMouseMove(unsigned flags, const POINT& point) override;
  void OnLButtonUp(unsigned flags, const POINT& point) override;
  void OnRButtonUp(unsigned flags, const POINT& point) override;
  void Draw(platform::Dc& dc) override;
  int CursorHit() const override { return hoverHit_; }
  int DragHit() const { return dragHit_; }

 private:
  void InvalidateWorking();

  int hoverHit_ = kImageHitNone;
  int dragHit_ = kImageHitNone;
  std::array<FPOINT, 4> working_{};
  ImgMap* hitImage_ = nullptr;
  bool constraint_ = false;
};

class VcToolImageSel : public VcTool {
 public:
  using VcTool::VcTool;
  void OnLButtonDown(unsigned flags, const POINT& point) override;
  void OnMouseMove(unsigned flags, const POINT& point) override;
  void OnLButtonUp(unsigned flags, const POINT& point) override;
  void OnRButtonUp(unsigned flags, const POINT& point) override;
};

class VcToolImage : public VcTool {
 public:
  // A press closer to the centre than this squared device distance moves the centre.
  static constexpr double kCentreReach2 = 128.0;

  using VcTool::VcTool;
  void Activate() override;
  void Deactivate() override;
  void Draw(platform::Dc& dc) override;
  void OnLButtonDown(unsigned flags, const POINT& point) override;
  void OnMouseMove(unsigned flags, const POINT& point) override;
  void OnLButtonUp(unsigned flags, const POINT& point) override;
  void OnRButtonUp(unsigned flags, const POINT& point) override;

  int AspectMode() const { return aspectMode_; }
  void SetAspectMode(int mode) { aspectMode_ = mode; }
  const FPOINT& ToolCentre() const { return centre_; }
  bool IsMovingCentre() const { return movingCentre_; }

 protected:
  // Places the current image for the drag reaching world point p (from its saved corners).
  virtual void ApplyTransform(ImgMap& image, const FPOINT& p) = 0;

  void InvalidateImageFigure(const ImgMap& image);

  bool figure_ = false;
  bool movingCentre_ = false;
  FPOINT centre_{};
  FRECT pressExtent_{};
  double startAngle_ = 0.0;
  double reference_ = 0.0;
  int aspectMode_ = 0;
};

class VcToolImageRot : public VcToolImage {
 public:
  using VcToolImage::VcToolImage;

 protected:
  void ApplyTransform(ImgMap& image, const FPOINT& p) override;
};

class VcToolImageZoom : public VcToolImage {
 public:
  using VcToolImage::VcToolImage;

 protected:
  void ApplyTransform(ImgMap& image, const FPOINT& p) override;
};

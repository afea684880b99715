// ShpDraw: the drawer of a shapefile background layer (Shp). It draws the layer's lines,
// polygons (fill, then the ring boundaries) or points with their labels from the drawer's
// DrawSetting, onto the surface of the paint in progress: screen bitmap, printer page or
// image. Objects whose boxes lie outside the view are skipped before any conversion, and
// vertices closer than a device pixel to the last one kept are dropped.
#pragma once

#include <string>
#include <vector>

#include <QImage>

#include "draw/KivDraw.h"

class FillPatterns;
class Shp;

class ShpDraw : public KivDraw {
 public:
  // patterns: the fill pattern bitmaps of brush codes 9-11 (and of hatches on printers
  // above 200 dpi); without them such fills draw nothing.
  ShpDraw(Shp* layer, FillPatterns* patterns, DrawerHost* host = nullptr);

  void Draw() override;
  void GetDefaultLabelFont(FontInfo& font) const override;
  bool CanPrintOpaque(const VcTransform& transform, const RECT& device) override;
  RECT ComputeLabelMargin(const DrawSetting& settings, bool flag) const override;

  // The settings a new shapefile drawer starts with.
  static DrawSetting DefaultSettings();

 private:
  void DrawLines();
  void DrawPolygons();
  void DrawPoints();
  // Strokes every live vertex list inside the view with the style code and colour.
  void StrokeParts(int code, platform::Colour colour);
  // The fill brush of the brush code; false when nothing (neither fill nor boundary) is
  // drawn; fill is false for the codes that fill nothing.
  bool MakeFillBrush(platform::Brush& brush, bool& fill);
  // A ring to device points with the one-pixel thinning, the last vertex always kept;
  // the number of points (0 when fewer than four remain).
  int RingToDevice(const std::vector<FPOINT>& ring, POINT* out) const;
  // The label text of a point (the label field of its table record, trimmed).
  std::string LabelOf(int id) const;

  Shp* shp_;
  FillPatterns* patterns_;
  QImage pattern_;
  std::vector<POINT> buffer_;
  std::vector<int> counts_;
};

// ImgNrm: a raster background whose image is an axis-parallel rectangle on the map: the
// extent is the image, its left column on xmin and its bottom row on ymin. Map-viewer sheets,
// saved GSI tiles, relief images, normalised map images, unrotated KML overlays and every web
// map tile are ImgNrm. It adds a label (a tile's "z/x/y", a sheet's name) and the two
// computations its drawing (draw/ImgNrmDraw.h) rests on: which bitmap pixels cover a part of
// the extent, and the stretch mode for an image of a given size.
#pragma once

#include <string>

#include "common/FPoint.h"
#include "raster/Ras.h"

// Bitmap pixels covering a part of the image: columns left..right-1 and rows
// bottomRow..topRow-1 counted from the bottom edge, as the bitmap stores them.
struct SourceSpan {
  int left = 0;
  int right = 0;
  int bottomRow = 0;
  int topRow = 0;

  friend bool operator==(const SourceSpan&, const SourceSpan&) = default;
};

// Images of more than this many million pixels (whole, or the part drawn) are stretched by
// nearest pixel whatever their setting: smoothing them would take too long.
inline constexpr long long kLargeImageMegapixels = 100;

class ImgNrm : public Ras {
 public:
  static constexpr std::size_t kLabelBytes = 40;

  // A new image has no frame, an empty label and zero pixel scales.
  ImgNrm();

  const std::string& Label() const { return label_; }
  // Kept to fewer than kLabelBytes CP932 bytes, cut between characters.
  void SetLabel(const std::string& label);

  // Converts extent and corners from degrees to Web Mercator (coordinate kind 3) once; a
  // latitude beyond the display's range is reported and clamped. Always true.
  bool ToWebMercator() override;

  // The pixels covering part (a rectangle inside the extent): its edges are taken outwards
  // to whole pixels (floor on the left and bottom, ceil on the right and top) and clamped to
  // the bitmap. Needs the pixel scales.
  SourceSpan VisibleSourceRect(const FRECT& part) const;
  // The world rectangle of span's pixels.
  FRECT SpanToWorld(const SourceSpan& span) const;
  // The stretch mode for drawing the pixels of span: nearest pixel when they are more than
  // kLargeImageMegapixels million, else the display setting.
  int ChooseStretchMode(const SourceSpan& span) const;
  // The same for the whole bitmap.
  int ChooseStretchMode() const;

 private:
  std::string label_;
};

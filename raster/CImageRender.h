// CImageRender: copies a bitmap into an arbitrary device quadrilateral row by row. The four
// edges are scan-converted into a per-row table of left and right crossings, each carrying
// the source coordinates (u along a source row from its first column, v in rows from the
// bitmap's bottom row) at that crossing; each destination row is then filled by linear
// interpolation between its two crossings, so a parallelogram maps exactly affinely and any
// other quadrilateral row by row. Only additions are done per row and per pixel.
//
// The table covers one band of the destination at a time (at most kBandRows rows), while
// every row is computed in the coordinates of the whole destination: drawing a device of any
// height band by band gives the same pixels as one pass would. Covered pixels clear their
// bit in a 1-bit mask (set = not covered). Source pixels outside the bitmap (a column past
// its width or a row past its height) are never taken: the pixel stays uncovered.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

class CImageRender {
 public:
  // The most destination rows one band holds.
  static constexpr int kBandRows = 16384;

  struct DevicePoint {
    double x = 0.0;
    double y = 0.0;
  };

  CImageRender();
  virtual ~CImageRender();

  // Scan-converts the quadrilateral q (device corners lower-left, upper-left, upper-right,
  // lower-right of the image) for a destination of width x height rows, keeping the rows
  // bandTop .. bandTop + bandRows - 1 (bandRows -1: up to the end, capped at kBandRows).
  // Corner 0 takes the source's bottom-left pixel, corner 2 its top-right one. True when
  // some edge reached a row of the destination.
  bool Setup(const std::array<DevicePoint, 4>& q, int width, int height, int sourceWidth,
             int sourceHeight, int bandTop = 0, int bandRows = -1);

  // Fills the band set up last. dest and mask are bottom-up bitmaps of width x bandRows
  // (the band's first row is their top row); bits is the source depth (1, 4, 8, 24 or 32;
  // 32-bit sources are written as 24 bits). Other depths draw nothing.
  void RenderRows(std::uint8_t* dest, int width, int destStride, std::uint8_t* mask, int maskStride,
                  const std::uint8_t* src, int srcStride, int bits, std::int64_t srcSize);

  int BandTop() const { return bandTop_; }
  int BandRows() const { return bandRows_; }
  int MinRow() const { return minRow_; }
  int MaxRow() const { return maxRow_; }

 private:
  void AddEdge(double xA, double yA, double uA, double vA, double xB, double yB, double uB,
               double vB);
  // Row r of the whole destination into the band table.
  void TakeLeft(int r, int x, double u, double v);
  void TakeRight(int r, int x, double u, double v);

  int minRow_ = 0;
  int maxRow_ = -1;
  bool touched_ = false;
  int height_ = 0;
  int bandTop_ = 0;
  int bandRows_ = 0;
  int sourceWidth_ = 0;
  int sourceHeight_ = 0;
  std::vector<int> leftX_;
  std::vector<int> rightX_;
  std::vector<double> leftU_;
  std::vector<double> leftV_;
  std::vector<double> rightU_;
  std::vector<double> rightV_;
};

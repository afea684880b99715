// Lines parallel to a polyline at a distance, and the closed band between them; the drawers
// use them in device pixels for double lines and bands. Beside it, DensifyPolyline, which
// inserts points into a polyline so that no gap exceeds a spacing.
//
// Sides: for a segment of direction θ the left offset is (+d sin θ, -d cos θ) and the right
// offset (-d sin θ, +d cos θ). In device coordinates (y down) the left side is the left of
// the direction of travel as seen on the screen; a segment heading +x gets its left line at
// y - d. Corners: two consecutive offset segments meet in one point where they (prolonged by
// d) intersect, which covers the inner side of every bend and the outer side of bends up to
// 90 degrees; the outer side of a sharper bend gets two points d beyond the offset ends. The
// ends of the result are square to the first and last segment.
//
// Make one on the stack per polyline, or reuse it: its records grow and are kept.
#pragma once

#include <cstdint>
#include <vector>

#include "common/FPoint.h"

// What ParaLine::Build produces.
inline constexpr int kParaLineLeft = 1;
inline constexpr int kParaLineRight = 2;
inline constexpr int kParaLineBoth = 3;     // left line, separator point, right line
inline constexpr int kParaLineOutline = 7;  // closed band: left forwards, right backwards

// Separates the left and the right line in the output of kParaLineBoth; readers split the
// output at the first point whose x is below kParaLineSeparatorLimit.
inline constexpr double kParaLineSeparator = -999999999.999;
inline constexpr double kParaLineSeparatorLimit = -999999999;

class ParaLine {
 public:
  // One end of an offset segment on one side.
  struct OffsetRecord {
    std::int32_t valid = 0;  // 0 when a corner join made the point redundant
    FPOINT p;                // the offset point (or the corner / extended point)
    FPOINT q;                // p moved by the distance along the segment, outwards
  };

  ParaLine() = default;
  virtual ~ParaLine() = default;

  // Appends to out the lines flags asks for, offset distance from the count device points;
  // nothing for fewer than 2 points. Flag 1 selects the left side and flag 2 the right side;
  // only kParaLineBoth inserts the separator and only kParaLineOutline closes the band.
  void Build(int flags, int count, const POINT* points, double distance, std::vector<FPOINT>& out);

  // Makes room for n records per side: exactly n the first time, then n + 1000 whenever n
  // exceeds what is there.
  void Reserve(int n);
  // Fills the records of both sides for every segment of the polyline.
  void OffsetSegments(int count, const POINT* points, double distance);
  // Joins consecutive offset segments of one side (recordCount records, two per segment).
  void JoinSegments(int recordCount, OffsetRecord* records);
  // Joins the sides flags asks for and appends their points for a polyline of count points.
  void BuildOutline(int flags, int count, std::vector<FPOINT>& out);

  int Capacity() const { return capacity_; }
  const std::vector<OffsetRecord>& LeftRecords() const { return left_; }
  const std::vector<OffsetRecord>& RightRecords() const { return right_; }

 private:
  int capacity_ = 0;
  std::vector<OffsetRecord> left_;
  std::vector<OffsetRecord> right_;
};

// Replaces out by the polyline of count points with points inserted so that no gap exceeds
// spacing: every segment longer than spacing is cut into steps of spacing, except that the
// last two gaps become equal halves when the rest is shorter than two steps. Fewer than 2
// points leave out untouched; a spacing that is not positive inserts nothing.
void DensifyPolyline(int count, const FPOINT* points, double spacing, std::vector<FPOINT>& out);

// DmData: one public-survey digital mapping (DM) file held as a read-only background layer
// (data kind 18): the element store of formats/dm/DmFile.h, the display classes and point
// symbols of its elements, and the conversion from the file's plane rectangular zone to
// the map's coordinates.
//
// A layer is filled once, by LoadDmFile (or LoadDmBytes), then only converted. Lists are
// 1-based (slot 0 empty). Text sizes on the ground and the five recorded text sizes follow
// the coordinates through every conversion, so that texts drawn "as recorded" keep their
// size on the map whatever the map's coordinates.
#pragma once

#include <array>
#include <functional>
#include <span>
#include <string>

#include "formats/dm/DmFile.h"
#include "layers/KivData.h"

// The recorded text sizes (1.5 to 3.5 mm on the map), by size code.
inline constexpr std::array<int, 5> kDmSizeCodes = {15, 20, 25, 30, 35};

class DmData : public KivData {
 public:
  // The largest DM file read: it is held in memory while it is read.
  static constexpr std::uint64_t kMaxFileBytes = 2ull << 30;

  DmData();

  // Reads the file at path and prepares it for display: classes, extent, the zone (the
  // first two characters of the file title give it when zoneFromName and they are 1-19),
  // datum 1 (tokyoDatum) or 3, and with convert the conversion to degrees on JGD2011. The
  // reader's result, or kResultReported when the conversion found no zone (the zone dialog
  // cancelled; the message is shown); on failure the layer holds nothing to show.
  ResultCode LoadDmFile(const std::string& path, int zone, bool zoneFromName, bool tokyoDatum, bool convert);
  // The same from bytes; path names the layer.
  ResultCode LoadDmBytes(std::span<const std::uint8_t> bytes, const std::string& path, int zone, bool zoneFromName,
                         bool tokyoDatum, bool convert);

  const DmStore& Store() const { return store_; }
  int LineCount(int group) const { return DmStore::Count(store_.lines[static_cast<std::size_t>(group)]); }
  int PointCountOf(int group) const { return DmStore::Count(store_.points[static_cast<std::size_t>(group)]); }
  int TextCountOf(int group) const { return DmStore::Count(store_.texts[static_cast<std::size_t>(group)]); }
  int ContourCount() const { return DmStore::Count(store_.contours); }
  int ControlPointCount() const { return DmStore::Count(store_.controlPoints); }
  // The largest point count of any line or contour.
  int LongestLine() const { return longestLine_; }
  // The map information level (0: the file has no sheet header).
  int Level() const { return store_.level; }
  // The ground sizes of the recorded text sizes, in the layer's units.
  const std::array<double, 5>& RecordedSizes() const { return sizes_; }
  bool Converted() const { return convert_; }
  bool TokyoDatumSource() const { return tokyo_; }

  // True when the layer has elements of group g that its drawing shows.
  bool HasGroupData(int g) const;

  void CalcExtent() override;
  bool PlaneToGeographic() override;
  bool ConvertTokyoDatum() override;
  bool ToWebMercator() override;

  // The display classes (DmLineClass, DmTextClass, contour and control-point classes) and
  // the point symbols of classification codes, by group index.
  static int DmLineClass(int group, int code);
  static int DmTextClass(int group, int code);
  static int DmContourClass(int code);
  static int DmControlPointClass(int code);
  static int DmPointSymbol(int code);

 private:
  void SetClasses();
  void UpdateLineExtents();
  // Applies f to every position of every element.
  template <typename F>
  void ForEachPoint(F&& f);
  // Sizes (metres of the zone) converted to the layer's new units by the longitude span of
  // the size measured eastward from the extent's centre.
  void ConvertSizes(const std::function<FPOINT(const FPOINT&)>& project);

  DmStore store_;
  int longestLine_ = 0;
  std::array<double, 5> sizes_{};
  bool convert_ = false;
  bool tokyo_ = false;
};

// Dm: the DM background of a document: the open DM files (DmData, one per file) in the
// order they were opened, which is their drawing order, their union extent, and the one
// display settings record that applies to every file.
//
// Two files of the background never share a file name (compared without regard to ASCII
// case): a later one is skipped. The display settings outlive the files. Everything runs
// on the user-interface thread.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "basemaps/dm/DmData.h"
#include "basemaps/dm/DmDispSetting.h"
#include "basemaps/fgd/Kbn.h"

// The progress window of LoadFiles: the one the fundamental-data backgrounds use.
using DmOpenProgress = KbnOpenProgress;

class Dm {
 public:
  static constexpr const char* kFileKey = "DmFile";
  static constexpr const char* kOwnFormatFileKey = "VlmFile";
  static constexpr const char* kDispKey = "DmDisp";

  Dm() = default;
  ~Dm();
  Dm(const Dm&) = delete;
  Dm& operator=(const Dm&) = delete;

  bool WebMercator() const { return webMercator_; }
  void SetWebMercator(bool on) { webMercator_ = on; }

  const DmDispSetting& DispSetting() const { return disp_; }
  void SetDispSetting(const DmDispSetting& disp) { disp_ = disp; }

  const FRECT& Extent() const { return extent_; }
  const std::vector<std::unique_ptr<DmData>>& Files() const { return files_; }
  bool IsEmpty() const { return files_.empty(); }

  // Reads each file (a name already open, or met earlier in paths, is skipped) as plane
  // rectangular data of zone (the file name's zone when zoneFromName), on the Tokyo datum
  // when tokyoDatum, converted to degrees and to Web Mercator when the switch is on. A
  // file that cannot be read is reported with its message and skipped; cancelling keeps
  // what was read. The number of files added.
  int LoadFiles(const std::vector<std::string>& paths, int zone, bool zoneFromName, bool tokyoDatum, bool convert,
                DmOpenProgress* progress = nullptr);
  // Adds a file read elsewhere (tests); false when a file of the same name is open.
  bool AddFile(std::unique_ptr<DmData> file);

  // Deletes every file, appending each extent to areas when given.
  void RemoveAll(std::vector<FRECT>* areas = nullptr);
  // Deletes the given files of the background, appending their extents to areas.
  void RemoveFiles(const std::vector<const DmData*>& files, std::vector<FRECT>& areas);
  void UpdateExtent();
  // True when no file has data of group g that the drawing shows.
  bool IsGroupEmpty(int g) const;
  // Each file's display name with the file, in the background's order (the close list).
  std::vector<std::pair<std::string, const DmData*>> FileList() const;

  // The file lines of the distinct paths (relative to the work file's folder where
  // possible; "VlmFile" for files of the own format) with zone and Tokyo-datum switch, then
  // the display line, appended to out.
  void WriteWorkLines(std::string& out, const std::string& workFilePath) const;
  // Reads a "DmDisp" value over a default record, which then replaces the settings; false,
  // leaving them as they were, for a value of fewer than 453 fields.
  bool ReadDispLine(std::string_view value);

 private:
  bool webMercator_ = false;
  DmDispSetting disp_;
  FRECT extent_{};
  std::vector<std::unique_ptr<DmData>> files_;
};

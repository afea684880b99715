// Kbn: the background of one product level of the fundamental geospatial data (basic items,
// level 2500, level 25000). It gathers any number of sheets (KbnData, one GML file each) in
// the order they were added, keeps their union extent and one display-settings record that
// applies to every sheet, and writes and reads its work-file lines.
//
// Sheets of one background never share a display name (compared without regard to ASCII
// case): a second file of the same name is skipped. The display settings survive emptying.
// Everything runs on the user-interface thread.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "basemaps/fgd/KbnData.h"
#include "basemaps/fgd/KbnDispSetting.h"
#include "common/FPoint.h"
#include "common/Messages.h"

// The progress window of one LoadGmlFiles, with a cancel button; the caller that owns the
// window implements it (without one nothing is shown and nothing cancels).
class KbnOpenProgress {
 public:
  virtual ~KbnOpenProgress() = default;
  virtual void Begin(const std::string& title, int range) = 0;
  virtual void SetText(const std::string& text) = 0;
  // Lets pending window messages through; true once when the user asked to cancel.
  virtual bool IsCancelled() = 0;
  virtual void SetPos(int pos) = 0;
  virtual void End() = 0;
};

// The drawing of a background runs in this many passes (fills, administrative outlines,
// lines, point marks, polygon names, line names, point labels), so that the document can
// draw each kind of mark across all vector backgrounds before the next.
inline constexpr int kKbnPassCount = 7;

class Kbn {
 public:
  // The background kinds (the code stored in converted files).
  static constexpr int kKind2500 = 1;
  static constexpr int kKind25000 = 2;
  static constexpr int kKindBasic = 3;

  // Fields split at most and the fewest read, of the two older display lines.
  static constexpr int kV3MaxFields = KbnDispSettingOld1::kMaxLineFields;
  static constexpr int kV4MaxFields = KbnDispSettingOld2::kMaxLineFields;

  // Progress titles and questions ("基盤地図情報 2500" ...); empty for another kind.
  static const char* KindName(int kind);
  // The work-file keys of the sheets' files and of the display line; empty for another kind.
  static const char* FileKey(int kind);
  static const char* DispKey(int kind);
  static constexpr const char* kVlkFileKey = "VlkFile";

  // An empty background: default display settings, zero extent, Web Mercator off.
  explicit Kbn(int kind);
  ~Kbn();
  Kbn(const Kbn&) = delete;
  Kbn& operator=(const Kbn&) = delete;

  int Kind() const { return kind_; }
  bool WebMercator() const { return webMercator_; }
  void SetWebMercator(bool on) { webMercator_ = on; }

  const KbnDispSetting& DispSetting() const { return disp_; }
  void SetDispSetting(const KbnDispSetting& disp) { disp_ = disp; }

  const FRECT& Extent() const { return extent_; }
  const std::vector<std::unique_ptr<KbnData>>& Sheets() const { return sheets_; }
  bool IsEmpty() const { return sheets_.empty(); }

  // Reads each GML file as a new sheet (a name already present is skipped; a file that
  // fails is reported by the sheet and skipped); cancelling stops before the next file and
  // keeps what was added. The number of sheets added.
  int LoadGmlFiles(const std::vector<std::string>& paths, KbnOpenProgress* progress = nullptr);
  // Adds a sheet read elsewhere (tests, converted files); false, deleting nothing of the
  // background, when a sheet of the same name is there already.
  bool AddSheet(std::unique_ptr<KbnData> sheet);

  // --- The converted file (.vlk) ------------------------------------------------------
  // Adds the sheets of the converted file at path (names already present are skipped; a
  // progress window without cancel is shown through progress when given). The background
  // takes the file's kind; an empty background also takes the file's display settings.
  // The head's sheet count, or 0 when the file cannot be opened or its head is refused.
  int LoadVlk(const std::string& path, KbnOpenProgress* progress = nullptr);
  // The same from the file's bytes; path names the sheets' source. When owner is given it
  // keeps bytes alive and unchanged as long as it lives: the sheets then view their points
  // in bytes where the layout allows, each such sheet holding owner.
  int ReadVlk(std::span<const std::uint8_t> bytes, const std::string& path,
              KbnOpenProgress* progress = nullptr, std::shared_ptr<const void> owner = nullptr);
  // Writes every sheet and the display settings to path through a temporary file that is
  // renamed into place once complete. 1 written (every sheet's source is then path); 10
  // the file cannot be made; 12 the write failed; 16 out of memory; 18 cancelled or too
  // large (already reported; nothing was written).
  ResultCode SaveVlk(const std::string& path, KbnOpenProgress* progress = nullptr);
  // The whole file as SaveVlk writes it (which first checks that it stays below 2 GB);
  // false when the user cancelled.
  bool FormatVlk(std::string& out, KbnOpenProgress* progress = nullptr) const;
  // Whether the user agrees to convert the background: not asked (false) when its sheets
  // all come from one converted file.
  bool AskSaveAsVlk() const;

  // Deletes every sheet, appending each extent to areas when given; zero extent.
  void RemoveAll(std::vector<FRECT>* areas = nullptr);
  // Deletes the given sheets that belong to the background, appending their extents to
  // areas, then recomputes the extent.
  void RemoveSheets(const std::vector<const KbnData*>& sheets, std::vector<FRECT>& areas);
  // The union of the sheets' extents (all zero without a sheet).
  void UpdateExtent();
  // True when no sheet has the feature type.
  bool LacksFeatureType(int type) const;
  // Each sheet's display name with the sheet, in sheet order (the close list).
  std::vector<std::pair<std::string, const KbnData*>> SheetList() const;

  // The file lines of the distinct source paths (relative to the work file's folder where
  // possible; "VlkFile" for converted files) and the display line, appended to out.
  // Nothing for a kind other than 1-3.
  void WriteWorkLines(std::string& out, const std::string& workFilePath) const;
  // The display value of the current layout, of the layout of "...Disp2" lines (V3) and of
  // "...Disp3" lines (V4). False, leaving the settings as they were, when the value is
  // ignored (too few fields, or a class table out of bounds).
  bool ReadDispLine(std::string_view value);
  bool ReadDispLineV3(std::string_view value);
  bool ReadDispLineV4(std::string_view value);

 private:
  bool HasSheetNamed(const std::vector<std::unique_ptr<KbnData>>& list, std::string_view name) const;

  int kind_;
  bool webMercator_ = false;
  KbnDispSetting disp_;
  FRECT extent_{};
  std::vector<std::unique_ptr<KbnData>> sheets_;
};

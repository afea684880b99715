// KbnBackgroundManager: the document's fundamental-geospatial-data background of one kind
// (25 basic items, 26 level 2500, 27 level 25000): its Kbn with the sheets and the display
// settings, the kind's display switch, and what the document runs over every kind: opening
// GML files, closing, the three vector passes, the full extent and the work-file lines.
//
// The kind joins the document's vector order once, as a kind entry, when sheets are first
// added; the three passes of the composition draw the background's passes 0-1 (fills and
// administrative outlines), 1-3 (lines) and 3-7 (marks and labels) for that entry.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "basemaps/fgd/Kbn.h"
#include "layers/DocLayerManager.h"

class ManagerHost;

// What the background is drawn and its loads shown with, which the application gives
// (the drawing code and a progress window). Without them nothing is drawn, every sheet
// prints opaque and files load without a window.
struct KbnPainting {
  // Draws the passes [firstPass, endPass) of every sheet onto target.
  std::function<void(const Kbn& kbn, const MapDrawTarget& target, int firstPass, int endPass,
                     bool suppressLabels)>
      draw;
  std::function<bool(const KbnData& sheet, const VcTransform& transform, const RECT& rect,
                     const KbnDispSetting& setting)>
      canPrintOpaque;
  std::function<std::unique_ptr<KbnOpenProgress>()> progress;
};

class KbnBackgroundManager : public DocLayerManager {
 public:
  KbnBackgroundManager(ManagerHost& doc, int dataKind, KbnPainting painting);
  ~KbnBackgroundManager() override;

  int DataKind() const { return dataKind_; }
  Kbn& Background() { return kbn_; }
  const Kbn& Background() const { return kbn_; }

  // The kind's display switch, which the document's display settings hold (the display-items
  // panel shows it and a work file sets it): the background is drawn and counts in the full
  // extent while it is on.
  bool Shown() const;
  void SetShown(bool on);

  bool IsClosed() const override { return kbn_.IsEmpty(); }
  // Reads the GML files as sheets (names already there are skipped; a progress window
  // with a cancel button is shown when the painting gives one). After at least one sheet
  // the switch is turned on (not while a work file is read), the kind joins the vector
  // order and the view is told. The number of sheets added.
  int OpenFgdFiles(const std::vector<std::string>& paths);
  // Adds the sheets of a converted file of this background's kind (see Kbn::LoadVlk);
  // after at least one sheet the switch is turned on (not while a work file is read) and
  // the kind joins the vector order. The view is told by OpenVlkFiles. Kbn::LoadVlk's result.
  int OpenVlkFile(const std::string& path);
  // Writes the background to a converted file (Kbn::SaveVlk with a progress window when
  // the painting gives one); on success the file's folder becomes the last .vlk folder.
  ResultCode SaveVlk(const std::string& path);
  // Closes the given sheets (those of this background) and redraws their areas, or the
  // whole map when the settings draw names.
  void CloseSheets(const std::vector<const KbnData*>& sheets);
  void CloseAll() override;
  void Draw(Pass pass, const DocOrderEntry* entry, const MapDrawTarget& target) override;
  void AddExtent(ExtentUnion& all) const override;
  // Every sheet while the kind is shown.
  bool CanPrintOpaque(const VcTransform& transform, const RECT& rect) const override;

  // Replaces the display settings when they differ from the current ones byte for byte,
  // then has the whole map redrawn. False when nothing changed.
  bool SetDispSetting(const KbnDispSetting& setting);

  // The kind's file lines and display line. Reading: a file key collects its path, the
  // display keys (current and older ones) open what was collected and read their value.
  void WriteWorkFileLines(std::vector<std::string>& lines) const override;
  // Paths relative to the work file being written, which "save as" names before it
  // becomes the document's.
  void WriteWorkFileLinesFor(const std::string& workFile, std::vector<std::string>& lines) const override;
  std::vector<std::string> WorkFileKeys() const override;
  bool ReadWorkFileLine(std::string_view key, std::string_view value) override;
  // The basic-items background owns the "VlkFile" lines of all three kinds: each file goes
  // to the background its head names.
  bool ReadWorkFilePathLine(std::string_view key, const WorkPathValue& written,
                            const std::string& resolved) override;

  // While set, the line-name pass draws nothing (the view's scroll thumb is dragged).
  void SetLabelSuppression(bool on) { suppressLabels_ = on; }

 private:
  void JoinVectorOrder();

  ManagerHost& doc_;
  KbnPainting painting_;
  int dataKind_;
  Kbn kbn_;
  bool suppressLabels_ = false;
  std::vector<std::string> collected_;  // paths named by the work file so far
};

// Opens each converted file into the background its head names (3 basic items, 1 level
// 2500, 2 level 25000; another kind is skipped silently); a head that is refused is
// reported with the path. Afterwards the view is told, unless a work file is being read.
// The number of files opened.
int OpenVlkFiles(ManagerHost& host, const std::vector<std::string>& paths);

// The GML files a folder offers for the fundamental-data kinds: the ".xml" files (extension
// compared without case) in folder and its direct subfolders, in the order of the folder
// search.
std::vector<std::string> ListFgdFolder(const std::string& folder);

// DmBackgroundManager: the document's DM background (data kind 18): its Dm with the files
// and the display settings, the kind's display switch, and what the document runs over
// every kind: opening DM files after the zone and datum question, closing, the two vector
// passes it draws in, the full extent and the work-file lines.
//
// The kind joins the document's vector order once, as a kind entry, when files are first
// added; the line pass draws the lines and contours (steps 1-2), the point pass the point
// symbols, control points and texts (steps 3-5), so that DM lines lie under the points and
// texts of every background.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "basemaps/dm/Dm.h"
#include "layers/DocLayerManager.h"

class ManagerHost;

// The drawing steps of the DM background.
inline constexpr int kDmStepLines = 1;
inline constexpr int kDmStepContours = 2;
inline constexpr int kDmStepSymbols = 3;
inline constexpr int kDmStepControlPoints = 4;
inline constexpr int kDmStepTexts = 5;
inline constexpr int kDmStepEnd = 6;

// What the zone and datum question answers for a batch of DM files.
struct DmOpenOptions {
  int datumIndex = 0;  // 0 JGD2011, 1 Tokyo datum
  int zone = 0;        // 1-19; 0 none chosen
  bool zoneFromName = false;
};

// What the application draws the background, shows its loads and asks with. Without them
// nothing is drawn, files load without a window and the question counts as cancelled.
struct DmPainting {
  // Draws the steps [firstStep, endStep) of every file onto target.
  std::function<void(const Dm& dm, const MapDrawTarget& target, int firstStep, int endStep)> draw;
  std::function<std::unique_ptr<DmOpenProgress>()> progress;
  // The zone and datum question, starting from options; false when cancelled.
  std::function<bool(DmOpenOptions& options)> askOptions;
};

class DmBackgroundManager : public DocLayerManager {
 public:
  DmBackgroundManager(ManagerHost& doc, DmPainting painting);
  ~DmBackgroundManager() override;

  Dm& Background() { return dm_; }
  const Dm& Background() const { return dm_; }

  bool Shown() const;
  void SetShown(bool on);

  bool IsClosed() const override { return dm_.IsEmpty(); }
  // The file dialog's batch: the zone and datum are asked.
  bool OpenFiles(const std::vector<std::string>& paths, int dataKind, KindOpener opener) override;
  // Opens DM files as plane rectangular data of zone (0: asked, with the datum and whether
  // file names give the zone) on the datum of datumIndex (0 JGD2011, 1 Tokyo). After at
  // least one file the switch is turned on (not while a work file is read), the kind joins
  // the vector order and the view is told. The number of files added.
  int OpenDmFiles(const std::vector<std::string>& paths, int zone, int datumIndex);
  // Closes the given files and redraws their areas, or the whole map when labels show.
  void CloseFiles(const std::vector<const DmData*>& files);
  void CloseAll() override;
  void Draw(Pass pass, const DocOrderEntry* entry, const MapDrawTarget& target) override;
  void AddExtent(ExtentUnion& all) const override;

  // Replaces the display settings when they differ from the current ones, then has the
  // whole map redrawn. False when nothing changed.
  bool SetDispSetting(const DmDispSetting& setting);

  void WriteWorkFileLines(std::vector<std::string>& lines) const override;
  void WriteWorkFileLinesFor(const std::string& workFile, std::vector<std::string>& lines) const override;
  std::vector<std::string> WorkFileKeys() const override;
  bool ReadWorkFileLine(std::string_view key, std::string_view value) override;
  // "DmFile=path,zone,datum": the file opened with its zone and datum. A line without both
  // numbers, and a "DmDisp" value of fewer than 453 fields, are declined (the document
  // keeps them).
  bool ReadWorkFilePathLine(std::string_view key, const WorkPathValue& written, const std::string& resolved) override;

 private:
  void JoinVectorOrder();
  void LeaveVectorOrder();

  ManagerHost& doc_;
  DmPainting painting_;
  Dm dm_;
};

// The opener of the kind's file dialog: the DM manager reads the chosen files itself, so
// this one is never called and opens nothing.
OpenedLayer ReadByDmManager(const std::string& path, int dataKind, const OpenOptions& options);

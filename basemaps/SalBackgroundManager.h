// SalBackgroundManager: the document's Digital Map 25000 background (data kind 14): its
// SalBackground with the layers, the display record and the relief, the kind's display
// switch, and what the document runs over every kind: opening data sets (one layer per
// theme), closing, drawing (the mesh cells in the area pass, curves in the line pass, names
// in the point pass), the full extent, the label pass before printing, the relief dialog's
// changes and the work-file lines "SalFile", "SalDisp" and "SalDemDisp".
//
// The kind joins the document's vector order once, as a kind entry, when a set first opens.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "basemaps/sal/SalBackground.h"
#include "layers/DocLayerManager.h"
#include "raster/ElevationManager.h"

class ManagerHost;

// What the application draws the background and shows its long loops with. Without them
// nothing is drawn and nothing is shown.
struct SalPainting {
  // The steps [first, end) of every layer onto target (suppressLabels: the curve names rest).
  std::function<void(const SalBackground& sal, const MapDrawTarget& target, int first, int end, bool suppressLabels)>
      draw;
  // The coloured cells of every grid.
  std::function<void(const SalBackground& sal, const MapDrawTarget& target)> drawCells;
  // The label pass of one layer for a page.
  std::function<void(SalBackground& sal, const VcTransform& transform, const RECT& rect)> placeLabels;
  SalProgressMaker progress;
};

class SalBackgroundManager : public DocLayerManager {
 public:
  SalBackgroundManager(ManagerHost& doc, SalPainting painting);
  ~SalBackgroundManager() override;

  SalBackground& Background() { return sal_; }
  const SalBackground& Background() const { return sal_; }

  bool Shown() const;
  void SetShown(bool on);

  bool IsClosed() const override { return sal_.IsEmpty(); }
  bool OpenFiles(const std::vector<std::string>& paths, int dataKind, KindOpener opener) override;
  // Opens the data sets (any file of a set; a set open already is refused with a message),
  // one layer per theme; then new relief classes from the grids. The number of layers added.
  int OpenSalFiles(const std::vector<std::string>& paths);
  // The distinct base paths of the open sets, newest first (compared without case).
  std::vector<std::string> SetPaths() const;
  // Closes every layer of the sets with these base paths; new relief classes afterwards.
  void CloseSets(const std::vector<std::string>& paths);
  void CloseAll() override;
  void Draw(Pass pass, const DocOrderEntry* entry, const MapDrawTarget& target) override;
  void AddExtent(ExtentUnion& all) const override;
  void PrepareLabelAnchors(const VcTransform& transform, const RECT& rect) override;
  // The data sets' vertices and segments by the family's one snap mode, while shown.
  void Snap(const FPOINT& point, const DocOrderEntry* entry, int skipObject, int skipVertex,
            SnapCandidate& best) override;
  void SetLabelSuppression(bool on) { suppressLabels_ = on; }

  // The display dialog's record: kept when it differs, then the map redrawn (only the
  // layers' extents when no name switch changed). False when nothing changed.
  bool SetDispSetting(const SalDispSetting& setting);
  // The relief dialog's setting: recoloured when the change needs it, the grids redrawn.
  void ApplyReliefSetting(const ReliefSetting& relief);
  void MakeDefaultReliefClasses(ReliefSetting& relief) const { sal_.setSalDemRank(relief); }
  // What the elevation manager's relief dialog and elevation lookups reach this relief and
  // these grids with.
  ElevationManager::OuterRelief OuterRelief();

  void WriteWorkFileLines(std::vector<std::string>& lines) const override;
  void WriteWorkFileLinesFor(const std::string& workFile, std::vector<std::string>& lines) const override;
  std::vector<std::string> WorkFileKeys() const override;
  bool ReadWorkFileLine(std::string_view key, std::string_view value) override;
  bool ReadWorkFilePathLine(std::string_view key, const WorkPathValue& written, const std::string& resolved) override;
  std::string TakeWorkLineRefusal() override { return std::exchange(refusal_, {}); }

 private:
  void JoinVectorOrder();
  void LeaveVectorOrder();
  FRECT GridArea() const;

  ManagerHost& doc_;
  SalPainting painting_;
  SalBackground sal_;
  bool suppressLabels_ = false;
  std::string refusal_;
};

// The opener of the kind's file dialog: the manager reads the sets itself.
OpenedLayer ReadBySalManager(const std::string& path, int dataKind, const OpenOptions& options);
// The data sets a folder offers: the ".slm" files (extension without case) in folder and its
// direct subfolders, in name order.
std::vector<std::string> ListSalFolder(const std::string& folder);

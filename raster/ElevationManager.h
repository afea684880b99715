// ElevationManager: the document's twelve elevation backgrounds (GsiDem, one per elevation
// data kind 35 to 46), made empty with the document and kept for its life. It opens source
// files and own elevation files into them, saves a background as an own elevation file,
// closes meshes, draws the backgrounds in the raster pass (a kind joins the document's
// raster order when its first meshes open and leaves it with its last mesh), counts their extents, and answers the elevation under a map point
// from the finest data there for the status bar and the terrain profile.
//
// Drawing and the progress windows come from the application (the drawing code sits on a
// higher floor); without them nothing is drawn and no progress is shown.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/FontInfo.h"
#include "layers/DocLayerManager.h"
#include "raster/GsiDem.h"
#include "raster/Profile.h"

class ManagerHost;

// The floating legend windows of the backgrounds, which live on the window floor; without
// them (tests of the manager alone) the backgrounds have no legends.
class DemLegendWindows {
 public:
  virtual ~DemLegendWindows() = default;
  // Creates the legend of dem anew. place, from a work file: its rectangle (client
  // coordinates of the main window) when it has one, hidden for state 2. Without place the
  // new window takes the old one's top-left corner.
  virtual void Update(const GsiDem& dem, const DemLegendPlace* place) = 0;
  virtual void Destroy(const GsiDem& dem) = 0;
  // The state and rectangle of dem's legend as its work-file line stores them.
  virtual DemLegendPlace Place(const GsiDem& dem) const = 0;
};

struct DemPainting {
  // Draws the background (a query when dc is null); true when a mesh was or would be drawn.
  std::function<bool(GsiDem& dem, platform::Dc* dc, const VcTransform& transform, const RECT& drawRect)> draw;
  DemProgressMaker progress;
};

class ElevationManager : public DocLayerManager, public ProfileElevationSource {
 public:
  ElevationManager(ManagerHost& doc, DemPainting painting);

  // The background of a data kind 35 to 46; nullptr for other kinds.
  GsiDem* GetDemLayer(int dataKind) const;
  // An opener added meshes of the kind at least once (the mark outlives closing).
  bool IsOpened(int dataKind) const;
  // The data kinds in drawing order (appended when their first meshes open).
  const std::vector<int>& Order() const { return order_; }
  std::vector<int>& Order() { return order_; }

  bool IsClosed() const override;
  // Kind 3 opens own elevation files, kinds 35 to 46 source files; the opener is not used:
  // the backgrounds read their files themselves.
  bool OpenFiles(const std::vector<std::string>& paths, int dataKind, KindOpener opener) override;
  // The source files as meshes of dataKind (35-46); the number added.
  int OpenElevationFiles(const std::vector<std::string>& paths, int dataKind);
  // Own elevation files, each into the background its head names (kinds 11 and 12 are
  // skipped silently, a file that cannot be read is reported and the next follows); the
  // number of meshes added.
  int OpenVleFiles(const std::vector<std::string>& paths);
  // True for an own elevation file (kDataKindVle) whose grids are open.
  bool IsOpenAlready(std::string_view path, int dataKind) override;
  // Saves the background of dataKind (35-44) as an own elevation file at path; the
  // result code (not reported). The folder becomes the folder of own elevation files.
  ResultCode SaveElevationAsVle(int dataKind, const std::string& path);

  void CloseAll() override;
  // Closes the chosen meshes of a kind, or those overlapping rect; redraws where they lay.
  void CloseMeshes(int dataKind, const std::vector<const GsiDemMesh*>& meshes);
  int CloseMeshesInRect(int dataKind, const FRECT& rect);

  // The raster pass: an entry of an elevation kind draws that kind; without one every kind
  // with meshes is drawn in the elevation order.
  void Draw(Pass pass, const DocOrderEntry* entry, const MapDrawTarget& target) override;
  void AddExtent(ExtentUnion& all) const override;
  bool CanPrintOpaque(const VcTransform& transform, const RECT& rect) const override;

  // The elevation in metres at a map point from the first source with a value, in the
  // order 0.5 m, 2 m, 5 m (digital map, then fundamental data), 10 m, 50 m (digital map,
  // then fundamental data), GeoTIFF, ASTER GDEM, 250 m (digital map, then fundamental
  // data), 1 km; source receives the data kind that answered.
  bool GetElevationAt(const FPOINT& point, double& metres, int* source = nullptr) const;
  // The status bar's elevation pane: "標高" without data, "水部" over water, else " H: %.1f m"
  // from the 0.5 m, 2 m and 5 m kinds and " H: %.0f m" from the others.
  std::string FormatElevationPane(const FPOINT& point) const;
  // The grid size in metres of the finest data overlapping rect; 0 without data.
  double GetProfileSpacing(const FRECT& rect) const;
  // The same two answers for a terrain profile.
  double ProfileSpacing(const FRECT& area) const override { return GetProfileSpacing(area); }
  bool ElevationAt(const FPOINT& point, double& metres) const override {
    return GetElevationAt(point, metres);
  }

  // --- Relief ----------------------------------------------------------------------------
  void SetLegendWindows(DemLegendWindows* windows) { legends_ = windows; }
  // Re-creates the legend of the kind when it has meshes.
  void UpdateLegendWindow(int dataKind);
  // The two text styles of every elevation legend (title, items); Set: true when either
  // changed.
  const FontInfo& LegendTitleFont() const { return legendFonts_[0]; }
  const FontInfo& LegendItemFont() const { return legendFonts_[1]; }
  bool SetLegendFonts(const FontInfo& title, const FontInfo& items);
  // A dialog's result for the kind (35-46): recoloured when it changed what is drawn (with
  // the progress window when withProgress), then redrawn. ApplyIntervalRelief: kind 44 only.
  void ApplyReliefSetting(const ReliefSetting& setting, int dataKind, bool withProgress);
  void ApplyIntervalRelief(const IntervalReliefSetting& record, int dataKind);
  // The classes the data of the kind gives the setting (its class count kept where the
  // data allow).
  void MakeDefaultReliefClasses(int dataKind, ReliefSetting& setting) const;
  // The relief of the Digital Map 25000 mesh elevation (data kind 14), which that
  // background keeps: the relief dialog reaches it through here once the owner hands it in.
  struct OuterRelief {
    std::function<ReliefSetting()> get;
    std::function<void(const ReliefSetting&)> apply;
    std::function<void(ReliefSetting&)> classes;
    // Its grids answer the elevation lookups where no elevation background does.
    std::function<bool(const FPOINT&, double&)> elevationAt;
    std::function<bool(const FRECT&)> covers;
  };
  void SetOuterRelief(OuterRelief relief) { outer_ = std::move(relief); }
  // The kept relief of data kind 14; none for other kinds or before it was handed in.
  std::optional<ReliefSetting> OuterReliefSetting(int dataKind) const;

  // --- Work files ------------------------------------------------------------------------
  std::vector<std::string> WorkFileKeys() const override;
  void WriteWorkFileLinesFor(const std::string& workFile, std::vector<std::string>& lines) const override;
  void WriteWorkFileLines(std::vector<std::string>& lines) const override;
  // The file and display lines of one kind with meshes (none for an empty one).
  void WriteKindLines(int dataKind, const std::string& workFile, std::vector<std::string>& lines) const;
  bool ReadWorkFileLine(std::string_view key, std::string_view value) override;
  bool ReadWorkFilePathLine(std::string_view key, const WorkPathValue& written,
                            const std::string& resolved) override;
  // A display line whose class count the relief records have no room for.
  std::string TakeWorkLineRefusal() override { return std::exchange(refusal_, {}); }

 private:
  // The display lines: the older short one, the current long one, the equal-interval one.
  void ReadShortDisplayLine(GsiDem& dem, std::string_view value);
  void ReadLongDisplayLine(GsiDem& dem, std::string_view value);
  void ReadIntervalLine(GsiDem& dem, std::string_view value);
  // A legend place read from a line: shown anew, or none for state 0.
  void PlaceLegend(GsiDem& dem, const DemLegendPlace& place);
  // Opens the paths collected for the kind from file lines.
  void OpenCollected(int dataKind);
  void RedrawMeshes(const GsiDem& dem);

  int KindIndex(int dataKind) const;
  // The backgrounds are made with the document, before the start-up has read whether the
  // map shows Web Mercator: an empty one takes the display's form when files open into it.
  void FollowDisplayForm();
  // Marks the kind opened and puts it at the top of the drawing order when it is not there.
  void NoteOpened(int dataKind);
  // The kind's last mesh went: it leaves the drawing order (its opened mark stays).
  void NoteClosed(int dataKind);
  void Refresh(bool wasEmpty);

  ManagerHost& doc_;
  DemPainting painting_;
  std::array<std::unique_ptr<GsiDem>, kDemKindCount> dems_;
  std::array<bool, kDemKindCount> opened_{};
  std::vector<int> order_;
  DemLegendWindows* legends_ = nullptr;
  FontInfo legendFonts_[2];
  // Source paths named by a work file's file lines, by kind index, until the kind's
  // display line opens them.
  std::array<std::vector<std::string>, kDemKindCount> collected_;
  // A legend place read before the kind's files opened.
  std::array<std::optional<DemLegendPlace>, kDemKindCount> pendingLegend_;
  std::string refusal_;
  OuterRelief outer_;
};

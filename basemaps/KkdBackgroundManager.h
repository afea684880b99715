// KkdBackgroundManager: the document's Digital Map 2500 background (data kind 12): the
// category layers of every opened folder set (several layers share one set's path), the
// display switches of all of them, the kind's display switch, and what the document runs
// over every kind: opening sets, closing sets or everything, the three vector passes, the
// full extent, snapping, the label pass before printing and the work-file lines.
//
// The kind joins the document's vector order once, as a kind entry, when the first layer
// opens; its area pass fills the polygons (step 0), the line pass draws the arcs and the
// sheet frame (step 1) and the point pass the names (steps 2-5).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "basemaps/kkd/Kkd.h"
#include "basemaps/kkd/KkdDispSetting.h"
#include "layers/DocLayerManager.h"

class ManagerHost;

// What the application draws the layers with (the drawer). Without it nothing is drawn and
// no label is placed.
struct KkdPainting {
  // Draws the steps [firstStep, endStep) of layers; scrolling: a scroll thumb is dragged.
  std::function<void(const std::vector<const Kkd*>& layers, const KkdDispSetting& setting,
                     const MapDrawTarget& target, int firstStep, int endStep, bool scrolling)>
      draw;
  std::function<void(Kkd& layer, const VcTransform& transform, const RECT& rect, const KkdDispSetting& setting)>
      placeLabels;
};

class KkdBackgroundManager : public DocLayerManager {
 public:
  static constexpr const char* kFileKey = "KkdFile";
  static constexpr const char* kDispKey = "KkdDisp";

  KkdBackgroundManager(ManagerHost& doc, KkdPainting painting);
  ~KkdBackgroundManager() override;

  LayerList& Layers() { return layers_; }
  const LayerList& Layers() const { return layers_; }
  const KkdDispSetting& DispSetting() const { return setting_; }

  bool Shown() const;
  void SetShown(bool on);

  bool IsClosed() const override { return layers_.empty(); }
  // Opens each list file (or set folder) not open already ("%s は既に開いてます。"
  // otherwise): one layer per category the list names, converted to degrees (and to Web
  // Mercator while the map is shown so). A failed category is reported and ends that set;
  // its earlier categories stay. After a change the switch is turned on (not while a work
  // file is read), the kind joins the vector order and the view is told. The number of
  // layers added.
  int OpenKkdSets(const std::vector<std::string>& paths);
  // The distinct set paths, newest first (case ignored), as the close list shows them.
  std::vector<std::string> SetPaths() const;
  // Closes every layer of the given set paths (case ignored) and redraws their areas, or
  // the whole map when names are shown.
  void CloseSets(const std::vector<std::string>& paths);
  void CloseAll() override;
  void Draw(Pass pass, const DocOrderEntry* entry, const MapDrawTarget& target) override;
  void AddExtent(ExtentUnion& all) const override;
  void PrepareLabelAnchors(const VcTransform& transform, const RECT& rect) override;
  void Snap(const FPOINT& point, const DocOrderEntry* entry, int skipObject, int skipVertex,
            SnapCandidate& best) override;
  void SetScrolling(bool on) { scrolling_ = on; }

  // Replaces the switches when they differ. A change of a name switch redraws the whole
  // map; any other change only the layers' areas. False when nothing changed.
  bool SetDispSetting(const KkdDispSetting& setting);

  // "KkdFile=path" for every distinct set path in opening order, then "KkdDisp=..."; none
  // while no set is open.
  void WriteWorkFileLines(std::vector<std::string>& lines) const override;
  void WriteWorkFileLinesFor(const std::string& workFile, std::vector<std::string>& lines) const override;
  std::vector<std::string> WorkFileKeys() const override;
  // A "KkdDisp" value too short to read is declined (the document keeps it).
  bool ReadWorkFileLine(std::string_view key, std::string_view value) override;
  bool ReadWorkFilePathLine(std::string_view key, const WorkPathValue& written, const std::string& resolved) override;

 private:
  void JoinVectorOrder();
  void LeaveVectorOrder();
  std::vector<const Kkd*> KkdLayers() const;

  ManagerHost& doc_;
  KkdPainting painting_;
  LayerList layers_;
  KkdDispSetting setting_;
  bool scrolling_ = false;
};

// The list files a folder offers for Digital Map 2500: the ".txt" files of folder and its
// direct subfolders (in the order of the folder search) that name at least one category.
std::vector<std::string> ListKkdFolder(const std::string& folder);

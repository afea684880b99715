// ShpBackgroundManager: the shapefiles opened as read-only backgrounds, one manager per
// kind (15 geographic, 16 plane rectangular, 17 UTM), each with its list in opening order.
// Every layer is converted to longitude and latitude on JGD2011 when it is loaded (and to
// Web Mercator while the map is shown so), drawn by its ShpDraw in the pass of its
// geometry, counted in the full extent and offered for snapping; each opened layer is also
// appended to the document's vector order.
#pragma once

#include <string>

#include "app/DocLayerManager.h"

class CKivApp;
class CKivDoc;

// Loads one shapefile as a background of dataKind (15, 16, 17): the kind test, the load
// (tables only for point layers), the coordinate description and the conversions. tokyo:
// the user's answer that data without a projection file is on the Tokyo datum; zone: the
// plane zone to use when the projection file gives none (0: asked for);
// zoneFromFileName: the first two characters of the file name give the zone when they
// form one. Reports its own failures and then returns no layer.
OpenedLayer LoadShapefileBackground(const std::string& path, int dataKind, bool tokyo, int zone,
                                    bool zoneFromFileName);
// The opener of the file dialogs: JGD2011 unless the projection file says otherwise, the
// zone from the projection file or asked for.
OpenedLayer OpenShapefileBackground(const std::string& path, int dataKind);

class ShpBackgroundManager : public DocLayerManager {
 public:
  ShpBackgroundManager(CKivDoc& doc, CKivApp* app, int dataKind);

  LayerList& Layers() { return layers_; }
  const LayerList& Layers() const { return layers_; }
  int DataKind() const { return dataKind_; }

  bool IsClosed() const override { return layers_.empty(); }
  // Opens every path not open already; after at least one, the view is told (zoomed to
  // everything when the document was empty).
  bool OpenFiles(const std::vector<std::string>& paths, int dataKind, KindOpener opener) override;
  // "%s は既に開いてます。" when a layer of this kind has the path.
  bool IsOpenAlready(std::string_view path, int dataKind) override;
  void CloseAll() override;
  void Draw(Pass pass, const DocOrderEntry* entry, const MapDrawTarget& target) override;
  void AddExtent(ExtentUnion& all) const override;
  // The polygon layers, from the last to the first.
  bool CanPrintOpaque(const VcTransform& transform, const RECT& rect) const override;
  void Snap(const FPOINT& point, const DocOrderEntry* entry, int skipObject, int skipVertex,
            SnapCandidate& best) override;

  // Work files: per shapefile background, in the vector order, its path line (relative
  // to the work file) and its display line; the geographic kind's manager writes those of
  // all three kinds, so that their order among each other is kept. Reading a path line opens the file as the list
  // openers would, with the stored zone and Tokyo-datum switch and without a dialog; the
  // display line that follows applies to the layer it opened. A path line with fields out
  // of range is refused (left to the document, which keeps it); a display line refused or
  // not following an opened layer changes nothing.
  void WriteWorkFileLines(std::vector<std::string>& lines) const override;
  void WriteWorkFileLinesFor(const std::string& workFile, std::vector<std::string>& lines) const override;
  std::vector<std::string> WorkFileKeys() const override;
  bool ReadWorkFileLine(std::string_view key, std::string_view value) override;
  bool ReadWorkFilePathLine(std::string_view key, const WorkPathValue& written,
                            const std::string& resolved) override;
  // The two lines of one layer of this kind (nothing for another layer).
  void WriteLayerLines(const KivData& layer, const std::string& workFile,
                       std::vector<std::string>& lines) const;

  // Attaches the drawer, records the kind, converts to Web Mercator when the map is shown
  // so, and keeps the layer at the tail of the list and of the vector order.
  void Register(std::unique_ptr<KivData> layer, const std::string& path);

 private:
  CKivDoc& doc_;
  CKivApp* app_;
  int dataKind_;
  LayerList layers_;
  // The last path line of the kind opened its layer: the display line may follow.
  bool displayLinePending_ = false;
};

// FileBackgroundManager: the base of the managers of backgrounds read from files (one layer
// per file, read-only) of one data kind. It keeps the kind's layers in opening order and
// does what every such background does:
// - registering an opened layer: the environment options, its drawer (made by the drawer
//   maker the application gives), the data kind, read-only, the map's coordinates (the
//   kind's hook), the tail of the list and of the document's vector order, and the folder
//   of the kind's file dialog;
// - opening files through the kind's opener, after the kind's questions, and one refresh
//   after the batch (none while a work file is read);
// - closing, which also takes the layers out of the vector order;
// - drawing each layer in the vector pass of its geometry kind, counting the shown layers
//   in the full extent, asking the polygon layers' drawers before a page is printed, and
//   offering the layers' vertices and segments for snapping;
// - the list the display-items panel shows as the kind's rows (BackgroundListOf);
// - the state its work-file lines share: a display line applies only to the layer the
//   path line just before it opened.
// A kind adds its loader, its work-file keys and what it asks before opening.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "layers/DocLayerManager.h"

class LayerDrawer;
class ManagerHost;

class FileBackgroundManager : public DocLayerManager {
 public:
  // Makes the drawer of a layer of the kind; nullptr leaves the layer without one (tests).
  using DrawerMaker = std::function<std::unique_ptr<LayerDrawer>(KivData& layer)>;

  FileBackgroundManager(ManagerHost& doc, int dataKind, DrawerMaker makeDrawer);

  LayerList& Layers() { return layers_; }
  const LayerList& Layers() const { return layers_; }
  int DataKind() const { return dataKind_; }

  bool IsClosed() const override { return layers_.empty(); }
  // Opens every path not open already, in order; after at least one, the view is told
  // (zoomed to everything when the document was empty).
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

  // Takes a layer the kind's opener read from path (dropped when it is not of the kind's
  // layer class) and keeps it at the tail of the list and of the vector order.
  void Register(std::unique_ptr<KivData> layer, const std::string& path);

 protected:
  // The kind's questions before a file of a batch opened through opener is read; the
  // answers carry on to the following files. False skips the file.
  virtual bool AskOpenOptions(const std::string& /*path*/, KindOpener /*opener*/, bool /*lastFile*/,
                              OpenOptions& /*answers*/) {
    return true;
  }
  // True when layer is of the kind's layer class.
  virtual bool IsLayerOfKind(const KivData& layer) const = 0;
  // What the kind asks of a layer the list openers registered, before the batch is shown;
  // false drops the layer again.
  virtual bool AcceptOpened(KivData& /*layer*/) { return true; }
  // Brings a layer read in degrees into the coordinates the map is shown in.
  virtual void ToMapCoordinates(KivData& /*layer*/) {}

  ManagerHost& doc_;
  int dataKind_;
  LayerList layers_;
  // The last path line of the kind opened its layer: the display line may follow.
  bool displayLinePending_ = false;

 private:
  // Takes a registered layer out of the list and of the vector order.
  void Drop(const KivData& layer);

  DrawerMaker makeDrawer_;
};

// BackgroundListManager: the layers of one background kind whose own manager is not built
// yet, kept in a plain list in the order they were added. It answers with the rules every
// background of the kind shares:
// - closed when the list is empty; closing deletes its layers from the tail to the head;
// - in the three vector passes a layer draws in the pass of its geometry kind; DXF drawings
//   (data kind 19) draw only in the area pass until their own drawer draws their shapes in
//   the line pass and their texts in the point pass;
// - the shown layers of the shapefile and DXF background lists count in the full extent;
//   images, Digital Map sets and overlays add theirs once they can be opened;
// - an image of kinds 47, 48, 49 is silently not opened twice, one of kinds 50 and 51 only
//   after the question.
#pragma once

#include "layers/DocLayerManager.h"

class ManagerHost;

class BackgroundListManager : public DocLayerManager {
 public:
  // dataKind: the kind the list holds (the first kind of its row).
  explicit BackgroundListManager(int dataKind) : dataKind_(dataKind) {}

  LayerList& Layers() { return layers_; }
  const LayerList& Layers() const { return layers_; }

  bool IsClosed() const override { return layers_.empty(); }
  bool IsOpenAlready(std::string_view path, int dataKind) override;
  void CloseAll() override;
  void Draw(Pass pass, const DocOrderEntry* entry, const MapDrawTarget& target) override;
  void AddExtent(ExtentUnion& all) const override;

 private:
  int dataKind_;
  LayerList layers_;
};

// The list of the background manager that answers for dataKind in doc, when that manager
// keeps its layers in a plain list (a placeholder, the raster images' or a file-backed
// background's); the display-items panel shows it as the kind's rows. nullptr for the user
// layers, the other managers and unknown kinds.
LayerList* BackgroundListOf(const ManagerHost& doc, int dataKind);

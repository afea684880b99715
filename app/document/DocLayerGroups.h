// The document's groups of layers and their command ("グループレイヤの設定"): making, refilling
// and deleting groups in the lists that hold them (the user layers, the vector background
// order, the lists of map images), the groups of vector backgrounds it owns, and the group
// rule of the removal of a background layer.
#pragma once

#include <string>
#include <vector>

#include "app/CommandTarget.h"
#include "layers/DocLayerManager.h"
#include "layers/KivData.h"

class CKivDoc;
class DocLayerWindows;
class RasterOrder;

class DocLayerGroups : public CommandTarget {
 public:
  // doc: the lists and what the group dialogs show; order: the raster order the image
  // groups stand in; windows: the panel and snap window refreshed after a change.
  DocLayerGroups(CKivDoc& doc, RasterOrder& order, DocLayerWindows& windows);
  DocLayerGroups(const DocLayerGroups&) = delete;
  DocLayerGroups& operator=(const DocLayerGroups&) = delete;

  // The three group operations, one per family of lists: with a group, the group is
  // refilled with layers (deleted when layers is empty) and the result is none; without
  // one, a new group of kind is made at the tail of its list (on top) and returned. layers
  // are listed first to last; a layer of another group or a group entry is left out. The
  // members move to stand just before the group's entry, the last-listed first.
  // SetLayerGroup: kind 30 over the user layers, the name stored as the group's path (the
  // panel shows the text after its last backslash); SetVectorLayerGroup: 31 and 32 over
  // the vector order; SetRasterLayerGroup: 33 and 34 over the images of kind 50 or 51.
  KivData* SetLayerGroup(KivData* group, const std::string& name, const std::vector<KivData*>& layers, int kind);
  KivData* SetVectorLayerGroup(KivData* group, const std::string& name, const std::vector<KivData*>& layers,
                               int kind);
  KivData* SetRasterLayerGroup(KivData* group, const std::string& name, const std::vector<KivData*>& layers,
                               int kind);
  // The operation of kind's family.
  KivData* SetGroupOfKind(KivData* group, const std::string& name, const std::vector<KivData*>& layers, int kind);
  // After a group operation: the bitmap of kind's family stale, the views and the layer
  // windows refreshed, and a new group's item expanded in the panel when it exists.
  void AfterLayerGroupChanged(KivData* group, int kind);
  // The entries of the list that holds groups of kind, head first (layers only).
  std::vector<KivData*> GroupFlatList(int kind);
  // The groups of vector backgrounds; their entries stand in the vector order.
  const LayerList& VectorGroups() const { return vectorGroups_; }
  // Every group of vector backgrounds deleted (their entries leave with the whole order).
  void ClearVectorGroups() { vectorGroups_.clear(); }
  // Takes one entry out of the vector order (the first equal one); a layer leaves its
  // group first, and a group left empty goes from the order and is deleted.
  void RemoveVectorBackground(const DocOrderEntry& entry);
  // An image leaves its group; a group left empty goes from its list and is deleted.
  void LeaveImageGroup(KivData& image);
  // "グループレイヤの設定": the kind chooser, then the group dialog of the chosen kind.
  void OnLayerGroup();
  // True when some kind of group has layers to group.
  bool CanGroupLayers() const;

 private:
  void DeleteVectorGroup(KivData* group);
  void MapGroupCommands();

  CKivDoc& doc_;
  RasterOrder& rasterOrder_;
  DocLayerWindows& windows_;
  LayerList vectorGroups_;
};

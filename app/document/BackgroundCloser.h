// The closing of backgrounds: the lines of the close list of a kind, the closing of chosen
// files, layers, sheets or images of a kind or of a whole kind, and the closing of what the
// display-items panel's trees chose. Moved images ask whether their position file is to be
// written before they go. What closed leaves the vector or raster order (with its group) and
// the map is drawn again where it lay.
//
// The document holds one; it reaches the managers, the orders and the change notification
// through the document's host interfaces.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "layers/DocLayerManager.h"

class DocCommandHost;
class DocImageAlign;
class KivData;
class ManagerHost;
class Ras;
class RasterOrder;

class BackgroundCloser {
 public:
  // One line of the close list: the text shown and the layer or sheet it stands for.
  struct BackgroundListLine {
    std::string text;
    const void* item = nullptr;
  };

  BackgroundCloser(DocCommandHost& doc, const ManagerHost& host, RasterOrder& order, DocImageAlign& align);
  BackgroundCloser(const BackgroundCloser&) = delete;
  BackgroundCloser& operator=(const BackgroundCloser&) = delete;

  // True when the background of dataKind holds at least one layer, sheet or file.
  bool IsBackgroundKindOpen(int dataKind) const;
  // The open files of a kind as lines of the close list, in the order the list shows them;
  // nothing for kinds without a list.
  void FillBackgroundList(int dataKind, std::vector<BackgroundListLine>& list) const;
  // Closes the given layers or sheets of a kind (items of FillBackgroundList) and redraws.
  void CloseBackgroundLayers(int dataKind, const std::vector<const void*>& items);
  // Closes everything of a kind: the layers of a file-backed vector kind from the tail, each
  // taken out of the order and its group first (a group left empty goes too), the images
  // of kind 50 without a question, those of kind 51 asking for each moved one (the image
  // being aligned becomes none); then the whole map is redrawn when a point
  // layer went (its names and marks reach beyond its extent), else only the areas closed.
  void CloseBackgroundKind(int dataKind);
  // Closes the given images of kind 50 or 51 (group entries are no images): a moved one
  // (edit count not 0) first asks "%s の位置設定ファイルを保存しますか？" when position files
  // can be written, then leaves its group and goes; the areas are redrawn.
  void CloseImages(int dataKind, const std::vector<KivData*>& images);
  // Where moved images write their position files (their own position file unless set);
  // none: no question is asked.
  void SetPositionFileSaver(std::function<bool(Ras&)> saver) { positionFileSaver_ = std::move(saver); }
  // "閉じる" of the panel's vector tree: whole kinds close at once, layers by their kinds
  // (members of chosen groups too, each once), DXF first, then the shapefile kinds.
  void CloseVectorBackgrounds(const std::vector<DocOrderEntry>& entries);
  // "閉じる" of the raster tree: tile kinds are reset and leave the order, other whole kinds
  // close, images (members of chosen groups too, each once) through CloseImages.
  void CloseRasterBackgrounds(const std::vector<DocOrderEntry>& entries);
  // Resets the tile layer of a tile kind and takes the kind out of the tile order; false for
  // a kind without a layer.
  bool CloseTileKind(int dataKind);

 private:
  // The redraw after backgrounds were closed: everything (full), or each area.
  void RedrawClosedBackgrounds(bool raster, bool full, const std::vector<FRECT>& areas);

  DocCommandHost& doc_;
  const ManagerHost& host_;
  RasterOrder& order_;
  DocImageAlign& align_;
  std::function<bool(Ras&)> positionFileSaver_;
};

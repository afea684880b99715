// The raster drawing order of the document: one list mixing the kinds that stand for a whole
// background (elevation 35-46, images 47, 48, 49, overlays 55, tiles 56-152) with the images
// of kinds 50 and 51 and their groups, drawn first to last, the last on top. Openers join
// it, closing leaves it, the panel reorders it, the composition and the work file walk it.
//
// It holds plain pointers to images the managers own. Every walk goes through
// RasterOrderEntries, which keeps only entries whose kind or image is still held, so that an
// image deleted by a path that forgot its entry is never reached; and every change of the
// managers' lists brings the stored order in line again (SyncRasterOrder).
//
// The document holds one, made before its managers and gone after them: the managers'
// closing at the end may still take entries out.
#pragma once

#include <memory>
#include <vector>

#include "layers/DocLayerManager.h"

class DocCommandHost;
class KivData;
class ManagerHost;

class RasterOrder {
 public:
  // doc: the managers by kind, the stale raster image and the change notification;
  // managers: the document's manager table, one per row of DocManagerRows.
  RasterOrder(DocCommandHost& doc, const ManagerHost& host,
              const std::vector<std::unique_ptr<DocLayerManager>>& managers);
  RasterOrder(const RasterOrder&) = delete;
  RasterOrder& operator=(const RasterOrder&) = delete;

  // A kind joins once, at the tail; an image joins at the tail (leaving any place it had).
  void AddRasterBackgroundKind(int dataKind);
  void AddRasterBackgroundLayer(KivData* layer);
  // Takes the first equal entry out; an image leaves its group first, and a group left
  // empty goes from its list and the order and is deleted. An absent entry changes nothing.
  void RemoveRasterBackground(const DocOrderEntry& entry);
  // The order as drawn: the stored entries whose kind or image is still held, then, on
  // top, whatever the managers hold that it does not name. Walks go through this copy.
  std::vector<DocOrderEntry> RasterOrderEntries() const;
  // The stored order, first brought in line with what the managers hold.
  std::vector<DocOrderEntry>& Stored();
  // Brings the stored order in line with what the managers hold.
  void SyncRasterOrder();
  // Forgets every entry (everything was closed).
  void Clear() { entries_.clear(); }
  // After the panel moved moved: the order follows order (head first; entries it does not
  // name keep their places after the named ones), the managers' own lists follow it, and
  // the raster is drawn again: the whole of it for a kind or a group, the image's extent
  // for a single image.
  void ReorderRasterBackgrounds(const std::vector<DocOrderEntry>& order, const DocOrderEntry& moved);
  // Its two steps: the arranging, and the redraw for the entry moved.
  void ArrangeRasterOrder(const std::vector<DocOrderEntry>& order);
  void RedrawMovedRaster(const DocOrderEntry& moved);
  // The manager that draws and writes an entry; nullptr for a group.
  DocLayerManager* RasterManagerOf(const DocOrderEntry& entry) const;
  // An image group goes from the order and from its list, which deletes it.
  void DeleteImageGroup(KivData* group);

 private:
  // What the managers hold of the order's kinds and images, in manager order.
  std::vector<DocOrderEntry> LiveRasterEntries() const;
  // The managers' own lists (tile and elevation kinds, images of 50 and 51) take the
  // relative order of the raster order.
  void FollowRasterOrder();

  DocCommandHost& doc_;
  const ManagerHost& host_;
  const std::vector<std::unique_ptr<DocLayerManager>>& managers_;
  std::vector<DocOrderEntry> entries_;
};

// The list of images that holds the groups of kind (33: the images of kind 50, 34: those of
// 51); nullptr for other kinds or when no such list exists.
LayerList* ImageListOfGroupKind(const ManagerHost& host, int kind);

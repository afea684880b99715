// RasterImageManager: the map images of one raster data kind that lie on the map as
// axis-parallel images (ImgNrm), in the order they were opened. It opens files through the
// kind's opener (each image is converted to Web Mercator when the map is shown so, takes the
// kind as its data kind and its folder becomes the kind's last folder), draws the shown
// images in the raster pass from the first to the last (the last on top), and counts the
// extents of the shown images in the full extent. Closing and the question before opening a
// file twice are those of every background list.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/BackgroundListManager.h"

class CKivDoc;

class RasterImageManager : public BackgroundListManager {
 public:
  RasterImageManager(CKivDoc& doc, int dataKind);

  bool OpenFiles(const std::vector<std::string>& paths, int dataKind, KindOpener opener) override;
  void Draw(Pass pass, const DocOrderEntry* entry, const MapDrawTarget& target) override;
  void AddExtent(ExtentUnion& all) const override;
  // A query pass: false when an image that would be drawn is translucent or multiplied.
  bool CanPrintOpaque(const VcTransform& transform, const RECT& rect) const override;

  // Takes an image the kind's opener read from path; false (the layer dropped) when it is
  // not an axis-parallel image.
  bool Register(std::unique_ptr<KivData> layer, const std::string& path);

 private:
  CKivDoc& doc_;
  int dataKind_;
};

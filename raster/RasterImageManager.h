// RasterImageManager: the map images of one raster data kind that lie on the map as
// axis-parallel images (ImgNrm), in the order they were opened. It opens files through the
// kind's opener (each image is converted to Web Mercator when the map is shown so, takes the
// kind as its data kind and its folder becomes the kind's last folder), draws the shown
// images in the raster pass from the first to the last (the last on top), and counts the
// extents of the shown images in the full extent. Closing and the question before opening a
// file twice are those of every background list.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "layers/BackgroundListManager.h"

class ImgNrm;
class ManagerHost;

// What the images are drawn with, which the application gives (the drawing code); without
// it nothing is drawn and every image prints opaque.
struct ImagePainting {
  std::function<void(ImgNrm& image, const MapDrawTarget& target)> draw;
  // False when an image of images that would be drawn in rect is translucent or multiplied.
  std::function<bool(const LayerList& images, const VcTransform& transform, const RECT& rect)> canPrintOpaque;
};

class RasterImageManager : public BackgroundListManager {
 public:
  RasterImageManager(ManagerHost& doc, int dataKind, ImagePainting painting);

  bool OpenFiles(const std::vector<std::string>& paths, int dataKind, KindOpener opener) override;
  void Draw(Pass pass, const DocOrderEntry* entry, const MapDrawTarget& target) override;
  void AddExtent(ExtentUnion& all) const override;
  // A query pass: false when an image that would be drawn is translucent or multiplied.
  bool CanPrintOpaque(const VcTransform& transform, const RECT& rect) const override;

  // Takes an image the kind's opener read from path; false (the layer dropped) when it is
  // not an axis-parallel image.
  bool Register(std::unique_ptr<KivData> layer, const std::string& path);

 private:
  ManagerHost& doc_;
  ImagePainting painting_;
  int dataKind_;
};

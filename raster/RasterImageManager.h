// RasterImageManager: the map images of one raster data kind that lie on the map as images,
// in the order they were opened. It opens files through the kind's opener (each image is
// converted to Web Mercator when the map is shown so, takes the kind as its data kind and
// its folder becomes the kind's last folder), draws the shown images in the raster pass
// from the first to the last (the last on top), and counts the extents of the shown images
// in the full extent. Closing and the question before opening a file twice are those of
// every background list. Each image opened joins the document's raster order: the kinds
// with a shared record by their kind number, once, the others image by image.
//
// The published images (relief 47, map viewer 48, GSI tiles 49) and the KML overlays (55)
// share one display record per kind, which every image of the kind takes, and one shown
// switch of the document; the map-viewer and tile images are kept sorted by level, then
// rows north to south, then west to east. Normalised images (50) and the images the user
// places (51) carry their own record.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "layers/BackgroundListManager.h"
#include "raster/ImageDispSetting.h"

class ImgNrm;
class ManagerHost;
class Ras;

// What the images are drawn with, which the application gives (the drawing code); without
// it nothing is drawn and every image prints opaque.
struct ImagePainting {
  // True when the image drew anything.
  std::function<bool(ImgNrm& image, const MapDrawTarget& target)> draw;
  // False when an image of images that would be drawn in rect is translucent or multiplied.
  std::function<bool(const LayerList& images, const VcTransform& transform, const RECT& rect)> canPrintOpaque;
  // Images placed by four free corners; nothing is drawn without it.
  std::function<bool(Ras& image, const MapDrawTarget& target)> drawPlaced;
  // Writes text in the bottom-left corner of target (the credit of published images).
  std::function<void(const MapDrawTarget& target, const std::string& text)> drawCredit;
  // The zone question before an image with a plane world file (kind 54): answers.planeZone
  // and, when more files follow, answers.applyToFollowing; false skips the file. Without it
  // such images cannot be opened.
  std::function<bool(const std::string& path, bool moreFollow, OpenOptions& answers)> askZone;
};

class RasterImageManager : public BackgroundListManager {
 public:
  RasterImageManager(ManagerHost& doc, int dataKind, ImagePainting painting);

  // The common frame of the image openers; an opener may hand several images of one file
  // (the overlays of a KML file) in OpenedLayer::imported.
  bool OpenFiles(const std::vector<std::string>& paths, int dataKind, KindOpener opener) override;
  bool IsOpenAlready(std::string_view path, int dataKind) override;
  // The raster pass: an entry of the kind number draws every image of the list (the
  // map-viewer and tile images then write their credit when one of them drew), an entry of
  // an image of the list draws that image alone.
  void Draw(Pass pass, const DocOrderEntry* entry, const MapDrawTarget& target) override;
  void AddExtent(ExtentUnion& all) const override;
  // A query pass: false when an image that would be drawn is translucent or multiplied.
  bool CanPrintOpaque(const VcTransform& transform, const RECT& rect) const override;

  // Takes an image the kind's opener read from path; false (the layer dropped) when it is
  // no image of the kind (the list of placed images takes only those, the KML overlays both).
  bool Register(std::unique_ptr<KivData> layer, const std::string& path);

  int DataKind() const { return dataKind_; }
  // True for the kinds whose images share one display record (47, 48, 49, 55).
  static bool HasSharedRecord(int dataKind);
  const ImageDispSetting& SharedSetting() const { return shared_; }
  // Every image takes setting and the document keeps it; the extents of the images, to be
  // drawn again. Nothing (and no extent) when it equals the current record.
  std::vector<FRECT> ApplySharedSetting(const ImageDispSetting& setting);

  // Sorts images by the level of their own raster file (ascending), then by the southern
  // edge (north first), then by the western edge (west first).
  static void SortSheetImages(LayerList& images);

 private:
  bool IsDrawn() const;
  // Draws one image of the list; true when it drew anything.
  bool DrawImage(KivData& layer, const MapDrawTarget& target);

  ManagerHost& doc_;
  ImagePainting painting_;
  int dataKind_;
  ImageDispSetting shared_;
};

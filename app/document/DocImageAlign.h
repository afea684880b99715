// The document's side of placing map images by hand: the current image the georeferencing
// commands act on, the images the tools may take, and the moved positions not yet saved.
// The document holds one; the images themselves stay with their managers, so the current
// image is a plain pointer that counts only while its list still holds it.
#pragma once

#include <vector>

class ImgMap;
class ManagerHost;
class RasterOrder;

class DocImageAlign {
 public:
  DocImageAlign(const ManagerHost& host, const RasterOrder& order) : host_(host), order_(order) {}
  DocImageAlign(const DocImageAlign&) = delete;
  DocImageAlign& operator=(const DocImageAlign&) = delete;

  // The map image the georeferencing commands act on; null when there is none or it was
  // closed meanwhile.
  ImgMap* CurrentImage() const;
  void SetCurrentImage(ImgMap* image) { currentImage_ = image; }
  // The shown, unlocked map images of kind 51, the top of the raster order first.
  std::vector<ImgMap*> AlignableImages() const;
  // Some shown, unlocked map image of kind 51 can be placed.
  bool HasImageToAlign() const;
  // The normalised and aligned map images whose position changed and was not saved.
  int CountMovedImages() const;
  // Writes the position file of every moved normalised, then aligned, image; stops at the
  // first failure.
  void SaveImagePositions();

 private:
  const ManagerHost& host_;
  const RasterOrder& order_;
  ImgMap* currentImage_ = nullptr;
};

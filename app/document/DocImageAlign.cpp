// The document's side of placing map images by hand: the current image the georeferencing
// commands act on, the images the tools may take, and saving moved positions (DocImageAlign.h).
#include <algorithm>

#include "app/document/DocImageAlign.h"

#include "app/document/RasterOrder.h"
#include "common/DataKinds.h"
#include "layers/BackgroundListManager.h"
#include "raster/ImgMap.h"
#include "raster/ImgNrm.h"

ImgMap* DocImageAlign::CurrentImage() const {
  if (currentImage_ == nullptr) return nullptr;
  // The image may have been closed since it was picked: only a listed one counts.
  const LayerList* images = BackgroundListOf(host_, kDataKindAlignedImages);
  if (images == nullptr) return nullptr;
  for (const auto& layer : *images) {
    if (layer.get() == currentImage_) return currentImage_;
  }
  return nullptr;
}

std::vector<ImgMap*> DocImageAlign::AlignableImages() const {
  // The raster order from its top down: the image seen is the one a click takes.
  std::vector<ImgMap*> out;
  const std::vector<DocOrderEntry> order = order_.RasterOrderEntries();
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    auto* image = dynamic_cast<ImgMap*>(it->layer);
    if (image != nullptr && image->DataKind() == kDataKindAlignedImages && image->IsSelectableNow() &&
        image->IsPositionLocked() == 0) {
      out.push_back(image);
    }
  }
  return out;
}

void DocImageAlign::SaveImagePositions() {
  for (int kind : {kDataKindNormalisedImages, kDataKindAlignedImages}) {
    const LayerList* images = BackgroundListOf(host_, kind);
    if (images == nullptr) continue;
    for (const auto& layer : *images) {
      auto* image = dynamic_cast<Ras*>(layer.get());
      if (image == nullptr || image->EditCount() == 0) continue;
      if (image->SavePositionFile() != kResultSuccess) return;
    }
  }
}

bool DocImageAlign::HasImageToAlign() const {
  const LayerList* images = BackgroundListOf(host_, kDataKindAlignedImages);
  if (images == nullptr) return false;
  for (const auto& layer : *images) {
    if (layer->DataKind() == kDataKindAlignedImages && layer->IsSelectableNow() &&
        !layer->IsPositionLocked()) {
      return true;
    }
  }
  return false;
}

int DocImageAlign::CountMovedImages() const {
  int moved = 0;
  for (int kind : {kDataKindNormalisedImages, kDataKindAlignedImages}) {
    const LayerList* images = BackgroundListOf(host_, kind);
    if (images == nullptr) continue;
    for (const auto& image : *images) {
      if (image->EditCount() != 0) ++moved;
    }
  }
  return moved;
}

// The document's side of placing map images by hand: the current image the georeferencing
// commands act on, the images the tools may take, and saving moved positions.
#include <algorithm>

#include "app/CKivDoc.h"
#include "common/DataKinds.h"
#include "layers/BackgroundListManager.h"
#include "raster/ImgMap.h"
#include "raster/ImgNrm.h"

ImgMap* CKivDoc::CurrentImage() const {
  if (currentImage_ == nullptr) return nullptr;
  // The image may have been closed since it was picked: only a listed one counts.
  const LayerList* images = BackgroundListOf(*this, kDataKindAlignedImages);
  if (images == nullptr) return nullptr;
  for (const auto& layer : *images) {
    if (layer.get() == currentImage_) return currentImage_;
  }
  return nullptr;
}

std::vector<ImgMap*> CKivDoc::AlignableImages() const {
  // The raster order from its top down: the image seen is the one a click takes.
  std::vector<ImgMap*> out;
  const std::vector<DocOrderEntry> order = RasterOrderEntries();
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    auto* image = dynamic_cast<ImgMap*>(it->layer);
    if (image != nullptr && image->DataKind() == kDataKindAlignedImages && image->IsSelectableNow() &&
        image->IsPositionLocked() == 0) {
      out.push_back(image);
    }
  }
  return out;
}

void CKivDoc::SaveImagePositions() {
  for (int kind : {kDataKindNormalisedImages, kDataKindAlignedImages}) {
    const LayerList* images = BackgroundListOf(*this, kind);
    if (images == nullptr) continue;
    for (const auto& layer : *images) {
      auto* image = dynamic_cast<Ras*>(layer.get());
      if (image == nullptr || image->EditCount() == 0) continue;
      if (image->SavePositionFile() != kResultSuccess) return;
    }
  }
}

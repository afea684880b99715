/*
 * Clears the item mapping and styles, and looks up the label and layer name of an import product
 * by its one-based kind.
 */
#include "formats/gpx/GpxLayerOptions.h"

namespace formats::gpx {

void GpxLayerOptions::ResetMapping() {
  name = cmt = desc = type = ele = time = sym = speed = number = -1;
  style1 = style2 = style3 = style4 = 0;
}

std::string GpxLayerOptions::KindLabel() const {
  static constexpr const char* kLabels[kGpxProductCount] = {
      "ウェイポイント→ 点データ", "ルート → 点データ",   "ルート → 線データ",
      "ルート → 面データ",        "トラック → 点データ", "トラック → 線データ",
      "トラック → 面データ"};
  // Export kinds 8 to 12 and the default 0 stop here, which keeps the index inside the table; kind
  // 7 reads entry 6.
  if (kind < 1 || kind > kGpxProductCount) return {};
  return kLabels[kind - 1];
}

std::string GpxLayerOptions::LayerName() const {
  if (kind < 1 || kind > kGpxProductCount) return {};
  return layerNames[static_cast<std::size_t>(kind - 1)];
}

}  // namespace formats::gpx

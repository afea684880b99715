// The Generate files the view benchmarks open: the text read into a layer and written
// again as the program writes it, with the attribute CSV beside it, so that opening the
// file asks no question.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "layers/Gen.h"
#include "layers/generate/GenerateFormat.h"

namespace benchfiles {

inline bool WriteLayerFiles(const std::string& text, const std::string& path) {
  Gen layer;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  if (formats::generate::Read(std::span<const std::uint8_t>(bytes, text.size()), layer) !=
      kResultSuccess) {
    return false;
  }
  return formats::generate::WriteFile(layer, path) == kResultSuccess;
}

}  // namespace benchfiles

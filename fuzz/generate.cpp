// The Generate text file of a user layer, read alone: no attribute CSV lies beside it (the
// question whether to go on without one is answered Yes). A layer that loads goes through
// what the program does after opening it.
#include <cstddef>
#include <cstdint>

#include "fuzz/support/FuzzSupport.h"
#include "fuzz/support/LayerOpening.h"
#include "layers/Gen.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::InstallQuietUi();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto path = fuzzsupport::WriteFuzzFile("layer.gen", {data, size});
  Gen layer;
  if (layer.Load(path.string()) != kResultSuccess) return 0;
  fuzzsupport::OpenLikeTheProgram(layer, true);
  return 0;
}

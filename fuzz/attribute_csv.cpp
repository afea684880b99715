// The attribute CSV read beside a Generate file. The input is the kind of the layer in
// its first byte (0 points, 1 lines, 2 polygons; the rest modulo 3), the number of objects
// in its second (1 to 8), and the CSV after them. The target writes a valid Generate file
// of that many objects, the CSV beside it, loads the pair, and writes the CSV back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "layers/attrcsv/AttributeCsvFormat.h"
#include "fuzz/support/FuzzSupport.h"
#include "layers/Gen.h"

namespace {

constexpr int kMaxObjects = 8;

// Objects 1 to n of the kind as Generate text: points, two-vertex lines, square polygons.
std::string GenerateText(int kind, int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) {
    const std::string x = std::to_string(139 + i);
    const std::string x1 = std::to_string(139.5 + i);
    if (kind == 0) {
      text += std::to_string(i) + " " + x + " 35.5\n";
    } else if (kind == 1) {
      text += std::to_string(i) + "\n" + x + " 35\n" + x1 + " 35.5\nEND\n";
    } else {
      text += std::to_string(i) + " " + x + ".25 35.25\n" + x + " 35\n" + x1 + " 35\n" + x1 +
              " 35.5\n" + x + " 35.5\n" + x + " 35\nEND\n";
    }
  }
  return text + "END\n";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::InstallQuietUi();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int kind = data[0] % 3;
  const int objects = 1 + data[1] % kMaxObjects;
  const std::string gen = GenerateText(kind, objects);
  const auto path = fuzzsupport::WriteFuzzFile(
      "layer.gen", {reinterpret_cast<const std::uint8_t*>(gen.data()), gen.size()});
  fuzzsupport::WriteFuzzFile("layer.csv", {data + 2, size - 2});
  Gen layer;
  if (layer.Load(path.string()) != kResultSuccess) return 0;
  std::string csv;
  formats::attrcsv::Write(layer, (path.parent_path() / "out.csv").string(), kCsvNoCoordinates, false,
                          csv);
  return 0;
}

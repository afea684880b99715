// The binary layer file and the object image of the clipboard (the same bytes): read into
// an empty layer as a file is, which then goes through what the program does after opening
// it and is written back; and pasted into a layer of the same kind that already holds
// objects, as the clipboard's image is, and the paste undone.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "common/ByteCursor.h"
#include "fuzz/support/FuzzSupport.h"
#include "fuzz/support/LayerOpening.h"
#include "layers/Gen.h"
#include "layers/GenUndo.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::InstallQuietUi();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  Gen layer;
  if (layer.ParseBinary(bytes, nullptr) < 0) return 0;

  // The paste target: one object of the same kind already there.
  Gen pasted;
  if (layer.GeometryKind() == kKindLine || layer.GeometryKind() == kKindPolygon) {
    pasted.SetGeometryKind(layer.GeometryKind());
    GenLine line;
    line.points = {{139.0, 35.0}, {139.5, 35.5}};
    line.extent = {139.0, 35.0, 139.5, 35.5};
    pasted.AppendLine(std::move(line));
  }
  pasted.Undo().BeginGroup("貼り付け", true);
  std::vector<FRECT> rects;
  if (pasted.ParseBinary(bytes, &rects) >= 0) {
    // Undo of the paste deletes every pasted record again.
    std::vector<int> restored;
    std::vector<int> removed;
    int objects = 0;
    int rows = 0;
    rects.clear();
    pasted.Undo().Replay(rects, restored, removed, objects, rows);
  }

  if (!fuzzsupport::OpenLikeTheProgram(layer, true)) return 0;
  // What the program writes of a layer it read, it must be able to read again.
  std::string image;
  if (layer.BuildBinary(image, nullptr, false) > 0) {
    Gen again;
    if (again.ParseBinary(AsBytes(image), nullptr) < 0) std::abort();
  }
  return 0;
}

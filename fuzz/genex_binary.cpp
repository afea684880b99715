// The binary image of the shapefile-backed layer, the same bytes as its clipboard data: the
// user-layer image followed by the record block of its dBase table. Read into an empty
// layer as a file is, pasted into a layer whose table already holds a record, and the
// table's edits run over what was read and undone; what the layer writes of it must read
// again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "common/ByteCursor.h"
#include "fuzz/support/FuzzSupport.h"
#include "layers/GenEx.h"
#include "layers/GenUndo.h"

namespace {

void ReplayNewest(GenUndo& stack) {
  std::vector<FRECT> rects;
  std::vector<int> restored;
  std::vector<int> removed;
  int objects = 0;
  int rows = 0;
  stack.Replay(rects, restored, removed, objects, rows);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::InstallQuietUi();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  GenEx layer;
  if (layer.ParseBinary(bytes, nullptr) < 0) return 0;
  // Every object keeps a record, whatever the block held.
  if (layer.Table().RecordCount() < layer.ObjectRecordCount()) std::abort();

  // The paste target: one point with the default table.
  GenEx pasted;
  if (layer.GeometryKind() == kKindPoint) {
    pasted.SetGeometryKind(kKindPoint);
    GenPoint p;
    p.id = 1;
    pasted.AppendPoint(p);
    pasted.PrepareDbf(nullptr);
  } else {
    pasted.SetGeometryKind(layer.GeometryKind());
  }
  pasted.Undo().BeginGroup("貼り付け", true);
  std::vector<FRECT> rects;
  if (pasted.ParseBinary(bytes, &rects) >= 0) ReplayNewest(pasted.Undo());

  // The table's edits over the records read: a bulk change and a calculation, undone and
  // redone.
  layer.SelectAll();
  if (layer.Table().FieldCount() > 0) {
    layer.SetDbfFieldOfSelection(0, "x");
    layer.CalculateDbfField("[" + layer.GetFieldName(true, 0) + "]", 0, true, true);
    ReplayNewest(layer.Undo());
    ReplayNewest(layer.Redo());
    ReplayNewest(layer.Undo());
    ReplayNewest(layer.Undo());
  }

  std::string image;
  if (layer.BuildBinary(image, nullptr, false) > 0) {
    GenEx again;
    if (again.ParseBinary(AsBytes(image), nullptr) < 0) std::abort();
  }
  return 0;
}

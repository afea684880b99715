// Fuzz target of the parcel map XML import: the bytes are one document read through the
// handler; every product it holds becomes a user layer, placed on its plane zone or, for
// arbitrary coordinates, by the affine placement at a fixed centre; the data name and the
// proposed folder are made from the map name.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fielddata/MojMapLayers.h"
#include "fielddata/ZmnHandler.h"
#include "layers/Gen.h"
#include "platform/UiServices.h"

namespace {

constexpr std::size_t kFuzzMaxVertices = 20000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static platform::RecordingUiServices ui;
  platform::SetUiServices(&ui);
  zmn::ZmnHandler handler(nullptr, kFuzzMaxVertices);
  if (zmn::Read(std::span<const std::uint8_t>(data, size), "fuzz.xml", handler) == kResultSuccess) {
    const std::string name = MojDataName(handler.MapName(), "fuzz");
    const std::string folder = MojProposedFolder("/tmp/maps/", name);
    if (folder.rfind("/tmp/maps/", 0) != 0 || folder.find("..") != std::string::npos) __builtin_trap();
    MojLayerSpec spec;
    const bool placed = PlaceArbitraryExtent(handler.GetExtent(), 139.5, 35.5, spec);
    for (const MojProduct& product : kMojProducts) {
      std::vector<zmn::SourceRow> rows, table;
      std::vector<std::string> header;
      AttributeMapping mapping;
      switch (product.product) {
        case kMojControlPoints: handler.ControlPointRows(rows, mapping); break;
        case kMojBoundaryPoints: handler.BoundaryPointRows(rows, mapping); break;
        case kMojBoundaryLines: handler.BoundaryLineRows(rows, mapping); break;
        case kMojProvisionalLines: handler.ProvisionalLineRows(rows, mapping); break;
        case kMojParcels: handler.ParcelRows(rows, mapping, header, table); break;
        default: handler.SheetRows(rows, mapping, header, table); break;
      }
      if (rows.empty() || (!placed && (handler.Zone() < 1 || handler.Zone() > 19))) continue;
      Gen layer;
      layer.SetGeometryKind(product.geometryKind);
      spec.product = product.product;
      spec.fileName = product.fileName;
      (void)BuildMojMapLayer(layer, spec, handler, mapping, rows);
    }
  }
  ui.Clear();
  return 0;
}

// Fuzz target of the parcel map XML reader: the bytes are one document read through the
// handler with a small coordinate cap, so that the stop on too many is reached too; whatever
// was read is turned into the rows and side tables of every product.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fielddata/ZmnHandler.h"
#include "platform/UiServices.h"

namespace {

constexpr std::size_t kFuzzMaxVertices = 20000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static platform::RecordingUiServices ui;
  platform::SetUiServices(&ui);
  const std::span<const std::uint8_t> bytes(data, size);
  (void)zmn::Identify(bytes);
  zmn::ZmnHandler handler(nullptr, kFuzzMaxVertices);
  (void)zmn::Read(bytes, "fuzz.xml", handler);
  std::vector<zmn::SourceRow> rows, table;
  std::vector<std::string> header;
  AttributeMapping mapping;
  handler.ControlPointRows(rows, mapping);
  handler.BoundaryPointRows(rows, mapping);
  handler.BoundaryLineRows(rows, mapping);
  handler.ProvisionalLineRows(rows, mapping);
  handler.ParcelRows(rows, mapping, header, table);
  handler.SheetRows(rows, mapping, header, table);
  if (rows.size() != handler.ControlPoints().size() + handler.BoundaryPoints().size() +
                         handler.BoundaryLines().size() + handler.ProvisionalLines().size() +
                         handler.Parcels().size() + handler.Sheets().size())
    __builtin_trap();
  (void)handler.GetExtent();
  (void)handler.CountParcelRings();
  ui.Clear();
  return 0;
}

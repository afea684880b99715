// The legend file and the legend lines of work files: the bytes are read as a legend
// file's line (CP932, "Legend1" or "Legend2" and its value). A legend that is read is
// written again as the legend file writes it and must read back to the same legend.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "furniture/MapLegend.h"
#include "fuzz/support/FuzzSupport.h"
#include "platform/TextCodec.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::EnsureGuiApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  LegendContent legend;
  if (ReadLegendFileLine(line, legend) != kResultSuccess) return 0;
  // What the writer makes of it, in the file's code page; the characters CP932 cannot hold
  // become "?" there, so the legend compared is the one read from the written line.
  std::string written = FormatLegendLine("Legend2", legend, RECT{1, 2, 3, 4}, true);
  written.pop_back();
  LegendContent once;
  if (ReadLegendFileLine(platform::Cp932FromUtf8(written), once) != kResultSuccess) std::abort();
  std::string again = FormatLegendLine("Legend2", once, RECT{1, 2, 3, 4}, true);
  again.pop_back();
  LegendContent twice;
  if (ReadLegendFileLine(platform::Cp932FromUtf8(again), twice) != kResultSuccess) std::abort();
  if (!(twice == once)) std::abort();
  return 0;
}

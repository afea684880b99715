// The my-page file of the point marks.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "draw/MarkManager.h"
#include "draw/MyPageFile.h"
#include "fuzz/support/FuzzSupport.h"

namespace {

const MarkManager* g_marks = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::EnsureGuiApplication();
  g_marks = new MarkManager();  // lives as long as the process
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<MarkRow> rows;
  if (ReadMyPageFile({data, size}, *g_marks, rows) == kResultSuccess) FormatMyPageFile(rows);
  return 0;
}
